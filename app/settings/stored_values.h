#pragma once
// Values read back from the settings store, each with its check, so every
// reader applies the same rules.

#include "crypto/hash_catalogue.h"

#include <QSettings>

#include <cstdint>
#include <optional>

namespace quarvel::settings {

// 1, 10, 20, 100, 200 and 300; only 1 and 300 have engines, the others are
// accepted all the same when read back from stored data.
bool isKnownLibraryType(std::int32_t libraryType);

// The stored default algorithm when "UseDefaultAlgorithmAtStarting" is true
// and both stored fields pass their checks; otherwise false and `out` is
// left as it was.
bool readDefaultAlgorithm(SHashAlgId& out);

// "LocaleId" as a plain number, so the file stays readable; the unsigned long
// blob of earlier versions still reads back (settings_file.h).
void writeLocaleId(QSettings& settings, std::uint32_t localeId);

// The stored number whatever row it names, the default locale's when none
// can be read; empty only for a value that is no unsigned 32-bit number.
// `isKnownLocaleId` decides whether the row exists.
std::optional<std::uint32_t> readLocaleId(QSettings& settings);

} // namespace quarvel::settings
