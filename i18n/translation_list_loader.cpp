#include "i18n/translation_list_loader.h"

#include "foundation/text/hex.h"
#include "foundation/text/strings.h"
#include "foundation/text/text_readers.h"

#include <pugixml.hpp>

#include <optional>
#include <string>
#include <utility>

namespace quarvel::i18n::internal {

namespace {

std::optional<std::u16string> trimmedWide(const pugi::xml_node& node, const char* name)
{
    std::optional<std::u16string> value = util::utf8ToWide(node.attribute(name).value());
    if (value)
        util::trim(*value);
    return value;
}

std::uint32_t fileTypeOf(const std::u16string& word)
{
    if (util::equalsNoCase(word, u"properties"))
        return FileTypeProperties;
    if (util::equalsNoCase(word, u"translations"))
        return FileTypeTranslations;
    if (util::equalsNoCase(word, u"dll"))
        return FileTypeDll;
    return FileTypeNone;
}

// The entry of a <locale> element; false when one of its attributes is no
// UTF-8: a character reference may name a surrogate or a code point beyond
// U+10FFFF, which the parser writes out as bytes that are no UTF-8.
bool readEntry(const pugi::xml_node& locale, Translation<char>& entry)
{
    const std::optional<std::u16string> fileType = trimmedWide(locale, "filetype");
    if (!fileType)
        return false;
    entry.fileType = fileTypeOf(*fileType);
    using Text = std::string Translation<char>::*;
    const std::pair<const char*, Text> texts[] = {
        {"displayname", &Translation<char>::displayName}, {"language", &Translation<char>::language},
        {"country", &Translation<char>::country},         {"file", &Translation<char>::file},
        {"description", &Translation<char>::description},
    };
    for (const auto& [name, text] : texts) {
        std::string value = locale.attribute(name).value();
        if (!util::isUtf8(value))
            return false;
        util::trim(value);
        entry.*text = std::move(value);
    }
    return true;
}

} // namespace

SErrorCode TranslationListLoaderXml::load(const std::string& /*name*/, const std::string& path)
{
    translations.clear();

    file::Utf8FileReader reader;
    const SErrorCode opened = reader.open(path, file::Utf8);
    if (!err::isOk(opened)) {
        reader.close();
        return opened;
    }
    const std::string text = reader.readAll();
    reader.close();
    if (text.empty())
        return err::ok();

    // pugixml is the UTF-8 build and passes bytes through unchecked, so the
    // strict decoder vets the text first.
    if (!util::isUtf8(text))
        return err::libError(err::LangListException);
    try {
        pugi::xml_document document;
        const pugi::xml_parse_result parsed =
            document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
        if (parsed.status != pugi::status_ok)
            return err::libError(err::LangListParseFailed);

        const pugi::xml_node locales = document.child("locales");
        for (const pugi::xml_node& locale : locales.children("locale")) {
            const std::optional<std::u16string> disabled = trimmedWide(locale, "disabled");
            if (disabled && !disabled->empty() && util::parseBool(*disabled, true))
                continue;
            Translation<char> entry;
            if (!disabled || !readEntry(locale, entry))
                return err::libError(err::LangListException);
            translations.push_back(std::move(entry));
        }
    } catch (...) {
        // Memory that runs out while the list is read.
        return err::libError(err::LangListException);
    }
    return err::ok();
}

void TranslationListLoaderXml::getTranslations(std::vector<Translation<char>>& out)
{
    out = translations;
}

SErrorCode TranslationListLoaderFactory::createLoader(ITranslationListLoader<char>** out)
{
    if (!out)
        return err::libError(err::NullPointer);
    *out = new TranslationListLoaderXml();
    return err::ok();
}

} // namespace quarvel::i18n::internal
