#pragma once
// Shared by the fuzz targets that reach the connection test's rule for a
// proxy address (the Network tab's fields, the stored proxy): what any answer
// of the rule must hold.
#include "app/network/proxy_entry.h"
#include "foundation/errors/error_records.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace fuzz_support {

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

inline bool isDecimal(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Reads `proxy` by the rule and checks the answer: a refusal says which of
// the three it is and leaves `address` untouched; an accepted address is
// exactly the start of the typed text in the characters a host is written
// with, followed by nothing (the port field then counts) or by ':' and its
// decimal port, the port is 1 to 65535, and libcurl gets "http://host:port".
// Gives the rule's answer.
inline SErrorCode checkProxyRule(const quarvel::web::internal::NetProxy<char>& proxy,
                                 thisapp::SProxyAddress& address)
{
    const std::string& text = proxy.host;
    address = {"untouched", 7};
    const SErrorCode error = thisapp::readProxyAddress(proxy, address);
    if (error.code != 0) {
        require(error.type == 5 && error.code >= 3001 && error.code <= 3003);
        require(address.host == "untouched" && address.port == 7);
        require(text.find('@') == std::string::npos || error.code == 3003);
        // After a host the rule takes, what follows the ':' is a port (unless
        // a second ':' or a URL's path, query or fragment makes the text no
        // address): refused, it is the port's refusal, as on the other roads.
        const std::size_t colon = !text.empty() && text[0] == '[' ? text.find("]:") + 1 : text.find(':');
        if (colon != 0 && colon != std::string::npos
            && text.find_first_of(":/?#@", colon + 1) == std::string::npos) {
            quarvel::web::internal::NetProxy<char> host = proxy;
            host.host = text.substr(0, colon);
            host.port = 1;
            thisapp::SProxyAddress ignored;
            require(thisapp::readProxyAddress(host, ignored).code != 0 || error.code == 3001);
        }
        return error;
    }
    require(!address.host.empty() && address.port >= 1);
    require(text.compare(0, address.host.size(), address.host) == 0);
    for (char c : address.host) {
        require((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-'
                || c == '_' || c == ':' || c == '[' || c == ']');
    }
    const std::string rest = text.substr(address.host.size());
    if (rest.empty()) {
        require(address.port == proxy.port);
    } else {
        require(rest[0] == ':' && isDecimal(rest.substr(1)));
        require(std::stoul(rest.substr(1)) == address.port);
    }
    require(thisapp::proxyUrl(address) == "http://" + address.host + ":" + std::to_string(address.port));
    return error;
}

} // namespace fuzz_support
