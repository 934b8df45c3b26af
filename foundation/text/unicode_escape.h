#pragma once
// The \uXXXX escape shared by the translation and properties formats: four
// hexadecimal digits name a UTF-16 code unit, and a high surrogate followed by
// a second escape for its low partner names one astral character. The result
// is written as UTF-8, so escaped text meets the rest of the text on equal terms.

#include <cstddef>
#include <string>

namespace quarvel::text::internal {

// The value of the four hexadecimal digits at `digits`, or -1 when any of the
// four is not a hexadecimal digit. The caller guarantees four readable bytes.
int hexQuadValue(const char* digits);

inline bool isHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool isLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Appends the UTF-8 form of one escaped character. `low` is the unit of a
// directly following escape, or -1 when there is none; the return value says
// whether it was used (combined with a high surrogate). A surrogate without its
// partner becomes U+FFFD: UTF-8 has no form for it.
bool appendEscapedUnit(std::string& out, int unit, int low);

} // namespace quarvel::text::internal
