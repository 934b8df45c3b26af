#pragma once
// One Windows locale: its identifier, codes and English names.

#include <cstdint>
#include <string>

namespace quarvel::i18n::internal {

template <typename CharT>
struct Locale {
    using String = std::basic_string<CharT>;

    std::uint32_t id = 0;                // Windows locale identifier (LCID)
    std::uint32_t primaryLanguageId = 0;
    std::uint32_t subLanguageId = 0; // stored, not derived on read: the two Chinese script rows differ from id >> 10
    String displayName;  // languageName " (" countryName ")"
    String languageName;
    String countryName;  // carries the script or variant where two rows share codes
    String localeName;   // languageCode "-" countryCode
    String languageCode; // two or three lower-case letters
    String countryCode;  // two upper-case letters, "029", "Hans" or "Hant"
};

} // namespace quarvel::i18n::internal
