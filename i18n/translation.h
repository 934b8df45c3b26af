#pragma once
// One entry of the translation list: which file holds the texts of which locale.

#include <cstdint>
#include <string>

namespace quarvel::i18n::internal {

enum ETranslationFileType : std::uint32_t {
    FileTypeNone = 0,
    FileTypeProperties = 1,
    FileTypeTranslations = 16,
    FileTypeDll = 32,
};

template <typename CharT>
struct Translation {
    using String = std::basic_string<CharT>;

    std::uint32_t fileType = FileTypeNone;
    String displayName;
    String language;
    String country;
    String file; // absolute, or relative to the languages folder
    String description;
};

} // namespace quarvel::i18n::internal
