#include "i18n/translation_list_loader.h"

#include "foundation/text/hex.h"
#include "foundation/text/strings.h"
#include "foundation/text/text_readers.h"

#include <pugixml.hpp>

namespace quarvel::i18n::internal {

namespace {

std::u16string trimmedWide(const pugi::xml_node& node, const char* name)
{
    std::u16string value = util::utf8ToWide(node.attribute(name).value());
    util::trim(value);
    return value;
}

std::string trimmedText(const pugi::xml_node& node, const char* name)
{
    std::string value = node.attribute(name).value();
    // A character reference may name a surrogate or a code point beyond
    // U+10FFFF, which the parser writes out as bytes that are no UTF-8.
    util::utf8ToWide(value);
    util::trim(value);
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

    try {
        // pugixml is the UTF-8 build and passes bytes through unchecked, so
        // the strict decoder vets the text first; it throws on malformed input.
        util::utf8ToWide(text);

        pugi::xml_document document;
        const pugi::xml_parse_result parsed =
            document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
        if (parsed.status != pugi::status_ok)
            return err::libError(err::LangListParseFailed);

        const pugi::xml_node locales = document.child("locales");
        for (const pugi::xml_node& locale : locales.children("locale")) {
            const std::u16string disabled = trimmedWide(locale, "disabled");
            if (!disabled.empty() && util::parseBool(disabled, true))
                continue;
            Translation<char> entry;
            entry.fileType = fileTypeOf(trimmedWide(locale, "filetype"));
            entry.displayName = trimmedText(locale, "displayname");
            entry.language = trimmedText(locale, "language");
            entry.country = trimmedText(locale, "country");
            entry.file = trimmedText(locale, "file");
            entry.description = trimmedText(locale, "description");
            translations.push_back(std::move(entry));
        }
    } catch (...) {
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
