// The shipped translations against the texts of the code: complete, and
// naming no text the code no longer has.
#include "i18n/translation_list_loader.h"
#include "shipped_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using quarvel::i18n::internal::Translation;
using quarvel::i18n::internal::TranslationListLoaderXml;
using namespace i18n_test;

namespace {

using TextKey = std::pair<std::string, std::string>; // context, source text

// The texts the code passes through Qt's translation calls, as lupdate finds
// them, in its order.
std::vector<TextKey> extractSourceTexts()
{
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    const QString ts = dir.filePath(QStringLiteral("brevinor.ts"));
    const ToolRun run = runTool({"extract", "--ts", ts});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    QFile file(ts);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "lupdate wrote no catalogue";
    std::vector<TextKey> texts;
    QXmlStreamReader xml(&file);
    std::string context;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText().toStdString();
        else if (xml.name() == QLatin1String("source"))
            texts.emplace_back(context, xml.readElementText().toStdString());
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return texts;
}

std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The %1 ... %99 markers of a text, which a translation must keep.
QSet<QString> placeholders(const std::string& text)
{
    static const QRegularExpression marker(QStringLiteral("%(\\d{1,2}|n)"));
    QSet<QString> found;
    auto it = marker.globalMatch(QString::fromStdString(text));
    while (it.hasNext())
        found.insert(it.next().captured(0));
    return found;
}

std::string describe(const TextKey& key)
{
    return key.first + " | " + key.second;
}

// Every source text of the code has a translation in each shipped language,
// keeping its placeholders; no entry names a text the code no longer has. The
// string bundle matches texts without regard to case, so two source texts of
// one context that differ only in case could not be told apart.
TEST(ShippedTranslations, EveryInterfaceTextIsTranslatedAndNoEntryIsStale)
{
    const std::vector<TextKey> texts = extractSourceTexts();
    ASSERT_FALSE(texts.empty());
    std::map<TextKey, std::string> folded;
    for (const TextKey& key : texts) {
        const auto [it, added] = folded.emplace(TextKey{lowerAscii(key.first), lowerAscii(key.second)}, key.second);
        EXPECT_TRUE(added || it->second == key.second)
            << "texts differ only in case: " << describe(key) << " / " << it->second;
    }
    const std::set<TextKey> wanted(texts.begin(), texts.end());

    TranslationListLoaderXml list;
    ASSERT_EQ(list.load("Brevinor", languagesDir + "/brevinor.langs.xml").code, 0u);
    std::vector<Translation<char>> entries;
    list.getTranslations(entries);
    for (const Translation<char>& entry : entries) {
        if (entry.file.empty())
            continue; // the built-in English
        SCOPED_TRACE(entry.file);
        std::map<TextKey, std::string> shipped;
        for (const auto& [context, source, text] : readShipped(languagesDir + "/" + entry.file))
            EXPECT_TRUE(shipped.emplace(TextKey{context, source}, text).second)
                << "entered twice: " << describe({context, source});

        std::vector<std::string> missing;
        for (const TextKey& key : texts) {
            const auto found = shipped.find(key);
            if (found == shipped.end() || found->second.empty())
                missing.push_back(describe(key));
            else
                EXPECT_EQ(placeholders(found->second), placeholders(key.second))
                    << "placeholders differ: " << describe(key) << " -> " << found->second;
        }
        std::vector<std::string> stale;
        for (const auto& [key, text] : shipped)
            if (!wanted.count(key))
                stale.push_back(describe(key));
        std::string report;
        for (const std::string& line : missing)
            report += "\n  without translation: " + line;
        for (const std::string& line : stale)
            report += "\n  not in the code: " + line;
        EXPECT_TRUE(missing.empty() && stale.empty())
            << "run tools/translations.py update, then translate the empty @tr parts:" << report;
    }
}

} // namespace
