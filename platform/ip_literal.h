#pragma once
// Numeric IP addresses, each in the one written form the system's address
// parser takes without a name lookup: nothing is guessed or widened.

#include <array>
#include <cstdint>
#include <string>

namespace quarvel::platform {

// "192.0.2.1": four decimal parts from 0 to 255 without leading zeros. The
// short and other-base forms that older resolvers also read ("127.1",
// "0x7f.0.0.1", "017.0.0.1", "2130706433") are refused.
bool parseIPv4(const std::string& text, std::array<std::uint8_t, 4>& bytes);

// "2001:db8::1", "::ffff:192.0.2.1": no brackets, no zone ("%eth0").
bool parseIPv6(const std::string& text, std::array<std::uint8_t, 16>& bytes);

} // namespace quarvel::platform
