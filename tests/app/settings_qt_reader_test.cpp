// Our reader and writer against Qt's own INI reader (QSettings with
// IniFormat, the reader of earlier versions of the program) as the reference:
// hand-edited files read alike, and entries the program does not use come
// back from our writer as they stood, so Qt reads them as before.
#include "app/settings/settings_file.h"
#include "app/settings/settings_keys.h"
#include "settings_bytes.h"
#include "settings_foreign_entries.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <string>
#include <vector>

using namespace quarvel::settings;

namespace {

class QtReader {
public:
    // Qt's view of `bytes`, each in a file of its own so that no cache of
    // QSettings mixes them.
    QSettings& read(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QString::number(++m_files) + QStringLiteral(".ini"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        m_settings.push_back(std::make_unique<QSettings>(path, QSettings::IniFormat));
        return *m_settings.back();
    }

    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private:
    QTemporaryDir m_dir;
    int m_files = 0;
    std::vector<std::unique_ptr<QSettings>> m_settings;
};

// The text of every key the program reads, as its readers take it (a value
// that is no text, such as a list, reads as empty text).
template <typename Lookup>
std::string programValues(Lookup value)
{
    std::string out;
    for (const char* key : programKeys)
        out += std::string(key) + "=" + value(QString::fromLatin1(key)).toString().toUtf8().toStdString() + "\n";
    return out;
}

std::string programValues(const QSettings::SettingsMap& ours)
{
    return programValues([&ours](const QString& key) { return ours.value(key); });
}

std::string programValues(QSettings& qt)
{
    return programValues([&qt](const QString& key) { return qt.value(key); });
}

struct ReaderCase {
    const char* name;
    QByteArray bytes;
};

void PrintTo(const ReaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class HandEditedFile : public ::testing::TestWithParam<ReaderCase> {
};

} // namespace

// The program's keys read as Qt reads them: UTF-8 values after a byte-order
// mark (Latin-1 without), lines ended by CR alone, and the last of a key
// given twice.
TEST_P(HandEditedFile, ReadsAsQtsReader)
{
    QtReader qt;
    EXPECT_EQ(programValues(readSettingsBytes(GetParam().bytes)), programValues(qt.read(GetParam().bytes)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, HandEditedFile,
    ::testing::Values(
        ReaderCase{"Utf8AfterAByteOrderMark",
                   "\xEF\xBB\xBF[General]\nNetProxyServer=pr\xC3\xB8xy\nNetProxyLogin=\"\xC3\xA4 b;\"\n"
                   "NetProxyPassword=a\\x41\xC3\xB8\\t\xEF\xBB\xBF" "c\n"},
        ReaderCase{"Latin1WithoutAMark", "[General]\nNetProxyServer=pr\xC3\xB8xy\n"},
        ReaderCase{"BrokenUtf8AfterAMark", "\xEF\xBB\xBF[General]\nNetProxyServer=a\xFF\xC3z\xC0\xAF\xED\xA0\x80\n"
                                           "NetProxyLogin=\xC3\n"},
        ReaderCase{"AMarkBeforeTheFirstKeyIsPartOfIt", "\xEF\xBB\xBFNetProxyServer=one\nNetProxyLogin=\xC3\xB8\n"},
        ReaderCase{"CarriageReturnsOnly", "[General]\rNetProxyServer=proxy.lan\rLogLevel=3\r[Other]\rx=1\r"
                                          "[General]\rNetProxyPort=8080"},
        ReaderCase{"MixedLineEnds", "[General]\r\nNetProxyServer=a\n\rLogLevel=2\rNetProxyPort=1\n"},
        ReaderCase{"AKeyGivenTwice", "[General]\nLogLevel=1\nNetProxyServer=first\nLogLevel=2\nNetProxyServer=second\n"},
        ReaderCase{"AKeyGivenTwiceInTwoGeneralSections",
                   "NetProxyServer=before\n[General]\nLogLevel=1\n[Other]\nx=1\n[General]\nLogLevel=4\n"},
        ReaderCase{"TheLastOfTwiceCannotBeRead", "[General]\nNetProxyPort=8080\nNetProxyPort=a, b\nLogLevel=1\n"}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

// Each of the 256 byte values between two letters of a value, in a Latin-1
// file and after a byte-order mark: the value and the line after it read as Qt
// reads them, a NUL in either file too. A bare quote or backslash, which Qt's
// writer always escapes, leaves the value out instead of guessing at it; the
// line after it still reads.
TEST(HandEditedValue, EveryByteReadsAsQtsReader)
{
    QtReader qt;
    for (const QByteArray& mark : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        const QByteArray after = "\nNetProxyServer=proxy.lan\n";
        const std::string leftOut = programValues(qt.read(mark + "[General]" + after));
        for (int byte = 0; byte < 256; ++byte) {
            const QByteArray bytes = mark + "[General]\nNetProxyLogin=a" + char(byte) + "z" + after;
            const std::string expected = byte == '"' || byte == '\\' ? leftOut : programValues(qt.read(bytes));
            EXPECT_EQ(programValues(readSettingsBytes(bytes)), expected)
                << "byte " << byte << (mark.isEmpty() ? "" : " after a mark");
        }
    }
}

// Every entry the program does not use is written back as it was read, line
// for line; Qt's reader finds every key with the value it had.
TEST(ForeignEntries, AreWrittenBackAsTheyStoodAndReadAsBefore)
{
    QtReader qt;
    const QByteArray original = foreignEntriesOfQtsWriter(qt.path("written.ini")) + foreignHandEdits;
    QSettings::SettingsMap map = readSettingsBytes(original);
    // The program writes one of its keys and another anew.
    map.insert(QString::fromLatin1(keyLogLevel), 5);
    map.insert(QString::fromLatin1(keyLocaleId), 1031u);
    const QByteArray written = writeSettingsBytes(map);

    const QList<QByteArray> lines = written.split('\n');
    for (const QByteArray& line : original.split('\n')) {
        if (line.isEmpty() || line.startsWith('[') || line.startsWith("LogLevel=") || isReadOver(line))
            continue;
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\nnot in:\n" << written.toStdString();
    }
    EXPECT_TRUE(lines.contains("LogLevel=5"));
    EXPECT_TRUE(lines.contains("LocaleId=1031"));
    EXPECT_FALSE(lines.contains("LogLevel=3"));

    QSettings& before = qt.read(original);
    QSettings& after = qt.read(written);
    const QStringList keys = before.allKeys();
    ASSERT_GE(keys.size(), 15);
    for (const QString& key : keys) {
        if (key == QLatin1String(keyLogLevel))
            continue;
        EXPECT_EQ(after.value(key), before.value(key)) << key.toStdString();
    }
    EXPECT_EQ(after.value(keyLogLevel).toInt(), 5);
    EXPECT_EQ(after.allKeys().size(), keys.size() + 1);

    // Read again, the file gives what was written.
    const QSettings::SettingsMap again = readSettingsBytes(written);
    EXPECT_EQ(again.keys(), map.keys());
    EXPECT_EQ(again.values(), map.values());
}

// Lines a file holds after a byte-order mark are UTF-8 to Qt: the mark is
// written again with them.
TEST(ForeignEntries, KeepTheByteOrderMarkTheyAreReadUnder)
{
    QtReader qt;
    const QByteArray original = "\xEF\xBB\xBF[Recent]\nName=pr\xC3\xB8xy\n";
    QSettings::SettingsMap map = readSettingsBytes(original);
    map.insert(QString::fromLatin1(keyNetProxyServer), QString::fromUtf8("pr\xC3\xB8xy"));
    const QByteArray written = writeSettingsBytes(map);
    EXPECT_TRUE(written.startsWith("\xEF\xBB\xBF[General]\n")) << written.toStdString();
    QSettings& after = qt.read(written);
    EXPECT_EQ(after.value("Recent/Name").toString(), QString::fromUtf8("pr\xC3\xB8xy"));
    EXPECT_EQ(after.value(keyNetProxyServer).toString(), QString::fromUtf8("pr\xC3\xB8xy"));
}
