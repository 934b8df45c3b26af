// The settings file read by our own code: files in the form Qt's native format
// wrote (earlier versions) read back, what we write Qt's reader reads alike,
// and no content of the file crashes, hangs or is taken modulo 2^32.
#include "settings_bytes.h"
#include "settings_fixture.h"
#include "settings_log_capture.h"

#include "app/settings/settings_file.h"
#include "app/settings/settings_keys.h"
#include "app/settings/stored_values.h"
#include "app/startup.h"
#include "support/special_files.h"
#include "test_app.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sstream>
#include <sys/stat.h>

using namespace quarvel::settings;
using Sender = quarvel::logger::internal::LogSender<char>;

namespace {

// Type and value of every entry the program reads, so that an int read as
// text or a uint read as int shows; with `kept`, then the lines kept as they
// stood, in their order, with their section.
std::string describe(const QSettings::SettingsMap& map, bool kept = false)
{
    std::ostringstream out;
    std::ostringstream keptLines;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it.value().canConvert<KeptLine>()) {
            const KeptLine line = it.value().value<KeptLine>();
            keptLines << "kept [" << (line.prefix ? line.prefix->toStdString() : "?" + line.header.toStdString())
                      << "] " << line.text.toPercentEncoding(" @/-=[]\\,\"%").toStdString() << "\n";
        } else if (it.key() != byteOrderMarkKey) {
            out << it.key().toStdString() << "=" << it.value().typeName() << ":"
                << it.value().toString().toUtf8().toPercentEncoding(" @/-").toStdString() << "\n";
        }
    }
    return out.str() + (kept ? keptLines.str() : std::string());
}

QString settingsPath()
{
    return QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/quarvel.example/Brevinor.conf";
}

void writeFile(const QByteArray& bytes)
{
    QFile file(settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray fileBytes()
{
    QFile file(settingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

using LogCapture = SettingsLogCapture;

} // namespace

// Written by Qt 5.15's own native-format writer (QSettings::NativeFormat) from
// the values of `expected` below, the LocaleId as an unsigned long as earlier
// versions of the program stored it.
TEST(SettingsFileFormat, ReadsWhatQtsNativeFormatWrote)
{
    const QByteArray written = "[General]\n"
                               "AddToSendMenu=false\n"
                               "DefaultCryptoHashAlgorithm=2147483647\n"
                               "LocaleId=@Variant(\\0\\0\\0\\x84\\0\\0\\0\\0\\0\\0\\x4\\a)\n"
                               "LogLevel=-5\n"
                               "NetProxyLogin=@@foo\n"
                               "NetProxyPassPhrase=@String(\\0\\x37\\x61)\n"
                               "NetProxyPassword=0011AABB\n"
                               "NetProxyPort=3128\n"
                               "NetProxySelectType=2\n"
                               "NetProxyServer=\" a\\\"b\\\\c;d,e=f\\n\\t\\x1\\x7f \\xe4\\x20ac\\xd83d\\xde00 @x \"\n"
                               "UseLogFile=true\n"
                               "\n"
                               "[%General]\n"
                               "x=w\n"
                               "\n"
                               "[Other]\n"
                               "Sub%20key=v\n";
    QSettings::SettingsMap expected;
    expected.insert("AddToSendMenu", QStringLiteral("false"));
    expected.insert("DefaultCryptoHashAlgorithm", 2147483647);
    expected.insert("LocaleId", 1031u);
    expected.insert("LogLevel", -5);
    expected.insert("NetProxyLogin", QStringLiteral("@foo"));
    expected.insert("NetProxyPassPhrase", QString::fromUtf8("\0" "7a", 3));
    expected.insert("NetProxyPassword", QStringLiteral("0011AABB"));
    expected.insert("NetProxyPort", 3128);
    expected.insert("NetProxySelectType", 2);
    expected.insert("NetProxyServer",
                    QString::fromUtf8(" a\"b\\c;d,e=f\n\t\x01\x7f \xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80 @x "));
    expected.insert("UseLogFile", QStringLiteral("true"));
    // Keys the program does not use are kept as they stood.
    EXPECT_EQ(describe(readSettingsBytes(written), true),
              describe(expected) + "kept [General/] x=w\nkept [Other/] Sub%20key=v\n");
}

// Earlier versions read the program's numbers with QString::toInt (toUInt for
// LocaleId) from the text Qt's reader gave: every value reads here as there,
// and one that reader refuses, or one out of the type's range, is none.
TEST(SettingsFileFormat, ReadsNumbersAsQtsToIntReadsThem)
{
    const QByteArray values[] = {
        "2", "+2", "+0002", "-7", "-0", "\" 2\"", "\"2 \"", "\"\\t2\\n\"", "\"\\xa0 2\"", "2147483647",
        "2147483648", "+4294967295", "-2147483648", "-2147483649", "4294967296", "+-2", "- 2", "+", "0x2",
        "2.0", "1e1", "2a", "\"\\xff12\"", "\"\"",
    };
    QTemporaryDir scratch;
    int file = 0;
    for (const char* key : {"WhatCopyToClipboard", "LocaleId"}) {
        for (const QByteArray& value : values) {
            SCOPED_TRACE(key + ("=" + value).toStdString());
            const QByteArray bytes = "[General]\n" + QByteArray(key) + "=" + value + "\n";
            const QString path = scratch.filePath(QString::number(++file));
            {
                QFile out(path);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                out.write(bytes);
            }
            const QString text = QSettings(path, QSettings::IniFormat).value(key).toString();
            bool ok = false;
            const QVariant expected = key == std::string("LocaleId") ? QVariant(text.toUInt(&ok)) : QVariant(text.toInt(&ok));
            const QSettings::SettingsMap ours = readSettingsBytes(bytes);
            if (ok) {
                EXPECT_EQ(describe(ours), describe({{key, expected}}));
            } else {
                EXPECT_FALSE(ours.contains(key)) << describe(ours);
            }
        }
    }
}

// Comment lines of a hand-edited file (";" first; Qt's reader takes a line
// with "#" first as a key) are written back in their place among the lines
// that are kept, in their section.
TEST(SettingsFileFormat, KeepsCommentLinesInTheirPlace)
{
    QSettings::SettingsMap map = readSettingsBytes("; written by hand\n"
                                                   "[General]\n"
                                                   "; the proxy at work\n"
                                                   "NetProxyServer=proxy.lan\n"
                                                   "#hash=a key to Qt\n"
                                                   "[Other]\n"
                                                   ";first\n"
                                                   "a=1\n"
                                                   "  ; indented\n"
                                                   "b=2\n"
                                                   "[]\n"
                                                   "; under a header that cannot be read\n"
                                                   "x=y\n");
    map.insert("LocaleId", 1031u);
    EXPECT_EQ(writeSettingsBytes(map).toStdString(), std::string("[General]\n"
                                                  "LocaleId=1031\n"
                                                  "NetProxyServer=proxy.lan\n"
                                                  "; written by hand\n"
                                                  "; the proxy at work\n"
                                                  "#hash=a key to Qt\n"
                                                  "\n"
                                                  "[Other]\n"
                                                  ";first\n"
                                                  "a=1\n"
                                                  "  ; indented\n"
                                                  "b=2\n"
                                                  "\n"
                                                  "[]\n"
                                                  "; under a header that cannot be read\n"
                                                  "x=y\n"));
}

using SettingsFileWrite = SettingsTest;

// Earlier versions of the program read the file with Qt's native reader: what
// we write must read there as it reads here.
TEST_F(SettingsFileWrite, QtsNativeReaderReadsWhatWeWrite)
{
    const std::map<std::string, QVariant> values = {
        {"UseLogFile", true},
        {"AddToSendMenu", false},
        {"LogLevel", -5},
        {"LocaleId", 4294967295u},
        {"NetProxyServer", QString::fromUtf8(" a\"b\\c;d,e=f\n\t\x01\x7f \xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80 @x ")},
        {"NetProxyLogin", QStringLiteral("@foo")},
        {"NetProxyPassPhrase", QString::fromUtf8("\0" "7a", 3)},
        {"NetProxyPassword", QString()},
        {"General/x", QStringLiteral("w")},
        {"Other/Sub key", QStringLiteral("v")},
    };
    store(values);
    QSettings qt(settingsPath(), QSettings::IniFormat);
    QSettings::SettingsMap ours;
    {
        CAppSettings settings;
        for (const QString& key : settings.allKeys())
            ours.insert(key, settings.value(key));
    }
    ASSERT_EQ(qt.allKeys().size(), static_cast<int>(values.size()));
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key);
        EXPECT_EQ(qt.value(QString::fromStdString(key)).toString(), value.toString());
        EXPECT_EQ(ours.value(QString::fromStdString(key)).toString(), value.toString());
    }
}

namespace {

struct DamagedCase {
    const char* name;
    QByteArray bytes;
    std::vector<std::pair<const char*, QVariant>> readable; // what is left to read
};

void PrintTo(const DamagedCase& c, std::ostream* os)
{
    *os << c.name;
}

// A line the damage must not take with it.
const QByteArray goodLine = "NetProxyServer=proxy.lan\n";
const std::pair<const char*, QVariant> goodValue{"NetProxyServer", QStringLiteral("proxy.lan")};

// Text with null bytes, all of it.
template <std::size_t N>
QByteArray raw(const char (&text)[N])
{
    return QByteArray(text, static_cast<int>(N - 1));
}

QByteArray general(const QByteArray& lines)
{
    return "[General]\n" + lines + goodLine;
}

const DamagedCase damagedCases[] = {
    // The blobs that crash or abort Qt's deserialiser.
    {"IssueBytes", raw("[General]\n=@Variant(\0\0\0GA2B)"), {}},
    {"IssueBlobUnderLocaleId", general(raw("LocaleId=@Variant(\0\0\0GA2B)\n")), {goodValue}},
    {"StringListOf2Pow31Raw", general(raw("LocaleId=@Variant(\0\0\0\x0b\x7f\xff\xff\xff)\n")), {goodValue}},
    {"StringListOf2Pow31Escaped", general("LocaleId=@Variant(\\0\\0\\0\\v\\x7f\\xff\\xff\\xff)\n"), {goodValue}},
    {"VariantListUnderATextKey", general("NetProxyLogin=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\n"), {goodValue}},
    {"LocaleIdBlobCutShort", general("LocaleId=@Variant(\\0\\0\\0\\x84\\0\\0\\0\\0\\0\\x4\\a)\n"), {goodValue}},
    {"LocaleIdBlobOfAnotherType", general("LocaleId=@Variant(\\0\\0\\0\\x3\\0\\0\\x4\\a)\n"), {goodValue}},
    {"OtherStoredForms", general("NetProxyLogin=@ByteArray(me)\nNetProxyPassword=@Invalid()\nLogLevel=@@1\n"),
     {goodValue}},
    // Numbers that do not fit their type: never modulo 2^32.
    {"LocaleIdBlobOf4294968327", general("LocaleId=@Variant(\\0\\0\\0\\x84\\0\\0\\0\\x1\\0\\0\\x4\\a)\n"), {goodValue}},
    {"IssueNumbers", general("LocaleId=4294968327\nNetProxyPort=4294975488\nNetProxyType=4294967347\n"), {goodValue}},
    {"OtherNumbers", general("LogLevel=4294967298\nWhatCopyToClipboard=-4294967294\nNetProxySelectType=2147483648\n"
                             "DefaultCryptoLibrary=99999999999999999999999\nLocaleId=-1\n"),
     {goodValue}},
    {"LargestNumbers",
     general("LocaleId=4294967295\nWhatCopyToClipboard=-2147483648\nLogLevel=2147483647\nNetProxyPort=2147483647\n"),
     {{"LocaleId", 4294967295u},
      {"WhatCopyToClipboard", -2147483647 - 1},
      {"LogLevel", 2147483647},
      {"NetProxyPort", 2147483647},
      goodValue}},
    {"NumbersThatAreNotDecimal", general("LogLevel=0x3\nLocaleId=1031a\nNetProxyType=5.0\n"), {goodValue}},
    // Text that Qt's writer never makes.
    {"OpenQuote", general("NetProxyLogin=\"me\n"), {goodValue}},
    {"TextAfterTheQuote", general("NetProxyLogin=\"me\" you\n"), {goodValue}},
    {"ContinuedLine", general("NetProxyLogin=me\\\n"), {goodValue}},
    {"List", general("NetProxyLogin=me, you\n"), {goodValue}},
    {"UnknownEscape", general("NetProxyLogin=m\\qe\n"), {goodValue}},
    {"HexEscapeWithoutDigits", general("NetProxyLogin=m\\xz\n"), {goodValue}},
    {"EscapeBeyond16Bits", general("NetProxyLogin=\\x10000\n"), {goodValue}},
    {"KeyWithoutValue", general("NetProxyLogin\n=me\n"), {goodValue}},
    {"KeyWithABadEscape", general("NetProxy%4Login=me\nNet%ZZ=me\n"), {goodValue}},
    {"KeyWithAnEmptyPart", general("a\\\\b=me\n\\c=me\n"), {goodValue}},
    {"SectionNotClosed", "[General\nNetProxyLogin=me\n[General]\n" + goodLine, {goodValue}},
    {"EmptySection", "[]\nNetProxyLogin=me\n[General]\n" + goodLine, {goodValue}},
    {"CommentAndBlankLines", "; note\n\n  [General]  \r\nNetProxyLogin = me ; note\r\n" + goodLine,
     {{"NetProxyLogin", QStringLiteral("me")}, goodValue}},
};

class DamagedFile : public ::testing::TestWithParam<DamagedCase> {
};

} // namespace

TEST_P(DamagedFile, LeavesOutWhatCannotBeReadAndKeepsTheRest)
{
    QSettings::SettingsMap expected;
    for (const auto& [key, value] : GetParam().readable)
        expected.insert(key, value);
    EXPECT_EQ(describe(readSettingsBytes(GetParam().bytes)), describe(expected));
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedFile, ::testing::ValuesIn(damagedCases),
                         [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// Every test logs at every level, so that no problem is left for a later one.
class DamagedStore : public SettingsTest {
protected:
    bool logged(const std::string& text) { return log.logged(text); }

    LogCapture log;
};

// The program's readers over the issue's file: defaults, each bad line logged
// once by its number, and no value in the log.
TEST_F(DamagedStore, TheProgramsReadersFallBackToTheirDefaultsAndTheLogNamesTheLines)
{
    writeFile("[General]\nLocaleId=4294968327\nNetProxyPort=4294975488\nNetProxyType=4294967347\n"
              "NetProxySelectType=1\nNetProxyServer=proxy.lan\nDefaultCryptoLibrary=@Variant(\\0\\0\\0GA2B)\n");
    apptest::TestApp app(20, nullptr, true);
    Sender::setMaxLevel(quarvel::logger::Trace); // the application base switched it off
    {
        CAppSettings settings;
        EXPECT_EQ(readLocaleId(settings), std::optional<std::uint32_t>(1033));
    }
    EXPECT_EQ(quarvel::startupLocale().languageCode, "en");
    app.loadProxySettings();
    EXPECT_EQ(app.proxySettings(), (quarvel::web::internal::NetProxy<char>{0, "proxy.lan", 0, "", ""}));
    EXPECT_EQ(app.proxySelectType(), quarvel::web::ProxySystem);
    SHashAlgId algorithm{77, 77};
    EXPECT_TRUE(readDefaultAlgorithm(algorithm));
    EXPECT_EQ(algorithm, (SHashAlgId{1, 11}));

    for (const char* expected : {"Line 2 of the settings file", "Line 3 of", "Line 4 of", "Line 7 of"})
        EXPECT_TRUE(logged(expected)) << expected;
    for (const std::string& line : log.errors()) {
        EXPECT_EQ(line.find("4294"), std::string::npos) << line;
        EXPECT_EQ(line.find("GA2B"), std::string::npos) << line;
    }
}

// What the program writes replaces its own damaged line; the rest stays.
TEST_F(DamagedStore, TheNextWriteReplacesTheDamagedLineOfAKeyItWritesAndKeepsTheOthers)
{
    writeFile("[General]\nLocaleId=4294968327\nNetProxyServer=proxy.lan\nNetProxyPort=99999999999\n");
    {
        CAppSettings settings;
        writeLocaleId(settings, 1031);
        ASSERT_TRUE(settings.commit());
    }
    EXPECT_EQ(fileBytes(), QByteArray("[General]\nLocaleId=1031\nNetProxyServer=proxy.lan\nNetProxyPort=99999999999\n"));
}

namespace {

struct SpecialFileCase {
    const char* name;
    std::function<void(const std::string& path)> make;
};

void PrintTo(const SpecialFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class SpecialSettingsFile : public SettingsTest, public ::testing::WithParamInterface<SpecialFileCase> {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        ASSERT_TRUE(QFile::remove(settingsPath()));
    }
    void TearDown() override
    {
        const QByteArray path = QFile::encodeName(settingsPath());
        ::unlink(path.constData());
        ::unlink((path + ".fifo").constData());
        ::rmdir(path.constData());
        SettingsTest::TearDown();
    }
};

} // namespace

// Opening a FIFO without a writer would wait for ever and a device would never
// end: the store starts empty, logs the file and leaves it as it is.
TEST_P(SpecialSettingsFile, IsNeverOpenedAndStaysAsItIs)
{
    const std::string path = QFile::encodeName(settingsPath()).toStdString();
    GetParam().make(path);
    struct stat before{};
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    LogCapture log;
    {
        CAppSettings settings;
        EXPECT_TRUE(settings.allKeys().isEmpty());
        EXPECT_EQ(readLocaleId(settings), std::optional<std::uint32_t>(1033));
        writeLocaleId(settings, 1031);
        settings.sync();
        EXPECT_EQ(settings.status(), QSettings::AccessError);
    }
    struct stat after{};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    const std::vector<std::string> errors = log.errors();
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string& line) {
        return line.find("Brevinor.conf is not a regular file;") != std::string::npos;
    }));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpecialSettingsFile,
    ::testing::Values(
        SpecialFileCase{"FifoWithoutWriter", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        SpecialFileCase{"Folder", [](const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0700), 0); }},
        SpecialFileCase{"LinkToAnEndlessDevice",
                        [](const std::string& path) {
                            ASSERT_EQ(::symlink(testsupport::endlessDevice.c_str(), path.c_str()), 0);
                        }},
        SpecialFileCase{"LinkToAFifo",
                        [](const std::string& path) {
                            const std::string fifo = path + ".fifo";
                            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
                            ASSERT_EQ(::symlink(fifo.c_str(), path.c_str()), 0);
                        }}),
    [](const ::testing::TestParamInfo<SpecialFileCase>& info) { return std::string(info.param.name); });

// The stored log level is itself a setting: what the first reads meet is
// logged once logging is on, once.
TEST_F(DamagedStore, WhatIsMetWhileLoggingIsOffIsLoggedOnceItIsOn)
{
    writeFile("[General]\nLocaleId=4294968327\n");
    Sender::setMaxLevel(quarvel::logger::Off);
    {
        CAppSettings settings;
        EXPECT_EQ(readLocaleId(settings), std::optional<std::uint32_t>(1033));
    }
    Sender::setMaxLevel(quarvel::logger::Trace);
    EXPECT_TRUE(log.errors().empty());
    CAppSettings{};
    CAppSettings{};
    const std::vector<std::string> errors = log.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Line 2 of the settings file"), std::string::npos) << errors[0];
}

TEST_F(DamagedStore, ALargestFileIsStillRead)
{
    QByteArray text = "[General]\nNetProxyServer=proxy.lan\nNetProxyLogin=";
    text += QByteArray(static_cast<int>(maxSettingsFileBytes) - text.size() - 1, 'a');
    text += "\n";
    ASSERT_EQ(text.size(), maxSettingsFileBytes);
    writeFile(text);
    EXPECT_EQ(stored(keyNetProxyServer).toString(), QStringLiteral("proxy.lan"));
}
