#include "i18n/translation_list_loader.h"
#include "translation_compare.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using quarvel::i18n::internal::ITranslationListLoader;
using quarvel::i18n::internal::Translation;
using quarvel::i18n::internal::TranslationListLoaderFactory;
using quarvel::i18n::internal::TranslationListLoaderXml;

namespace {

const std::string listDir = std::string(BREVINOR_TEST_DATA_DIR) + "/i18n/lists/";

struct Loaded {
    SErrorCode result;
    std::vector<Translation<char>> entries;
};

Loaded loadList(const std::string& path)
{
    TranslationListLoaderXml loader;
    Loaded loaded;
    loaded.result = loader.load("Brevinor", path);
    loaded.entries.push_back({}); // getTranslations must replace, not append
    loader.getTranslations(loaded.entries);
    return loaded;
}

std::vector<std::string> languagesOf(const std::vector<Translation<char>>& entries)
{
    std::vector<std::string> languages;
    for (const auto& entry : entries)
        languages.push_back(entry.language);
    return languages;
}

} // namespace

TEST(TranslationList, ReadsEntriesWithOrWithoutByteOrderMark)
{
    const std::vector<Translation<char>> expected = {
        {16, "Deutsch (Deutschland)", "de", "DE", "de.tr", "Deutsche Texte"},
        // The attribute is named "Language": not read.
        {16, "Français", "", "FR", "fr.tr", ""},
        {1, "", "it", "IT", "/abs/it.properties", ""},
        {32, "", "es", "ES", "", ""},
        {0, "", "pt", "PT", "", ""},
        // Of two attributes with one name, the first counts.
        {0, "", "ru", "RU", "", ""},
    };
    for (const char* name : {"entries.xml", "entries_bom.xml"}) {
        SCOPED_TRACE(name);
        const Loaded loaded = loadList(listDir + name);
        EXPECT_EQ(loaded.result, (SErrorCode{0, 0}));
        EXPECT_EQ(loaded.entries, expected);
    }
}

TEST(TranslationList, SkipsEntriesThatSayTheyAreDisabled)
{
    const Loaded loaded = loadList(listDir + "disabled.xml");
    EXPECT_EQ(loaded.result, (SErrorCode{0, 0}));
    EXPECT_EQ(languagesOf(loaded.entries), (std::vector<std::string>{"k1", "k2", "k3", "k4", "k5", "k6"}));
}

TEST(TranslationList, ReportsFilesThatCannotBeRead)
{
    struct Case {
        std::string path;
        SErrorCode expected;
    };
    const Case cases[] = {
        {listDir + "empty.xml", {0, 0}},
        {listDir + "no_locales.xml", {0, 0}},
        {listDir + "malformed.xml", {5, 22112}},
        // The strict decoder refuses the text before the parser sees it.
        {listDir + "invalid_utf8.xml", {5, 22120}},
        // Even where the parser would pass over it.
        {listDir + "invalid_utf8_comment.xml", {5, 22120}},
        {listDir + "encoded_surrogate.xml", {5, 22120}},
        // Character references that stand for no Unicode character.
        {listDir + "reference_surrogate.xml", {5, 22120}},
        {listDir + "reference_beyond_unicode.xml", {5, 22120}},
        {"", {5, 40}},
        {listDir + "no-such-list.xml", {5, 41}},
        {listDir, {5, 41}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Loaded loaded = loadList(c.path);
        EXPECT_EQ(loaded.result, c.expected);
        EXPECT_TRUE(loaded.entries.empty());
    }
}

TEST(TranslationList, TakesNoUtf16Text)
{
    // The list is UTF-8: after a UTF-16 mark the bytes are no XML the parser accepts.
    const Loaded loaded = loadList(listDir + "utf16le_bom.xml");
    EXPECT_EQ(loaded.result, (SErrorCode{5, 22112}));
    EXPECT_TRUE(loaded.entries.empty());
}

TEST(TranslationList, EachLoadStartsAfresh)
{
    TranslationListLoaderXml loader;
    std::vector<Translation<char>> entries;
    ASSERT_EQ(loader.load("", listDir + "entries.xml"), (SErrorCode{0, 0}));
    loader.getTranslations(entries);
    EXPECT_EQ(entries.size(), 6u);
    EXPECT_EQ(loader.load("", listDir + "no-such-list.xml"), (SErrorCode{5, 41}));
    loader.getTranslations(entries);
    EXPECT_TRUE(entries.empty());
}

TEST(TranslationList, FactoryMakesXmlReaders)
{
    TranslationListLoaderFactory factory;
    EXPECT_EQ(factory.createLoader(nullptr), (SErrorCode{5, 6}));
    ITranslationListLoader<char>* raw = nullptr;
    ASSERT_EQ(factory.createLoader(&raw), (SErrorCode{0, 0}));
    const std::unique_ptr<ITranslationListLoader<char>> loader(raw);
    EXPECT_NE(dynamic_cast<TranslationListLoaderXml*>(loader.get()), nullptr);
}
