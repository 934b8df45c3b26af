// The command line: which arguments become the input file, the algorithm and
// the start request. Relative names are made in a temporary working folder.
#include "app/main_window/command_line.h"
#include "app/resources_init.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>

namespace {

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(current.enter(QFile::encodeName(folder.path()).toStdString()));
        // The compiled-in images exist under ":/brevinor/" to Qt's file classes.
        quarvel::initResources();
        // "a.txt " and "a.txt" followed by U+00A0 lie beside their trimmed twin.
        for (const char* name : {"a.txt", "b.txt", "mit Leerzeichen äöü.txt", ":abc", "a.txt ", "a.txt\u00A0"}) {
            // "./" keeps Qt from reading ":abc" as a resource.
            QFile file(QStringLiteral("./") + QString::fromUtf8(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    QTemporaryDir folder;
    brevinor::test::ScopedCurrentDir current; // after the folder: left before it goes
};

} // namespace

TEST(CommandLineSwitch, NameAfterADashIgnoringAsciiCase)
{
    const struct {
        const char* argument;
        const char* name;
        bool expected;
    } rows[] = {
        {"-ifile", "ifile", true},  {"-IFile", "ifile", true},   {"-START", "start", true},
        {"/ifile", "ifile", false}, {"--ifile", "ifile", false}, {"-ifil", "ifile", false},
        {"-ifilex", "ifile", false}, {"ifile", "ifile", false},  {"", "ifile", false},
        {nullptr, "ifile", false},  {"-a", nullptr, false},      {"-a", "a", true},
        // Only ASCII letters fold: a dotted capital I is not "i".
        {"-\xC4\xB0" "FILE", "ifile", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(thisapp::isSwitch(row.argument, row.name), row.expected)
            << (row.argument ? row.argument : "(null)") << " / " << (row.name ? row.name : "(null)");
}

TEST_F(CommandLineTest, ArgumentsGiveFileAlgorithmAndStart)
{
    const QString absolute = QDir(folder.path()).filePath(QStringLiteral("b.txt"));
    const SHashAlgId none{};
    const SHashAlgId sha256{1, 11};
    const SHashAlgId sha512{1, 13};
    const SHashAlgId skein512{300, 105};
    const struct {
        const char* what;
        QStringList arguments;
        QString file;
        SHashAlgId algorithm;
        bool start;
    } rows[] = {
        {"nothing", {}, {}, none, false},
        {"single existing file, trimmed", {QStringLiteral(" a.txt ")}, QStringLiteral("a.txt"), none, false},
        {"single name with a trailing blank, beside its twin", {QStringLiteral("a.txt ")}, QStringLiteral("a.txt "),
         none, false},
        {"single missing file", {QStringLiteral("missing.txt")}, {}, none, false},
        {"single file whose name begins with a colon", {QStringLiteral(":abc")}, QStringLiteral(":abc"), none,
         false},
        {"single compiled-in resource", {QStringLiteral(":/brevinor/main.ico")}, {}, none, false},
        {"single switch is a file name", {QStringLiteral("-start")}, {}, none, false},
        {"single blank", {QStringLiteral("  ")}, {}, none, false},
        {"mixed-case switches, lower-case name",
         {QStringLiteral("-IFILE"), QStringLiteral("a.txt"), QStringLiteral("-Alg"), QStringLiteral("sha-512"),
          QStringLiteral("-sTaRt")},
         QStringLiteral("a.txt"), sha512, true},
        {"unknown algorithm name", {QStringLiteral("-ifile"), QStringLiteral("a.txt"), QStringLiteral("-alg"),
                                    QStringLiteral("SHA-999")},
         QStringLiteral("a.txt"), none, false},
        {"algorithm before file",
         {QStringLiteral("-algorithm"), QStringLiteral("Skein512-512"), QStringLiteral("-ifile"),
          QStringLiteral("a.txt")},
         QStringLiteral("a.txt"), skein512, false},
        {"a value that is a switch is not taken", {QStringLiteral("-ifile"), QStringLiteral("-start")}, {}, none, true},
        {"two bare names", {QStringLiteral("a.txt"), QStringLiteral("b.txt")}, {}, none, false},
        {"absolute path after -ifile", {QStringLiteral("-ifile"), absolute}, absolute, none, false},
        {"slash switch is a path, not a switch", {QStringLiteral("/ifile"), QStringLiteral("a.txt")}, {}, none, false},
        {"blank and non-ASCII name",
         {QStringLiteral("-ifile"), QStringLiteral(" mit Leerzeichen äöü.txt"), QStringLiteral("-a"),
          QStringLiteral("SHA-256")},
         QStringLiteral("mit Leerzeichen äöü.txt"), sha256, false},
        {"later switch wins",
         {QStringLiteral("-ifile"), QStringLiteral("a.txt"), QStringLiteral("-ifile"), QStringLiteral("b.txt"),
          QStringLiteral("-a"), QStringLiteral("SHA-256"), QStringLiteral("-a"), QStringLiteral("SHA-512")},
         QStringLiteral("b.txt"), sha512, false},
        {"unknown name keeps the earlier one",
         {QStringLiteral("-a"), QStringLiteral("SHA-256"), QStringLiteral("-a"), QStringLiteral("nosuch")}, {},
         sha256, false},
        {"switch without value at the end", {QStringLiteral("-start"), QStringLiteral("-ifile")}, {}, none, true},
        {"empty value counts as a value",
         {QStringLiteral("-ifile"), QString(), QStringLiteral("-start")}, {}, none, true},
        // A later -ifile that names nothing takes no file away.
        {"a later empty -ifile keeps the earlier file",
         {QStringLiteral("-ifile"), QStringLiteral("a.txt"), QStringLiteral("-ifile"), QString(),
          QStringLiteral("-start")},
         QStringLiteral("a.txt"), none, true},
        {"a later blank -ifile keeps the earlier file",
         {QStringLiteral("-ifile"), QStringLiteral("a.txt"), QStringLiteral("-ifile"), QStringLiteral(" \n")},
         QStringLiteral("a.txt"), none, false},
        {"-ifile with a name ending in U+00A0, beside its twin",
         {QStringLiteral("-ifile"), QStringLiteral("a.txt\u00A0"), QStringLiteral("-start")},
         QStringLiteral("a.txt\u00A0"), none, true},
        {"-ifile with a pasted name and a stray line feed", {QStringLiteral("-ifile"), QStringLiteral("b.txt\n")},
         QStringLiteral("b.txt"), none, false},
        {"missing file after -ifile is still taken",
         {QStringLiteral("-ifile"), QStringLiteral("missing.txt"), QStringLiteral("-start")},
         QStringLiteral("missing.txt"), none, true},
        // The rows as the tool-bar list ("-bite" on the names without a size)
        // and the algorithm dialog ("-byte" on every row) show them.
        {"tool-bar row with its size", {QStringLiteral("-alg"), QStringLiteral("MD5 (16-bite)")}, {}, {1, 303}, false},
        {"tool-bar row in another case", {QStringLiteral("-a"), QStringLiteral("crc32 (4-BITE)")}, {}, {1, 401},
         false},
        {"dialog row", {QStringLiteral("-alg"), QStringLiteral("SHA1 (20-byte)")}, {}, {1, 1}, false},
        {"dialog row of a name with its size", {QStringLiteral("-a"), QStringLiteral("sha-256 (32-byte)")}, {},
         sha256, false},
        {"dialog row of a Keccak row", {QStringLiteral("-a"), QStringLiteral("SHA3-512 (Keccak) (64-byte)")}, {},
         {1, 23}, false},
        {"dialog row of the largest digest", {QStringLiteral("-a"), QStringLiteral("Skein1024-1024 (128-byte)")}, {},
         {300, 110}, false},
        {"no row gives a sized name a -bite suffix", {QStringLiteral("-a"), QStringLiteral("SHA-256 (32-bite)")}, {},
         none, false},
        {"a size no row shows", {QStringLiteral("-a"), QStringLiteral("MD5 (20-byte)")}, {}, none, false},
        {"a row with a blank more", {QStringLiteral("-a"), QStringLiteral("MD5  (16-bite)")}, {}, none, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const thisapp::SCommandLine parsed = thisapp::parseCommandLine(row.arguments);
        EXPECT_EQ(parsed.inputFile, row.file);
        EXPECT_EQ(parsed.algorithm, row.algorithm);
        EXPECT_EQ(parsed.start, row.start);
    }
}

TEST_F(CommandLineTest, NamesThatAreNoAlgorithmOrNoSwitchAreKeptInOrder)
{
    const SHashAlgId keccak256{1, 21};
    const SHashAlgId sha512{1, 13};
    const struct {
        const char* what;
        QStringList arguments;
        SHashAlgId algorithm;
        QStringList unknownAlgorithms;
        QStringList unknownSwitches;
        QStringList withoutValue;
    } rows[] = {
        {"mistyped algorithm",
         {QStringLiteral("-ifile"), QStringLiteral("a.txt"), QStringLiteral("-alg"), QStringLiteral("SHA-521"),
          QStringLiteral("-start")},
         {}, {QStringLiteral("SHA-521")}, {}, {}},
        {"mistyped switch; its value is a bare name",
         {QStringLiteral("-ifile"), QStringLiteral("a.txt"), QStringLiteral("-algo"), QStringLiteral("SHA-512"),
          QStringLiteral("-start")},
         {}, {}, {QStringLiteral("-algo")}, {}},
        {"the Keccak row by its former name", {QStringLiteral("-alg"), QStringLiteral("SHA3-256")}, keccak256, {}, {},
         {}},
        {"the Keccak row by its shown name", {QStringLiteral("-a"), QStringLiteral("sha3-256 (keccak)")}, keccak256,
         {}, {}, {}},
        {"a found name stays when another is not found",
         {QStringLiteral("-a"), QStringLiteral("SHA-512"), QStringLiteral("-a"), QStringLiteral("Keccak-256"),
          QStringLiteral("-a"), QString()},
         sha512, {QStringLiteral("Keccak-256"), QString()}, {}, {}},
        {"a switch in the value's place is read as a switch",
         {QStringLiteral("-alg"), QStringLiteral("-x"), QStringLiteral("--start"), QStringLiteral("-")}, {}, {},
         {QStringLiteral("-x"), QStringLiteral("--start"), QStringLiteral("-")}, {QStringLiteral("-alg")}},
        {"paths and bare names are no switches",
         {QStringLiteral("/ifile"), QStringLiteral("a.txt"), QStringLiteral("SHA-521")}, {}, {}, {}, {}},
        {"a single argument is never a switch", {QStringLiteral("-algo")}, {}, {}, {}, {}},
        // A start would compute the default algorithm, or nothing, in silence.
        {"algorithm switch before -start",
         {QStringLiteral("-ifile"), QStringLiteral("a.txt"), QStringLiteral("-ALG"), QStringLiteral("-start")}, {},
         {}, {}, {QStringLiteral("-ALG")}},
        {"every form of the two switches, last at the end",
         {QStringLiteral("-a"), QStringLiteral("-ifile"), QStringLiteral("-algorithm"), QStringLiteral("-start"),
          QStringLiteral("-ifile")},
         {}, {}, {}, {QStringLiteral("-a"), QStringLiteral("-ifile"), QStringLiteral("-algorithm"),
                      QStringLiteral("-ifile")}},
        // An -ifile whose value names nothing is told as one without a value,
        // as an empty algorithm name is told: a start would otherwise hash an
        // earlier file, or nothing, in silence.
        {"an empty value is a value, and names nothing",
         {QStringLiteral("-ifile"), QString(), QStringLiteral("-a"), QString()}, {}, {QString()}, {},
         {QStringLiteral("-ifile")}},
        {"a later -ifile that names nothing",
         {QStringLiteral("-ifile"), QStringLiteral("a.txt"), QStringLiteral("-IFILE"), QStringLiteral("  "),
          QStringLiteral("-start")},
         {}, {}, {}, {QStringLiteral("-IFILE")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const thisapp::SCommandLine parsed = thisapp::parseCommandLine(row.arguments);
        EXPECT_EQ(parsed.algorithm, row.algorithm);
        EXPECT_EQ(parsed.unknownAlgorithms, row.unknownAlgorithms);
        EXPECT_EQ(parsed.unknownSwitches, row.unknownSwitches);
        EXPECT_EQ(parsed.switchesWithoutValue, row.withoutValue);
    }
}

// A file manager hands every selected file over as an argument of its own;
// what names an existing item in a switch's place counts as a file, beside
// the one "-ifile" names.
TEST_F(CommandLineTest, FilesNamedAreCounted)
{
    const struct {
        const char* what;
        QStringList arguments;
        int files;
    } rows[] = {
        {"nothing", {}, 0},
        {"the single argument", {QStringLiteral("a.txt")}, 1},
        {"two selected files", {QStringLiteral("a.txt"), QStringLiteral("b.txt")}, 2},
        {"three, a name beside its blank twin among them",
         {QStringLiteral("a.txt"), QStringLiteral("a.txt "), QStringLiteral("b.txt")}, 3},
        {"a folder is an item too", {QStringLiteral("a.txt"), QStringLiteral(".")}, 2},
        {"-ifile and a selected file",
         {QStringLiteral("-ifile"), QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("-start")}, 2},
        {"-ifile given twice names two files",
         {QStringLiteral("-ifile"), QStringLiteral("a.txt"), QStringLiteral("-ifile"), QStringLiteral("b.txt")}, 2},
        {"-ifile twice and a selected file",
         {QStringLiteral("-ifile"), QStringLiteral("a.txt"), QStringLiteral("-ifile"), QStringLiteral("b.txt"),
          QStringLiteral("a.txt "), QStringLiteral("-start")},
         3},
        {"-ifile followed by two selected files",
         {QStringLiteral("-ifile"), QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral(":abc")}, 3},
        {"-ifile names a file that is not there yet, twice",
         {QStringLiteral("-ifile"), QStringLiteral("missing.txt"), QStringLiteral("-ifile"), QStringLiteral("b.txt")},
         2},
        {"an -ifile without its value names none",
         {QStringLiteral("-ifile"), QStringLiteral("a.txt"), QStringLiteral("-ifile"), QStringLiteral("-start")}, 1},
        {"an empty -ifile value names none",
         {QStringLiteral("-ifile"), QString(), QStringLiteral("-ifile"), QStringLiteral("b.txt")}, 1},
        {"-ifile and a name that names nothing",
         {QStringLiteral("-ifile"), QStringLiteral("a.txt"), QStringLiteral("missing.txt")}, 1},
        {"an algorithm's value is no file",
         {QStringLiteral("-ifile"), QStringLiteral("a.txt"), QStringLiteral("-alg"), QStringLiteral("b.txt")}, 1},
        {"a bare file and -start", {QStringLiteral("a.txt"), QStringLiteral("-start")}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(thisapp::parseCommandLine(row.arguments).fileCount, row.files);
    }
}

// Each unknown name and each switch without its value is told as it was
// typed, the algorithms first, then how many files were given when that is
// more than one; a name that looks like a placeholder stays as it is.
TEST(CommandLineRefusal, NamesEveryUnknownNameOrNothing)
{
    const QStringList none;
    const struct {
        const char* what;
        QStringList unknownAlgorithms;
        QStringList unknownSwitches;
        QStringList withoutValue;
        int files;
        QString text;
    } rows[] = {
        {"nothing unknown", none, none, none, 0, QString()},
        {"an algorithm", {QStringLiteral("SHA-521")}, none, none, 0,
         QStringLiteral("Hash algorithm \"SHA-521\" is not found.")},
        {"an empty algorithm name", {QString()}, none, none, 0, QStringLiteral("Hash algorithm \"\" is not found.")},
        {"a switch", none, {QStringLiteral("-algo")}, none, 0,
         QStringLiteral("Command line switch \"-algo\" is unknown.")},
        {"both, algorithms first", {QStringLiteral("Keccak"), QStringLiteral("MD6")}, {QStringLiteral("-x")}, none, 0,
         QStringLiteral("Hash algorithm \"Keccak\" is not found. Hash algorithm \"MD6\" is not found. "
                        "Command line switch \"-x\" is unknown.")},
        {"placeholders in the names", {QStringLiteral("%1")}, {QStringLiteral("-%2")}, none, 0,
         QStringLiteral("Hash algorithm \"%1\" is not found. Command line switch \"-%2\" is unknown.")},
        {"a switch without value", none, none, {QStringLiteral("-Alg")}, 0,
         QStringLiteral("Command line switch \"-Alg\" has no value.")},
        {"one file is none too many", none, none, none, 1, QString()},
        {"two files", none, none, none, 2,
         QStringLiteral("Only one file can be hashed at a time; 2 files were given.")},
        {"all of them, in this order", {QStringLiteral("MD6")}, {QStringLiteral("-x")}, {QStringLiteral("-ifile")}, 3,
         QStringLiteral("Hash algorithm \"MD6\" is not found. Command line switch \"-x\" is unknown. "
                        "Command line switch \"-ifile\" has no value. "
                        "Only one file can be hashed at a time; 3 files were given.")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        thisapp::SCommandLine request;
        request.unknownAlgorithms = row.unknownAlgorithms;
        request.unknownSwitches = row.unknownSwitches;
        request.switchesWithoutValue = row.withoutValue;
        request.fileCount = row.files;
        EXPECT_EQ(thisapp::refusalText(request), row.text);
        EXPECT_EQ(thisapp::fileCountText(request).isEmpty(), row.files < 2);
    }
}

namespace {

// Translates the main window's texts only, marking each.
class MainWindowTranslator : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (qstrcmp(context, "CMainWindow") != 0)
            return QString();
        return QStringLiteral("[%1]").arg(QString::fromUtf8(source));
    }
};

} // namespace

// The texts are the main window's, so its translations apply to them.
TEST(CommandLineRefusal, IsTranslatedAsTheMainWindowsTexts)
{
    MainWindowTranslator translator;
    QCoreApplication::installTranslator(&translator);
    thisapp::SCommandLine request;
    request.unknownAlgorithms = QStringList{QStringLiteral("SHA-521")};
    request.unknownSwitches = QStringList{QStringLiteral("-algo")};
    request.switchesWithoutValue = QStringList{QStringLiteral("-a")};
    request.fileCount = 2;
    const QString text = thisapp::refusalText(request);
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(text, QStringLiteral("[Hash algorithm \"SHA-521\" is not found.] "
                                   "[Command line switch \"-algo\" is unknown.] "
                                   "[Command line switch \"-a\" has no value.] "
                                   "[Only one file can be hashed at a time; 2 files were given.]"));
}

TEST(CommandLineLog, QuotesEveryArgument)
{
    EXPECT_EQ(thisapp::commandLineLogText({QStringLiteral("-ifile"), QStringLiteral("a b.txt"), QString()}),
              QStringLiteral("Try to process command line: \"-ifile\" \"a b.txt\" \"\""));
}
