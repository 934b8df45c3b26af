#pragma once
// Comparing and printing list entries in test expectations.

#include "i18n/translation.h"

#include <ostream>

namespace quarvel::i18n::internal {

inline bool operator==(const Translation<char>& a, const Translation<char>& b)
{
    return a.fileType == b.fileType && a.displayName == b.displayName && a.language == b.language &&
           a.country == b.country && a.file == b.file && a.description == b.description;
}

inline void PrintTo(const Translation<char>& t, std::ostream* os)
{
    *os << "{" << t.fileType << ", '" << t.displayName << "', '" << t.language << "', '" << t.country << "', '"
        << t.file << "', '" << t.description << "'}";
}

} // namespace quarvel::i18n::internal
