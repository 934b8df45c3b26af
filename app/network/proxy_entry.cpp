#include "app/network/proxy_entry.h"

#include <cctype>
#include <cstdint>

namespace thisapp {

namespace {

// The leading decimal number of a text as the C runtime's atoi reads it:
// blanks, an optional sign, then digits; 0 when no digit follows. Digits past
// the 32-bit range are dropped instead of overflowing.
std::int32_t leadingNumber(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX)
            return negative ? INT32_MIN : INT32_MAX;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace

bool parseProxyEntry(std::string& host, std::uint32_t& port, const std::string& entry)
{
    std::size_t colon = 0;
    if (!entry.empty() && entry.front() == '[') {
        // An IPv6 address holds colons of its own: the port follows the bracket.
        colon = entry.find(']');
        if (colon == std::string::npos || colon + 1 >= entry.size() || entry[colon + 1] != ':')
            return false;
        ++colon;
    } else {
        colon = entry.find(':');
        if (colon == std::string::npos)
            return false;
    }
    host = entry.substr(0, colon);
    port = static_cast<std::uint32_t>(leadingNumber(entry.substr(colon + 1)));
    return true;
}

void splitProxyEntry(std::string& host, std::uint32_t& port, const std::string& entry)
{
    if (!parseProxyEntry(host, port, entry)) {
        host = entry;
        port = 80;
    }
}

bool isBracketedHost(const std::string& host)
{
    return host.size() >= 2 && host.front() == '[' && host.back() == ']';
}

std::string proxyAddress(const quarvel::web::internal::NetProxy<char>& proxy)
{
    std::string address = proxy.host;
    if (isBracketedHost(address) || address.find(':') == std::string::npos) {
        address += ":";
        address += std::to_string(static_cast<std::int32_t>(proxy.port) >= 1 ? proxy.port : 80u);
    }
    return address;
}

bool isProxyEmpty(const quarvel::web::internal::NetProxy<char>& proxy)
{
    return proxy.host.empty() || proxy.port == 0;
}

} // namespace thisapp
