/*
 * Reads a port in two steps, digits to number, then number to port range; either can refuse with
 * an empty optional.
 */
#include "app/settings/proxy_port.h"

#include <limits>

namespace quarvel::web {

std::optional<std::uint32_t> portNumber(std::string_view text)
{
    // Empty text would otherwise skip the loop and read as 0.
    if (text.empty())
        return std::nullopt;
    constexpr std::uint32_t largest = std::numeric_limits<std::int32_t>::max();
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = static_cast<std::uint32_t>(c - '0');
        // Tested before multiplying, so value cannot wrap: after 214748364 a 7 still fits, an 8 is
        // refused.
        if (value > (largest - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::uint16_t> portOf(std::uint32_t number)
{
    if (number < 1 || number > std::numeric_limits<std::uint16_t>::max())
        return std::nullopt;
    // Without the range test this cast would turn 65536 into 0.
    return static_cast<std::uint16_t>(number);
}

std::optional<std::uint16_t> readPort(std::string_view text)
{
    const std::optional<std::uint32_t> number = portNumber(text);
    return number ? portOf(*number) : std::nullopt;
}

} // namespace quarvel::web
