#include "platform/ip_literal.h"

#include <arpa/inet.h>

namespace quarvel::platform {

namespace {

template <std::size_t Size>
bool parse(int family, const std::string& text, std::array<std::uint8_t, Size>& bytes)
{
    // The parser reads a C string: a NUL inside would hide what follows it.
    if (text.find('\0') != std::string::npos)
        return false;
    std::array<std::uint8_t, Size> parsed{};
    if (::inet_pton(family, text.c_str(), parsed.data()) != 1)
        return false;
    bytes = parsed;
    return true;
}

} // namespace

bool parseIPv4(const std::string& text, std::array<std::uint8_t, 4>& bytes)
{
    return parse(AF_INET, text, bytes);
}

bool parseIPv6(const std::string& text, std::array<std::uint8_t, 16>& bytes)
{
    return parse(AF_INET6, text, bytes);
}

} // namespace quarvel::platform
