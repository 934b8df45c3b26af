#include "platform/system_proxy.h"

#include "platform/ip_literal.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quarvel::platform {

std::string reduceProxyAddress(const std::string& address)
{
    std::string rest = address;
    const auto scheme = rest.find("://");
    if (scheme != std::string::npos)
        rest.erase(0, scheme + 3);
    rest.erase(std::min(rest.find_first_of("/?#"), rest.size()));
    // The password may itself hold an "@"; the host follows the last one.
    const auto at = rest.rfind('@');
    if (at != std::string::npos)
        rest.erase(0, at + 1);
    return rest;
}

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Host names and schemes are ASCII and fold by ASCII's rule: the C library's
// follows the process locale, and the Turkish one leaves 'I' as it is.
char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsNoCase(const std::string& a, std::size_t aStart, const std::string& b, std::size_t bStart,
                  std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        if (asciiLower(a[aStart + i]) != asciiLower(b[bStart + i]))
            return false;
    }
    return true;
}

// "example.com" covers "example.com" and "www.example.com", not "myexample.com".
bool coversName(std::string token, const std::string& name)
{
    if (!token.empty() && token.back() == '.')
        token.pop_back();
    if (!token.empty() && token.front() == '.')
        token.erase(0, 1);
    if (token.size() == name.size())
        return equalsNoCase(token, 0, name, 0, name.size());
    if (token.size() < name.size()) {
        const std::size_t start = name.size() - token.size();
        return name[start - 1] == '.' && equalsNoCase(token, 0, name, start, token.size());
    }
    return false;
}

// The first `bits` bits of both addresses agree; 0 bits compares them whole.
template <std::size_t Size>
bool samePrefix(const std::array<std::uint8_t, Size>& a, const std::array<std::uint8_t, Size>& b, unsigned bits)
{
    if (bits == 0)
        bits = Size * 8;
    if (bits > Size * 8)
        return false;
    const std::size_t bytes = bits / 8;
    const unsigned rest = bits % 8;
    if (!std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(bytes), b.begin()))
        return false;
    const auto mask = static_cast<std::uint8_t>(0xFF << (8 - rest));
    return rest == 0 || ((a[bytes] ^ b[bytes]) & mask) == 0;
}

// "address" or "address/bits"; a prefix length that is no number counts as 0.
template <std::size_t Size, typename Parse>
bool coversAddress(const std::string& token, const std::array<std::uint8_t, Size>& host, Parse parse)
{
    const std::size_t slash = token.find('/');
    unsigned bits = 0;
    if (slash != std::string::npos) {
        for (std::size_t i = slash + 1; i < token.size() && isAsciiDigit(token[i]); ++i) {
            bits = bits * 10 + static_cast<unsigned>(token[i] - '0');
            if (bits > Size * 8)
                return false;
        }
        if (slash + 1 < token.size() && token[slash + 1] == '-')
            return false; // a negative length is out of range, as with any other
    }
    std::array<std::uint8_t, Size> network{};
    return parse(token.substr(0, slash), network) && samePrefix(host, network, bits);
}

} // namespace

bool isNoProxyHost(const std::string& noProxy, const std::string& host)
{
    if (host.empty() || noProxy.empty())
        return false;
    if (noProxy == "*")
        return true;
    enum { Name, IPv4, IPv6 } type = Name;
    std::string name = host;
    std::array<std::uint8_t, 4> ipv4{};
    std::array<std::uint8_t, 16> ipv6{};
    if (name.front() == '[') {
        const std::size_t close = name.find(']');
        if (close == std::string::npos || !parseIPv6(name.substr(1, close - 1), ipv6))
            return false;
        type = IPv6;
    } else if (parseIPv4(name, ipv4)) {
        type = IPv4;
    } else if (name.back() == '.') {
        name.pop_back();
    }
    // Names are separated by commas, blanks or both.
    std::size_t i = 0;
    while (i < noProxy.size()) {
        while (i < noProxy.size() && (isBlank(noProxy[i]) || noProxy[i] == ','))
            ++i;
        const std::size_t start = i;
        while (i < noProxy.size() && !isBlank(noProxy[i]) && noProxy[i] != ',')
            ++i;
        if (i == start)
            break;
        const std::string token = noProxy.substr(start, i - start);
        bool covered = false;
        if (type == Name)
            covered = coversName(token, name);
        else if (type == IPv4)
            covered = coversAddress(token, ipv4, parseIPv4);
        else
            covered = coversAddress(token, ipv6, parseIPv6);
        if (covered)
            return true;
    }
    return false;
}

EUserProxy readUserProxies(const std::vector<std::string>& proxies, std::string& entry)
{
    entry.clear();
    bool passedOver = false;
    for (const std::string& proxy : proxies) {
        const std::string scheme = proxyScheme(proxy);
        if (scheme == "http") {
            entry = reduceProxyAddress(proxy);
            return EUserProxy::Http;
        }
        if (scheme == "direct")
            break;
        if (!passedOver)
            entry = scheme;
        passedOver = true;
    }
    return passedOver ? EUserProxy::NotHttp : EUserProxy::Direct;
}

std::string proxyScheme(const std::string& address)
{
    const auto end = address.find("://");
    if (end == std::string::npos)
        return {};
    std::string scheme = address.substr(0, end);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), asciiLower);
    return scheme;
}

} // namespace quarvel::platform
