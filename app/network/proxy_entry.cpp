#include "app/network/proxy_entry.h"

#include "app/settings/proxy_password.h"
#include "app/settings/proxy_port.h"
#include "platform/ip_literal.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace thisapp {

namespace {

using quarvel::err::libError;

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isAsciiAlnum(char c)
{
    return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isHexDigit(char c)
{
    return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Every character a host, a bracketed IPv6 address and a port are written with.
bool isAddressCharacter(char c)
{
    return isAsciiAlnum(c) || c == '.' || c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
}

// A label the classic address parser takes as a number: decimal (octal with a
// leading 0) or hexadecimal with "0x".
bool isNumericLabel(const std::string& label)
{
    std::size_t i = 0;
    if (label.size() >= 2 && label[0] == '0' && (label[1] == 'x' || label[1] == 'X')) {
        for (i = 2; i < label.size(); ++i) {
            if (!isHexDigit(label[i]))
                return false;
        }
        return true;
    }
    for (; i < label.size(); ++i) {
        if (!isAsciiDigit(label[i]))
            return false;
    }
    return !label.empty();
}

// Letters, digits, '-' and '_' in dot-separated labels of 1 to 63 characters,
// none starting with '-', 253 characters at most; one final dot may close it.
// Names whose every label is a number are left to the IPv4 rule.
bool isHostName(const std::string& host)
{
    std::string name = host;
    if (!name.empty() && name.back() == '.')
        name.pop_back();
    if (name.empty() || name.size() > 253)
        return false;
    bool allNumeric = true;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('.', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string label = name.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-')
            return false;
        for (char c : label) {
            if (!isAsciiAlnum(c) && c != '-' && c != '_')
                return false;
        }
        allNumeric = allNumeric && isNumericLabel(label);
        start = end + 1;
    }
    return !allNumeric;
}

bool isHost(const std::string& host)
{
    std::array<std::uint8_t, 4> ipv4{};
    return quarvel::platform::parseIPv4(host, ipv4) || isHostName(host);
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
    // A number followed by other text ("80abc") names no port: taking its
    // digits would send to a port no one named. 0 is refused by the
    // connection test with its own message.
    port = quarvel::web::portNumber(entry.substr(colon + 1)).value_or(0);
    return true;
}

void splitProxyEntry(std::string& host, std::uint32_t& port, const std::string& entry)
{
    // An entry that names no port gets none: the connection test then
    // refuses it with the port message, as it refuses a missing port on every
    // other road, instead of sending to a port of its choosing.
    if (!parseProxyEntry(host, port, entry)) {
        host = entry;
        port = 0;
    }
}

SErrorCode readProxyAddress(const quarvel::web::internal::NetProxy<char>& proxy, SProxyAddress& address)
{
    const std::string& text = proxy.host;
    // Credentials belong in their own fields, where the password is masked
    // and stored encrypted; in the address they would override those.
    if (text.find('@') != std::string::npos)
        return libError(quarvel::err::ProxyAddressHasCredentials);
    std::string host;
    std::string rest;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos)
            return libError(quarvel::err::ProxyAddressInvalid);
        host = text.substr(0, close + 1);
        rest = text.substr(close + 1);
    } else {
        const std::size_t colon = text.find(':');
        host = text.substr(0, colon);
        rest = colon == std::string::npos ? std::string() : text.substr(colon);
    }
    if (!rest.empty() && rest.front() != ':')
        return libError(quarvel::err::ProxyAddressInvalid);
    // A second ':' would make an IPv6 address without brackets, which cannot
    // be told from a host and a port, and a path, query or fragment makes a
    // URL: neither is an address. Whatever else follows the ':' is read by the
    // port rule, as a port is on every other road.
    if (!rest.empty() && rest.find_first_of(":/?#", 1) != std::string::npos)
        return libError(quarvel::err::ProxyAddressInvalid);
    for (char c : host) {
        if (!isAddressCharacter(c))
            return libError(quarvel::err::ProxyAddressInvalid);
    }
    std::array<std::uint8_t, 16> ipv6{};
    const bool bracketed = !host.empty() && host.front() == '[';
    if (bracketed ? !quarvel::platform::parseIPv6(host.substr(1, host.size() - 2), ipv6) : !isHost(host))
        return libError(quarvel::err::ProxyAddressInvalid);
    const std::optional<std::uint16_t> port =
        rest.empty() ? quarvel::web::portOf(proxy.port) : quarvel::web::readPort(std::string_view(rest).substr(1));
    if (!port)
        return libError(quarvel::err::ProxyPortInvalid);
    address.host = host;
    address.port = *port;
    return {};
}

SErrorCode readProxy(const quarvel::web::internal::NetProxy<char>& proxy, SProxyAddress& address)
{
    SProxyAddress read;
    const SErrorCode refused = readProxyAddress(proxy, read);
    if (refused.code != 0)
        return refused;
    if (!isSendableUserName(proxy.login))
        return libError(quarvel::err::ProxyUserNameHasColon);
    // A pasted line break or tab would go out in the credentials, and OK
    // and Apply refuse to store such a password.
    if (!quarvel::settings::isStorablePassword(proxy.password))
        return libError(quarvel::err::ProxyPasswordHasControlCharacter);
    address = read;
    return {};
}

bool isSendableUserName(const std::string& login)
{
    return login.find(':') == std::string::npos;
}

std::string proxyUrl(const SProxyAddress& address)
{
    return "http://" + address.host + ":" + std::to_string(address.port);
}

bool isProxyEmpty(const quarvel::web::internal::NetProxy<char>& proxy)
{
    return proxy.host.empty();
}

SErrorCode proxyRefusal(const quarvel::web::internal::NetProxy<char>& proxy)
{
    SProxyAddress address;
    return isProxyEmpty(proxy) ? SErrorCode() : readProxy(proxy, address);
}

} // namespace thisapp
