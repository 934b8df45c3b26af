#pragma once
// The built-in table of 204 Windows locales. Every search walks the table in
// its fixed order and takes the first match, so the order decides which of two
// rows that share their codes is found.

#include "i18n/locale.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quarvel::i18n {

using LocaleRecord = internal::Locale<char>;

constexpr std::size_t localeCount = 204;

// English (United States).
constexpr std::uint32_t defaultLocaleId = 1033;

// Built on first use, so a static initialiser elsewhere may call it safely.
const std::array<const LocaleRecord*, localeCount>& localeTable();

// Copies the row with this id into `out`; false (and `out` untouched) when none has it.
bool localeById(LocaleRecord& out, std::int32_t id);

// Copies the first row whose language code (and, when `country` is not empty,
// country code) equals the given one, ignoring ASCII case; nothing is trimmed.
// False (and `out` untouched) when no row matches.
bool localeByCodes(LocaleRecord& out, const std::string& language, const std::string& country);

bool isKnownLocaleId(std::uint32_t id);

LocaleRecord defaultLocale();

} // namespace quarvel::i18n
