// The translations shipped in languages/: the list the program reads, the
// files it names, and the tool that writes them.
#include "i18n/locale_table.h"
#include "i18n/translation_list_loader.h"
#include "shipped_files.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <filesystem>
#include <string>
#include <vector>

using quarvel::i18n::LocaleRecord;
using quarvel::i18n::internal::Translation;
using quarvel::i18n::internal::TranslationListLoaderXml;
using namespace i18n_test;

namespace {

// Follows the path the program takes from the list to the files: the list is read, each entry's
// codes are resolved in the locale table, and each named file is opened with the program's own
// reader. A code without a table row or a missing file fails here.
TEST(ShippedTranslations, ListOffersEnglishGermanAndRussianWithTheirFiles)
{
    TranslationListLoaderXml list;
    ASSERT_EQ(list.load("Brevinor", languagesDir + "/brevinor.langs.xml").code, 0u);
    std::vector<Translation<char>> entries;
    list.getTranslations(entries);

    struct Expected {
        const char* language;
        const char* country;
        std::int32_t localeId;
        bool hasFile;
    };
    // English names no file, since its texts are the source texts themselves.
    const Expected expected[] = {{"en", "US", 1033, false}, {"de", "DE", 1031, true}, {"ru", "RU", 1049, true}};
    // Fatal, because the loop indexes both sequences.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].language);
        EXPECT_EQ(entries[i].language, expected[i].language);
        EXPECT_EQ(entries[i].country, expected[i].country);
        EXPECT_EQ(entries[i].fileType, 16u);
        LocaleRecord row;
        ASSERT_TRUE(quarvel::i18n::localeByCodes(row, entries[i].language, entries[i].country));
        EXPECT_EQ(static_cast<std::int32_t>(row.id), expected[i].localeId);
        EXPECT_EQ(!entries[i].file.empty(), expected[i].hasFile);
        if (expected[i].hasFile) {
            const std::string path = languagesDir + "/" + entries[i].file;
            EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
            // The items are not needed; the call is made for the check inside readShipped() that
            // loading reports no error.
            readShipped(path);
        }
    }
}

// The tool writes texts that the program's own reader gives back unchanged,
// whatever the text holds of the format's syntax.
TEST(ShippedTranslations, ToolWritesTextsTheProgramReadsBackUnchanged)
{
    const std::vector<i18n_test::Item> items = {
        {"COptionsDialog", "Add the programm into \"Send To\" menu", "Programm zum Menü \"Senden an\" hinzufügen"},
        {"COptionsDialog", "\"Send To\"", "\"Senden an\""},
        {"CMainWindow", "  blanks around  ", " \t leading tab"},
        {"CMainWindow", "line\nbreak\r\n", "\nstarts with a line end"},
        {"CMainWindow", "back\\slash \\n not a line end", "trailing backslash\\"},
        {"CMainWindow", "\\\\two\\\\", "\\tab\\u0041"},
        {"CMainWindow", "write to me@trace.org or a@begin", "@tr @end @include @context @src"},
        {"CMainWindow", "# not a comment", "#"},
        {"CMainWindow", "%1 home page:", "Домашняя страница %1:"},
        {"CMainWindow", "<a href=\"#\">View log file</a>", "<a href=\"#\">Protokolldatei anzeigen</a>"},
        {"CMainWindow", "untranslated", ""},
        {"CMainWindow", "\"", "\" lone quote"},
        {"quarvel::CShellIntegration", "Send To %1", "Senden an %1 \xF0\x9F\x98\x80"},
    };
    // JSON carries line ends and quotes to the tool's standard input with its own escaping, so the
    // test does not depend on the format under test.
    QJsonArray triples;
    for (const auto& [context, source, text] : items)
        triples.append(QJsonArray{QString::fromStdString(context), QString::fromStdString(source),
                                  QString::fromStdString(text)});

    // The folder is deleted when this object goes out of scope, so the file must be read back
    // before the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("written.tr").toStdString();
    const ToolRun run = runTool({"encode", QString::fromStdString(path)}, QJsonDocument(triples).toJson());
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    // Compares whole sequences, so the tool must also keep the order and the contexts.
    EXPECT_EQ(readShipped(path), items);
}

} // namespace
