#pragma once
// The one rule for the text of a proxy port. The Network tab's port field,
// the stored setting, the port after an address's ':' and the port of a
// system proxy entry are all read by it, so that none of them takes a port
// another one refuses (a sign, a blank, a leading zero, a number past 65535).

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarvel::web {

// The number that a port text spells: ASCII decimal digits only, leading
// zeros allowed ("0080" is 80), no sign, no blank, nothing else. None for any
// other text and for a number above 2^31 - 1, which the settings could not
// store back as it stands. A number that is no port (0, 70000) is still
// given, so that it can be shown as it stands and refused by portOf.
std::optional<std::uint32_t> portNumber(std::string_view text);

// `number` when it is a port: from 1 to 65535.
std::optional<std::uint16_t> portOf(std::uint32_t number);

// The port that a text names, by the two rules above.
std::optional<std::uint16_t> readPort(std::string_view text);

} // namespace quarvel::web
