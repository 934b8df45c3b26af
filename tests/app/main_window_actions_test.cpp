// The main window's actions, keys, drops, details box and command line,
// offscreen on a shown window.
#include "app/algorithms/algorithm_lists.h"
#include "app/frames/colors.h"
#include "app/frames/select_alg_frame.h"
#include "app/main_window/msg_dispatcher.h"
#include "app/product_texts.h"
#include "app/resources_init.h"
#include "app/startup.h"
#include "app/settings/settings_keys.h"
#include "drag_drop.h"
#include "main_window_fixture.h"
#include "modal_watch.h"
#include "qt_printers.h"
#include "support/deep_current_folder.h"
#include "support/lossless_file_names_scope.h"
#include "support/scoped_environment.h"
#include "support/tool_digest.h"
#include "url_capture.h"
#include "worker_hold.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>
#include <QUrlQuery>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstddef>
#include <memory>
#include <vector>

using testsupport::toolDigest;

namespace {

// The longest a wait may take, in milliseconds. The QTRY macros and waitForFinished() return as
// soon as their condition holds, so the 20 seconds are spent only when a check is about to fail.
constexpr int waitMs = 20000;

// The accessors look their widgets up at each call instead of storing pointers, because many tests
// destroy and rebuild `window` once per row and a stored pointer would dangle after
// window.reset(). They need an open window.
class MainWindowActionsTest : public MainWindowTest {
protected:
    QLineEdit* field() const { return child<QLineEdit>("lineEditInput"); }
    QTextEdit* details() const { return child<QTextEdit>("textEditInputFileDetails"); }
    SHashAlgId selected() const { return window->findChild<CSelectAlgFrame*>()->selectedAlgorithm(); }

    // The colour of the details box's text.
    QColor detailsColor() const
    {
        // A cursor of its own, so the widget's cursor does not move. charFormat() describes the
        // character before the cursor, so at the end of the document this is the colour of the
        // last character, not proof that the whole text has it.
        QTextCursor cursor(details()->document());
        cursor.movePosition(QTextCursor::End);
        return cursor.charFormat().foreground().color();
    }

    // The arguments are handed over before show(), so the window comes up with them already known.
    // Assigning to `window` destroys an older window only after the new one has been built; the
    // loops therefore call window.reset() at the end of each row, so that two never exist
    // together.
    CMainWindow& openWindowWith(const QStringList& arguments)
    {
        window = std::make_unique<CMainWindow>();
        window->setCommandLineArguments(arguments);
        window->show();
        return *window;
    }
};

} // namespace

// Each row gives one argument list and the state expected right after the window is shown: the
// text of the field, the selected algorithm, and whether a calculation was started.
TEST_F(MainWindowActionsTest, CommandLineThroughTheWindow)
{
    const QString file = writeFile(QStringLiteral("data file äö.bin"), QByteArray("command line"));
    brevinor::test::ScopedCurrentDir current;
    ASSERT_TRUE(current.enter(QFile::encodeName(dir.path()).toStdString()));
    // The same file as `file`, named from the current folder. The field must show the spelling
    // that the row gave, so the rows using this name fail if the window rewrites it to a full
    // path.
    const QString relative = QStringLiteral("data file äö.bin");
    struct Row {
        const char* what;
        QStringList arguments;
        QString field;
        SHashAlgId algorithm;
        bool starts;
    };
    // {1, 11} is SHA-256, which stays selected when no known algorithm is named. The first row
    // puts a blank on each side of a name that exists only without them, so the field must show it
    // trimmed. A lone argument that names no file leaves the field empty, and so do two bare
    // names.
    const Row rows[] = {
        {"single existing file", {QStringLiteral(" ") + relative + QStringLiteral(" ")}, relative, {1, 11}, false},
        {"single missing file", {QStringLiteral("nothing.bin")}, QString(), {1, 11}, false},
        {"single switch", {QStringLiteral("-start")}, QString(), {1, 11}, false},
        {"file, lower-case SHA-512, start",
         {QStringLiteral("-ifile"), file, QStringLiteral("-ALG"), QStringLiteral("sha-512"), QStringLiteral("-Start")},
         file, {1, 13}, true},
        {"algorithm before the file",
         {QStringLiteral("-algorithm"), QStringLiteral("Skein512-512"), QStringLiteral("-ifile"), relative}, relative,
         {300, 105}, false},
        {"unknown algorithm", {QStringLiteral("-ifile"), relative, QStringLiteral("-a"), QStringLiteral("SHA-999")},
         relative, {1, 11}, false},
        {"a switch is no value", {QStringLiteral("-ifile"), QStringLiteral("-start")}, QString(), {1, 11}, false},
        {"two bare names", {relative, relative}, QString(), {1, 11}, false},
        {"the tool-bar list's name for MD5",
         {QStringLiteral("-ifile"), file, QStringLiteral("-alg"), QStringLiteral("MD5 (16-bite)"),
          QStringLiteral("-start")},
         file, {1, 303}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        openWindowWith(row.arguments);
        EXPECT_EQ(field()->text(), row.field);
        EXPECT_EQ(selected(), row.algorithm);
        // An empty field goes with an empty details box, not with "File not found". For the other
        // rows the size line shows that the name led to a real file.
        if (row.field.isEmpty())
            EXPECT_TRUE(details()->toPlainText().isEmpty());
        else
            EXPECT_TRUE(details()->toPlainText().contains(QStringLiteral("File size:")));
        // The tool is picked by the algorithm id, and only the two ids of the starting rows are
        // covered: 303 goes to md5sum, anything else to sha512sum. A new starting row with another
        // algorithm needs its own tool here.
        if (row.starts) {
            const char* tool = row.algorithm.algorithmId == 303 ? "md5sum" : "sha512sum";
            QTRY_COMPARE_WITH_TIMEOUT(hexField(), toolDigest(tool, file), waitMs);
        } else {
            // An enabled Calculate action means that no calculation is running; it is disabled
            // during a run, as the F5 test further down checks.
            EXPECT_TRUE(action("actionHash_Calculate")->isEnabled());
            EXPECT_TRUE(hexField().isEmpty());
        }
        window.reset();
    }
}

TEST_F(MainWindowActionsTest, CommandLineStartWithAMissingFileShowsWhy)
{
    // After -ifile the name is put in the field even though the file is missing, so the user sees
    // what was looked for. A single bare argument that names nothing leaves the field empty
    // instead, as in the test above.
    openWindowWith({QStringLiteral("-ifile"), dir.filePath(QStringLiteral("gone.bin")), QStringLiteral("-start")});
    EXPECT_EQ(field()->text(), dir.filePath(QStringLiteral("gone.bin")));
    EXPECT_EQ(message(), QStringLiteral("File to calculate hash is not found."));
    EXPECT_EQ(details()->toPlainText(), QStringLiteral("File not found"));
}

// A name the program does not know, a switch without its value or a second
// file must not start another algorithm or file: with "-start" nothing is
// calculated and the message line names why, the file (if one was taken)
// still in the field. Without "-start" only more than one file is told.
TEST_F(MainWindowActionsTest, CommandLineStartRefusesNamesItDoesNotKnow)
{
    const QString file = writeFile(QStringLiteral("data.bin"), QByteArray("command line"));
    const QString second = writeFile(QStringLiteral("second.bin"), QByteArray("second"));
    const QString twoFiles = QStringLiteral("Only one file can be hashed at a time; 2 files were given.");
    // Several complaints are joined by a blank in a fixed order: "Keccak" and "-x" in one command
    // line give the algorithm text, then the switch text, while the valid SHA-512 before them
    // stays selected. In the rows with several files, a repeated -ifile leaves the last one in the
    // field, and bare names count towards the number of files but never reach the field.
    const struct {
        const char* what;
        QStringList arguments;
        SHashAlgId algorithm;
        QString message;
        QString field;
    } rows[] = {
        {"mistyped algorithm",
         {QStringLiteral("-ifile"), file, QStringLiteral("-alg"), QStringLiteral("SHA-521"), QStringLiteral("-start")},
         {1, 11}, QStringLiteral("Hash algorithm \"SHA-521\" is not found."), file},
        {"mistyped switch",
         {QStringLiteral("-ifile"), file, QStringLiteral("-algo"), QStringLiteral("SHA-512"), QStringLiteral("-start")},
         {1, 11}, QStringLiteral("Command line switch \"-algo\" is unknown."), file},
        {"a known algorithm is still selected",
         {QStringLiteral("-ifile"), file, QStringLiteral("-a"), QStringLiteral("SHA-512"), QStringLiteral("-a"),
          QStringLiteral("Keccak"), QStringLiteral("-x"), QStringLiteral("-start")},
         {1, 13}, QStringLiteral("Hash algorithm \"Keccak\" is not found. Command line switch \"-x\" is unknown."),
         file},
        {"without a file", {QStringLiteral("-alg"), QStringLiteral("SHA-521"), QStringLiteral("-start")}, {1, 11},
         QStringLiteral("Hash algorithm \"SHA-521\" is not found."), QString()},
        {"without -start nothing is said",
         {QStringLiteral("-ifile"), file, QStringLiteral("-alg"), QStringLiteral("SHA-521"), QStringLiteral("-algo")},
         {1, 11}, QString(), file},
        {"an algorithm switch without its name",
         {QStringLiteral("-ifile"), file, QStringLiteral("-alg"), QStringLiteral("-start")}, {1, 11},
         QStringLiteral("Command line switch \"-alg\" has no value."), file},
        {"a file switch without its file", {QStringLiteral("-ifile"), QStringLiteral("-start")}, {1, 11},
         QStringLiteral("Command line switch \"-ifile\" has no value."), QString()},
        {"a file switch whose value names nothing", {QStringLiteral("-ifile"), QString(), QStringLiteral("-start")},
         {1, 11}, QStringLiteral("Command line switch \"-ifile\" has no value."), QString()},
        {"a second file switch whose value names nothing",
         {QStringLiteral("-ifile"), file, QStringLiteral("-ifile"), QString(), QStringLiteral("-start")}, {1, 11},
         QStringLiteral("Command line switch \"-ifile\" has no value."), file},
        {"two selected files, as a file manager hands them over", {file, second}, {1, 11}, twoFiles, QString()},
        {"two selected files and -start", {file, second, QStringLiteral("-start")}, {1, 11}, twoFiles, QString()},
        {"-ifile and a second file", {QStringLiteral("-ifile"), file, second, QStringLiteral("-start")}, {1, 11},
         twoFiles, file},
        {"-ifile given twice", {QStringLiteral("-ifile"), file, QStringLiteral("-ifile"), second,
                                QStringLiteral("-start")},
         {1, 11}, twoFiles, second},
        {"-ifile given twice and a third file",
         {QStringLiteral("-ifile"), file, QStringLiteral("-ifile"), second, file, QStringLiteral("-start")}, {1, 11},
         QStringLiteral("Only one file can be hashed at a time; 3 files were given."), second},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Built step by step and not through openWindowWith(), because the run counter has to be
        // connected before show().
        window = std::make_unique<CMainWindow>();
        window->setCommandLineArguments(row.arguments);
        // Counted on the worker thread as each run begins.
        std::atomic<int> runs{0};
        // A direct connection runs the lambda in the thread that emits the signal, hence the
        // atomic counter. A queued one would count only when the window's event loop gets to it.
        // The lambda holds a reference to `runs`, so the window is reset while `runs` is still in
        // scope.
        QObject::connect(window->findChild<CMsgDispatcher*>(), &CMsgDispatcher::notifyHashCalculationStarted,
                         window.get(), [&runs](quint64) { ++runs; }, Qt::DirectConnection);
        window->show();
        // A start from an empty field would wait in the file dialog.
        ASSERT_EQ(field()->text(), row.field);
        EXPECT_EQ(selected(), row.algorithm);
        EXPECT_EQ(message(), row.message);
        // The row without -start expects no message, so there is no text whose colour could be
        // checked.
        if (!row.message.isEmpty()) {
            EXPECT_EQ(messageFrame()->textColor(), colorRed);
        }
        EXPECT_TRUE(hexField().isEmpty());
        // A run of our own is refused while an earlier one goes on, and when
        // it starts, any earlier run has begun and ended: it must be the only one.
        if (!row.field.isEmpty()) {
            // The refused start must leave the window usable. Rows with an empty field are left
            // out, since starting from one opens the file dialog, which would block the test.
            start();
            EXPECT_NE(message(), QStringLiteral("Hash calculation already running."));
            QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("Hash was calculated successfully"), waitMs);
            // The one run counted is the one started by hand above. Had -start launched a
            // calculation in spite of the error, the count would be 2.
            EXPECT_EQ(runs.load(), 1);
        }
        window.reset();
    }
}

// The Keccak rows answer to the name they show and to the one earlier
// versions showed.
TEST_F(MainWindowActionsTest, CommandLineTakesBothNamesOfAKeccakRow)
{
    // Expected: the Keccak submission's known answer for "abc" (Keccak-256).
    const QString file = writeFile(QStringLiteral("abc.txt"), QByteArray("abc"));
    // The last spelling is all in lower case, which shows that names are matched without regard to
    // case.
    for (const char* name : {"SHA3-256", "SHA3-256 (Keccak)", "sha3-256 (keccak)"}) {
        SCOPED_TRACE(name);
        openWindowWith({QStringLiteral("-ifile"), file, QStringLiteral("-alg"), QString::fromLatin1(name),
                        QStringLiteral("-start")});
        EXPECT_EQ(selected(), (SHashAlgId{1, 21}));
        QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("Hash was calculated successfully"), waitMs);
        // Keccak-256 and the standardised SHA3-256 pad the message differently and so give
        // different digests for "abc". This value tells the two apart, which a check of the length
        // alone could not.
        EXPECT_EQ(hexField(), QStringLiteral("4E03657AEA45A94FC7D47BA826C8D667C0D1E6E33A64A036EC44F58FA12D6C45"));
        EXPECT_EQ(caption(), QStringLiteral("Calculated hash for the file (SHA3-256 (Keccak))"));
        window.reset();
    }
}

// Names that are not UTF-8 from the command line, as main() gets them: the
// window must reach each file by its bytes and show the digest sha256sum
// gives for the same content under a plain name.
TEST_F(MainWindowActionsTest, CommandLineNamesThatAreNotUtf8ReachTheirFile)
{
    // Qt's usual decoding turns invalid UTF-8 into U+FFFD, from which the bytes cannot be
    // recovered. The scope is declared first so that it is in force for every conversion below and
    // ends after the other locals.
    const brevinor::test::LosslessFileNamesScope codec;
    ASSERT_TRUE(codec.installed());
    brevinor::test::ScopedCurrentDir current;
    ASSERT_TRUE(current.enter(QFile::encodeName(dir.path()).toStdString()));
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    // Each name breaks UTF-8 in its own way. ED A0 80 would decode to the surrogate U+D800, C0 AF
    // to a "/" that would split the name, and F4 90 80 80 to U+110000, just past the last code
    // point. A hex escape runs on over any hex digits, so the character after one must not be such
    // a digit; here it is ".", "(" or another escape.
    const struct {
        const char* what;
        QByteArray name;
        bool absolute;
        bool single; // the one-argument form
    } rows[] = {
        {"byte 0xFF", QByteArray("\xFF.bin"), true, false},
        {"byte 0xFF, relative", QByteArray("\xFF.bin"), false, false},
        {"Latin-1 letter, single argument", QByteArray("caf\xE9.bin"), true, true},
        {"lead byte before ASCII", QByteArray("\xC3(.bin"), true, false},
        {"cut three-byte sequence", QByteArray("a\xE2\x82.bin"), true, false},
        {"encoded surrogate and overlong slash", QByteArray("\xED\xA0\x80\xC0\xAF.bin"), false, false},
        {"above U+10FFFF", QByteArray("\xF4\x90\x80\x80.bin"), true, false},
    };
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The number makes the content, and so the digest, different in every row. A result left
        // over from an earlier row cannot pass for this one.
        const QByteArray content = QByteArray("not UTF-8 ") + QByteArray::number(++index);
        const QByteArray path = (row.absolute ? folder : QByteArray()) + row.name;
        // Made and removed by their bytes: Qt's folder listing passes over such names.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, content.constData(), content.size()), content.size());
        ::close(fd);
        // The tool hashes a copy under a plain ASCII name, so the expected digest does not depend
        // on how the odd name would reach another process.
        const QString expected = toolDigest("sha256sum", writeFile(QStringLiteral("plain.bin"), content));
        // A SHA-256 digest is 32 bytes, or 64 hex digits. If the tool failed and gave nothing, the
        // expected text would be empty and would match the still empty digest field at once.
        ASSERT_EQ(expected.size(), 64);

        // Laid out as main() receives it, with the program's name first: two entries for the
        // single form, four for the form with switches. The array holds pointers into `path`,
        // which therefore has to outlive it, and has no closing null, so the count passed below
        // must be exact.
        std::vector<const char*> argv{"brevinor"};
        if (!row.single)
            argv.push_back("-ifile");
        argv.push_back(path.constData());
        if (!row.single)
            argv.push_back("-start");
        const QStringList arguments = quarvel::programArguments(static_cast<int>(argv.size()), argv.data());
        openWindowWith(arguments);
        // Compared as bytes, since the bytes decide which file is opened; the decoded text only
        // has to lead back to them.
        EXPECT_EQ(QFile::encodeName(field()->text()), path);
        EXPECT_TRUE(details()->toPlainText().contains(QStringLiteral("File size:"))) << details()->toPlainText().toStdString();
        // The single form has no room for -alg or -start, so the algorithm is chosen and the
        // calculation started by hand.
        if (row.single) {
            window->findChild<CSelectAlgFrame*>()->selectAlgorithm({1, 11});
            start();
        }
        QTRY_COMPARE_WITH_TIMEOUT(hexField(), expected, waitMs);
        EXPECT_EQ(message(), QStringLiteral("Hash was calculated successfully"));
        EXPECT_EQ(caption(), QStringLiteral("Calculated hash for the file (SHA-256)"));
        window.reset();
        ::unlink(path.constData());
    }
}

// The current folder lies deeper than the longest path the system takes
// whole (21 folders of 200-byte names), where sha256sum still hashes a file
// by its relative name: so does the window, with the file's details, the
// success text (the check for a file replaced while hashing finds the same
// file) and the caption. A name that is really too long to open says so.
TEST_F(MainWindowActionsTest, ARelativeNameWorksInACurrentFolderDeeperThanTheLongestPath)
{
    // Each level adds 200 bytes and a slash: 21 * 201 = 4221 bytes, more than the 4096 of PATH_MAX
    // on Linux even before the temporary folder's own path is added. The assertion on the size
    // below keeps this true on other systems.
    const testsupport::DeepCurrentFolder deep(QFile::encodeName(dir.path()).toStdString(), 21, 200);
    ASSERT_TRUE(deep.entered());
    ASSERT_GT(deep.path().size(), std::size_t{PATH_MAX});
    // Only the relative name works here. Opening the file by its full path would fail, because
    // that path is longer than the system accepts in one call.
    const int fd = ::open("f", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "deep down", 9), 9);
    ::close(fd);
    // As the user would check it there: the tool reads the name from the
    // current folder it inherits.
    QProcess tool;
    tool.start(QStringLiteral("sha256sum"), {QStringLiteral("f")});
    ASSERT_TRUE(tool.waitForFinished(waitMs));
    // sha256sum prints the digest in lower case, then blanks and the name. The part before the
    // first blank is kept and put in upper case, as the window shows it.
    const QString expected =
        QString::fromLatin1(tool.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0).toUpper();
    ASSERT_EQ(expected.size(), 64);

    openWindowWith({QStringLiteral("-ifile"), QStringLiteral("f"), QStringLiteral("-alg"), QStringLiteral("SHA-256"),
                    QStringLiteral("-start")});
    QTRY_COMPARE_WITH_TIMEOUT(hexField(), expected, waitMs);
    EXPECT_EQ(message(), QStringLiteral("Hash was calculated successfully"));
    EXPECT_EQ(caption(), QStringLiteral("Calculated hash for the file (SHA-256)"));
    // "deep down" is 9 bytes long, so the details too were read through the relative name.
    EXPECT_TRUE(details()->toPlainText().startsWith(QStringLiteral("File size: 9B")))
        << details()->toPlainText().toStdString();
    window.reset();

    // One name longer than a folder entry can be.
    const QString tooLong = QString(NAME_MAX + 1, QLatin1Char('n'));
    // With a NAME_MAX of 255 the name has 256 characters, so no such entry can exist. Still the
    // answer must not be "File not found": the message line and the details box both give this
    // reason.
    const QString tooLongText = QStringLiteral("The filename or extension is too long. (error: 1/206)");
    openWindowWith({QStringLiteral("-ifile"), tooLong, QStringLiteral("-start")});
    EXPECT_EQ(message(), tooLongText);
    EXPECT_EQ(details()->toPlainText(), tooLongText);
    EXPECT_EQ(detailsColor(), colorRed);
    EXPECT_TRUE(hexField().isEmpty());
    window.reset();
}

// Qt reads a path beginning with ":" as a compiled-in resource; an input
// always names the file system, from the command line, the field or a drop.
TEST_F(MainWindowActionsTest, ColonPathsNameTheFileSystem)
{
    quarvel::initResources();
    brevinor::test::ScopedCurrentDir current;
    ASSERT_TRUE(current.enter(QFile::encodeName(dir.path()).toStdString()));
    // QDir::filePath would take ":abc" for an absolute resource path.
    const QString colon = dir.path() + QStringLiteral("/:abc");
    QFile colonFile(colon);
    ASSERT_TRUE(colonFile.open(QIODevice::WriteOnly));
    colonFile.write("colon");
    colonFile.close();
    // The name is passed by its full path, which begins with "/" and so is an ordinary file name
    // for Qt as well.
    const QString expected = toolDigest("sha256sum", colon);
    const QString resource = QStringLiteral(":/brevinor/main.ico");
    // Without this check the refusals below would prove nothing: a resource that was never
    // registered would be "not found" in any case.
    ASSERT_TRUE(QFileInfo::exists(resource));

    // From the current folder ":abc" is a plain relative file name. If the window passed it to Qt
    // unchanged, Qt would look for a resource and the file would seem to be missing.
    openWindowWith({QStringLiteral(":abc")});
    EXPECT_EQ(field()->text(), QStringLiteral(":abc"));
    EXPECT_TRUE(details()->toPlainText().contains(QStringLiteral("File size:")));
    window->findChild<CSelectAlgFrame*>()->selectAlgorithm({1, 11});
    start();
    QTRY_COMPARE_WITH_TIMEOUT(hexField(), expected, waitMs);
    EXPECT_EQ(caption(), QStringLiteral("Calculated hash for the file (SHA-256)"));
    window.reset();

    // The resource exists for Qt but not in the file system, so it is treated like any missing
    // name: the field stays empty for a bare argument, and the -ifile form below reports it as not
    // found.
    openWindowWith({resource});
    EXPECT_TRUE(field()->text().isEmpty());
    window.reset();

    openWindowWith({QStringLiteral("-ifile"), resource, QStringLiteral("-start")});
    EXPECT_EQ(details()->toPlainText(), QStringLiteral("File not found"));
    EXPECT_EQ(message(), QStringLiteral("File to calculate hash is not found."));
    EXPECT_TRUE(hexField().isEmpty());

    // A known value in the field, so that a refused drop can be recognised by its still being
    // there.
    setInput(QStringLiteral(":abc"));
    QMimeData drop;
    // The URL becomes "file::/brevinor/main.ico", whose path is the resource name itself. Taking
    // the drop on the strength of Qt finding that path would put the resource in the field.
    drop.setUrls({QUrl(QStringLiteral("file:") + resource)});
    dragAndDrop(child<QWidget>("frameInputFile"), drop);
    EXPECT_EQ(field()->text(), QStringLiteral(":abc"));
    QMimeData localhost;
    // A file URL may name the host localhost, which means this machine. The field must then show
    // the plain local path, without the host in front of it.
    localhost.setUrls({QUrl(QStringLiteral("file://localhost") + QUrl::fromLocalFile(colon).path())});
    dragAndDrop(child<QWidget>("lineEditInput"), localhost);
    EXPECT_EQ(field()->text(), colon);
    EXPECT_TRUE(details()->toPlainText().contains(QStringLiteral("File size:")));
}

// A name may begin or end with blanks, tabs, line feeds or U+00A0. Beside its
// trimmed twin, every road (the command line in both forms, the field, a
// drop) hashes the file named, as sha256sum reads it, and the field, the
// details and the caption show that name. A name that exists only trimmed
// (pasted with a stray line feed) is taken trimmed.
TEST_F(MainWindowActionsTest, BlankNamesBesideTheirTrimmedTwinHashTheFileNamed)
{
    brevinor::test::ScopedCurrentDir current;
    ASSERT_TRUE(current.enter(QFile::encodeName(dir.path()).toStdString()));
    writeFile(QStringLiteral("x"), QByteArray("WRONG\n"));
    writeFile(QStringLiteral("y"), QByteArray("only trimmed\n"));
    const QString nbsp(QChar(0x00A0));
    // `given` is what the user passes and `used` the file that must be hashed. They differ only in
    // the last row, where no file called "y" plus a line feed exists and the trimmed name is the
    // fallback.
    const struct {
        QString given;
        QString used;
    } names[] = {
        {QStringLiteral("x "), QStringLiteral("x ")},
        {QStringLiteral(" x"), QStringLiteral(" x")},
        {QStringLiteral("x\t"), QStringLiteral("x\t")},
        {QStringLiteral("x\n"), QStringLiteral("x\n")},
        {QStringLiteral("x") + nbsp, QStringLiteral("x") + nbsp},
        {QStringLiteral("y\n"), QStringLiteral("y")},
    };
    // The five variants of "x" get sizes from 7 to 11 bytes, while "x" itself has the 6 bytes of
    // "WRONG\n". The size in the details box therefore tells by itself which file was read.
    int sizeOfX = 7;
    for (const auto& name : names) {
        // "y" already exists and must keep its content. Its variant with the line feed must not be
        // made, or there would be nothing to fall back from.
        if (name.used != QStringLiteral("y"))
            writeFile(name.used, QByteArray(sizeOfX++, 'R')); // a size of its own, unlike the twin's 6
    }
    enum class Road { SwitchAndStart, SingleArgument, Field, Drop };
    // Every road is tried with every name, each time in a new window, so 4 roads and 6 names give
    // 24 calculations.
    for (const Road road : {Road::SwitchAndStart, Road::SingleArgument, Road::Field, Road::Drop}) {
        for (const auto& name : names) {
            SCOPED_TRACE(QStringLiteral("road %1, name \"%2\"").arg(int(road)).arg(name.given).toStdString());
            const QString expected = toolDigest("sha256sum", dir.filePath(name.used));
            ASSERT_EQ(expected.size(), 64);
            // The command line names it as a shell passes it, from the current folder.
            QString shown = dir.filePath(name.used);
            // The two command line roads pass the name relative to the current folder and expect
            // it back like that; the field and the drop use the full path. Only the first road
            // starts by itself, the other three call start().
            switch (road) {
            case Road::SwitchAndStart:
                openWindowWith({QStringLiteral("-ifile"), name.given, QStringLiteral("-start")});
                shown = name.used;
                break;
            case Road::SingleArgument:
                openWindowWith({name.given});
                shown = name.used;
                start();
                break;
            case Road::Field:
                openWindow();
                setInput(dir.filePath(name.given));
                start();
                break;
            case Road::Drop: {
                openWindow();
                QMimeData drop;
                // Percent-encoding carries the blanks through the URL untouched: "x" with a line
                // feed becomes "x%0A", and U+00A0 becomes "%C2%A0". The slash is excluded from the
                // encoding so that the folders of the path stay separate.
                const QByteArray encoded = QUrl::toPercentEncoding(dir.filePath(name.given), "/");
                drop.setUrls({QUrl(QStringLiteral("file://") + QString::fromLatin1(encoded))});
                dragAndDrop(child<QWidget>("frameInputFile"), drop);
                start();
                break;
            }
            }
            QTRY_COMPARE_WITH_TIMEOUT(hexField(), expected, waitMs);
            EXPECT_EQ(field()->text(), shown);
            const qint64 size = QFileInfo(dir.filePath(name.used)).size();
            // The line feed after the "B" is part of the check: the size has to be a plain byte
            // count with nothing after it on its line.
            EXPECT_TRUE(details()->toPlainText().startsWith(QStringLiteral("File size: %1B\n").arg(size)))
                << details()->toPlainText().toStdString();
            EXPECT_EQ(caption(), QStringLiteral("Calculated hash for the file (SHA-256)"));
            window.reset();
        }
    }
}

TEST_F(MainWindowActionsTest, FileKeysOpenTheFileDialogAndAltF5DoesNothing)
{
    openWindow();
    // Key shortcuts act on a window that is on screen, so the keys are sent only after it has been
    // exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const struct {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {"Ctrl+O", Qt::Key_O, Qt::ControlModifier},
        {"Ctrl+N", Qt::Key_N, Qt::ControlModifier},
        {"Ctrl+Shift+O", Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier},
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(key.what);
        QString opened;
        // Set up before the key is pressed, because a modal dialog keeps keyClick() from returning
        // until it is closed. If no dialog opens, `opened` stays empty and the comparison below
        // fails.
        answerNextModal([&opened](QDialog* dialog) {
            opened = QString::fromLatin1(dialog->metaObject()->className());
            dialog->reject();
        });
        QTest::keyClick(window.get(), key.key, key.modifiers);
        EXPECT_EQ(opened, QStringLiteral("QFileDialog"));
        EXPECT_TRUE(field()->text().isEmpty()) << "a canceled dialog changes nothing";
    }

    // With a file in the field, an Alt+F5 wrongly taken for F5 would start a calculation, which
    // the checks below would notice. With an empty field it would open the file dialog instead.
    setInput(writeFile(QStringLiteral("alt.bin"), QByteArray("alt")));
    QTest::keyClick(window.get(), Qt::Key_F5, Qt::AltModifier);
    EXPECT_TRUE(action("actionHash_Calculate")->isEnabled());
    EXPECT_TRUE(message().isEmpty());
    EXPECT_TRUE(hexField().isEmpty());
}

TEST_F(MainWindowActionsTest, FileDialogChoiceFillsTheFieldAndClearsOldResults)
{
    const QString file = writeFile(QStringLiteral("chosen.bin"), QByteArray("chosen"));
    openWindow();
    child<QPlainTextEdit>("plainTextEditHashHex")->setPlainText(QStringLiteral("old"));
    answerNextModal([&file](QDialog* dialog) {
        qobject_cast<QFileDialog*>(dialog)->selectFile(file);
        dialog->accept();
    });
    action("actionFile_AddFile")->trigger();
    EXPECT_EQ(field()->text(), file);
    EXPECT_TRUE(hexField().isEmpty());
    // Black is the colour for a path that exists; a missing one is shown in red.
    EXPECT_EQ(detailsColor(), colorBlack);
}

TEST_F(MainWindowActionsTest, F5WhileRunningSaysSoAndF8Stops)
{
    openWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    selectComboAlgId(algorithms(), {300, 110});
    // 64 GiB, meant to keep the calculation busy until F8 is pressed; as a sparse file it takes
    // hardly any disk space. The cast comes before the shift because 64 << 30 does not fit in an
    // int.
    setInput(sparseFile(QStringLiteral("big.bin"), qint64(64) << 30));
    QTest::keyClick(window.get(), Qt::Key_F5);
    // Waits for a real progress text, so the second F5 is sure to meet a calculation that is under
    // way.
    QTRY_VERIFY_WITH_TIMEOUT(message().contains(QStringLiteral("Remaining time: ")), waitMs);
    ASSERT_FALSE(action("actionHash_Calculate")->isEnabled());

    // The disabled action leaves F5 to the window, which asks the start slot.
    QTest::keyClick(window.get(), Qt::Key_F5);
    // Compared at once and not waited for, since the message line also shows the progress and a
    // later text could replace this answer.
    EXPECT_EQ(message(), QStringLiteral("Hash calculation already running."));

    QTest::keyClick(window.get(), Qt::Key_F8);
    QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("Hash calculation was canceled"), waitMs);
    EXPECT_TRUE(action("actionHash_Calculate")->isEnabled());

    // Once the stopped calculation has ended, the tool-bar switch works again.
    auto* toolBar = child<QToolBar>("toolBar");
    ASSERT_TRUE(toolBar->isVisible());
    action("actionTools_showHideToolbar")->trigger();
    EXPECT_FALSE(toolBar->isVisible());
    EXPECT_FALSE(action("actionTools_showHideToolbar")->isChecked());
}

TEST_F(MainWindowActionsTest, ToolBarSwitchHidesAndShowsWithItsCheckMarkAlsoAfterAnIdleStop)
{
    openWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* toolBar = child<QToolBar>("toolBar");
    QAction* toggle = action("actionTools_showHideToolbar");
    // Both passes use the same window. The first ends with the tool bar shown again, which is the
    // state the second one expects. F8 with nothing to stop must not leave the switch without
    // effect.
    for (bool idleStop : {false, true}) {
        SCOPED_TRACE(idleStop ? "after F8 with nothing running" : "fresh window");
        if (idleStop)
            QTest::keyClick(window.get(), Qt::Key_F8);
        ASSERT_TRUE(toolBar->isVisible());
        toggle->trigger();
        EXPECT_FALSE(toolBar->isVisible());
        EXPECT_FALSE(toggle->isChecked());
        toggle->trigger();
        EXPECT_TRUE(toolBar->isVisible());
        EXPECT_TRUE(toggle->isChecked());
    }
}

// The running file's digest must never appear under another name: while a
// calculation runs, a drop or Ctrl+O leaves the field alone.
TEST_F(MainWindowActionsTest, DropsAndCtrlODuringARunChangeNothing)
{
    const QString running = writeFile(QStringLiteral("running.bin"), QByteArray("the running file"));
    const QString dropped = writeFile(QStringLiteral("dropped.bin"), QByteArray("another file"));
    // With this value the clipboard receives the bare digest when the run ends, which is checked
    // after the release. It is stored before the window is opened.
    store({{quarvel::settings::keyWhatCopyToClipboard, 2}});
    openWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Keeps the worker from finishing while the loop below makes its checks, so it has to be in
    // place before start(). Without it the few bytes would be hashed before the first drop.
    WorkerHold hold(*window);
    setInput(running);
    start();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(dropped)});
    // Right after the launch, and once the window shows the run.
    for (bool shown : {false, true}) {
        // The first pass follows start() without waiting, so the window must refuse changes from
        // the launch on and not only once it shows progress. The second pass waits for the
        // progress text.
        SCOPED_TRACE(shown ? "while the run is shown" : "right after the launch");
        if (shown)
            QTRY_VERIFY_WITH_TIMEOUT(message().contains(QStringLiteral("0.000% processed")), waitMs);
        // Still answered as a copy: a source told of a move would remove the file.
        for (const char* target : {"frameInputFile", "lineEditInput"}) {
            const DragAnswers answers =
                dragAndDropAnswers(child<QWidget>(target), files, Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier);
            EXPECT_EQ(answers.drag.action, Qt::CopyAction) << target;
            EXPECT_EQ(answers.drop.action, Qt::CopyAction) << target;
        }
        EXPECT_EQ(field()->text(), running);
        // The watch outlives this check: once disarmed it leaves later dialogs alone.
        auto opened = std::make_shared<bool>(false);
        // Both flags are shared pointers captured by value, because the callback may run after
        // this pass of the loop has ended, when references to its locals would dangle.
        auto armed = std::make_shared<bool>(true);
        answerNextModal([opened, armed](QDialog* dialog) {
            if (!*armed)
                return;
            *opened = true;
            dialog->reject();
        });
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
        *armed = false;
        EXPECT_FALSE(*opened);
        EXPECT_EQ(field()->text(), running);
    }

    // Only now can the run finish. The digest that appears must be that of the running file, and
    // the field must still name that file.
    hold.release();
    const QString digest = toolDigest("sha256sum", running);
    QTRY_COMPARE_WITH_TIMEOUT(hexField(), digest, waitMs);
    EXPECT_EQ(field()->text(), running);
    EXPECT_EQ(QApplication::clipboard()->text(), digest);

    // After the run a drop is taken again.
    dragAndDrop(child<QWidget>("frameInputFile"), files);
    // A drop that is taken replaces the file and clears the digest, so the old result is not shown
    // under the new name.
    EXPECT_EQ(field()->text(), dropped);
    EXPECT_TRUE(hexField().isEmpty());
}

TEST_F(MainWindowActionsTest, DropsOnBothTargets)
{
    const QString first = writeFile(QStringLiteral("first.bin"), QByteArray("1"));
    const QString second = writeFile(QStringLiteral("second.bin"), QByteArray("22"));
    const QString before = writeFile(QStringLiteral("before.bin"), QByteArray("333"));
    openWindow();
    for (const char* target : {"frameInputFile", "lineEditInput"}) {
        SCOPED_TRACE(target);
        QWidget* widget = child<QWidget>(target);
        ASSERT_NE(widget, nullptr);

        QMimeData files;
        // Only the first of several dropped files is taken. The command line is stricter and
        // refuses to start when more than one file is given.
        files.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)});
        // A source that proposes a move is told of a copy: it keeps its file.
        const DragAnswers answers =
            dragAndDropAnswers(widget, files, Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier);
        EXPECT_TRUE(answers.drop.accepted);
        EXPECT_EQ(answers.drop.action, Qt::CopyAction);
        EXPECT_EQ(field()->text(), first);
        EXPECT_TRUE(details()->toPlainText().contains(QStringLiteral("File size:")));

        QMimeData folder;
        // A folder is accepted as input. Its details list the permissions but no size.
        folder.setUrls({QUrl::fromLocalFile(dir.path())});
        dragAndDrop(widget, folder);
        EXPECT_EQ(field()->text(), QDir(dir.path()).absolutePath());
        EXPECT_FALSE(details()->toPlainText().contains(QStringLiteral("File size:")));
        EXPECT_TRUE(details()->toPlainText().contains(QStringLiteral("File permissions:")));

        setInput(before);
        // Put in after the input, as a marker. A drop that was taken would clear it, as the drop
        // after the run does in the test above, so the unchanged text shows that the web address
        // and the plain text had no effect.
        child<QPlainTextEdit>("plainTextEditHashHex")->setPlainText(QStringLiteral("kept"));
        QMimeData web;
        web.setUrls({QUrl(QStringLiteral("https://www.example.org/x.bin"))});
        dragAndDrop(widget, web);
        EXPECT_EQ(field()->text(), before);
        EXPECT_EQ(hexField(), QStringLiteral("kept"));

        QMimeData text;
        text.setText(second);
        // The text is the path of an existing file, yet the drop is refused: what counts is a file
        // URL, not text that looks like a path.
        EXPECT_FALSE(dragAndDrop(widget, text));
        EXPECT_EQ(field()->text(), before);
        EXPECT_EQ(hexField(), QStringLiteral("kept"));
    }
}

// The details box follows every change of the field, so the very first letter already gives an
// answer. The current folder is the test's own, where none of the beginnings "n", "no", "no-" and
// so on exists as a file.
TEST_F(MainWindowActionsTest, DetailsBoxRedForAMissingPathFromTheFirstCharacter)
{
    brevinor::test::ScopedCurrentDir current;
    ASSERT_TRUE(current.enter(QFile::encodeName(dir.path()).toStdString()));
    openWindow();
    const QString typed = QStringLiteral("no-such-file");
    for (int i = 0; i < typed.size(); ++i) {
        QTest::keyClick(field(), typed[i].toLatin1());
        EXPECT_EQ(details()->toPlainText(), QStringLiteral("File not found")) << i;
        EXPECT_EQ(detailsColor(), colorRed) << i;
    }
    setInput(writeFile(QStringLiteral("there.bin"), QByteArray(2048, 'x')));
    EXPECT_EQ(detailsColor(), colorBlack);
    // Units are multiples of 1024, so 2048 bytes are shown as 2 KB and a rest of 0 bytes.
    EXPECT_TRUE(details()->toPlainText().startsWith(QStringLiteral("File size: 2KB 0B")));
    // A field with nothing but blanks counts as empty, so the box is cleared and does not say
    // "File not found".
    setInput(QStringLiteral("   "));
    EXPECT_TRUE(details()->toPlainText().isEmpty());
}

TEST_F(MainWindowActionsTest, DetailsOfAFileFitTheBoxOfTheSmallestWindow)
{
    openWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    setInput(writeFile(QStringLiteral("shown.bin"), QByteArray(100, 'x')));
    // Up to six lines (size, owner, three times, permissions): the box shows
    // no scroll bar, so every line must fit in it however small the window is made.
    ASSERT_TRUE(details()->toPlainText().contains(QStringLiteral("File permissions:")));
    // Qt does not make a window lower than its minimum size, so asking for height 0 gives the
    // smallest one the layout allows. The layout may settle later, hence the wait below.
    window->resize(window->width(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(details()->document()->size().height() <= details()->viewport()->height(), waitMs);
    // ... and the box itself is not cut off by the file area around it.
    auto* area = child<QWidget>("frameInputFile");
    // The bottom edge of the box, converted to the coordinates of the surrounding area, must not
    // lie below that area's own bottom edge.
    EXPECT_LE(details()->mapTo(area, QPoint(0, details()->height())).y(), area->height());
}

TEST_F(MainWindowActionsTest, HelpLinksAndTheInputFolderOpenTheirUrls)
{
    UrlCapture capture;
    openWindow();
    action("actionHelp_HomePage")->trigger();
    action("actionHelp_Donate")->trigger();
    action("actionHelp_SupportEmail")->trigger();
    // An assertion and not an expectation, because the list is indexed right after it.
    ASSERT_EQ(capture.urls.size(), 3);
    EXPECT_EQ(capture.urls[0], QUrl(thisapp::productHomePageUrl()));
    EXPECT_EQ(capture.urls[1], QUrl(thisapp::productDonateUrl()));
    // The subject is the window title: name and version.
    EXPECT_EQ(capture.urls[2].scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(capture.urls[2].path(), thisapp::productSupportEmail());
    EXPECT_EQ(QUrlQuery(capture.urls[2]).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Brevinor v1.2.3.135"));

    // A folder name with "#" and "?" stays whole; blanks around the path do not count.
    const QString odd = dir.filePath(QStringLiteral("a #b ?c"));
    ASSERT_TRUE(QDir().mkpath(odd));
    // Only the folder exists, not file.bin, and the folder is opened all the same. Put into a URL
    // without escaping, everything from the "#" on would be cut off as a fragment, which the
    // comparison of the local path would show.
    setInput(QStringLiteral("  ") + odd + QStringLiteral("/file.bin "));
    action("actionFile_InputDir")->trigger();
    ASSERT_EQ(capture.urls.size(), 4);
    EXPECT_EQ(capture.urls[3].toLocalFile(), odd);

    // The action and Ctrl+F9 are tried with a missing folder, the button with an empty field. The
    // count must stay at the 4 URLs captured so far.
    setInput(dir.filePath(QStringLiteral("missing/file.bin")));
    action("actionFile_InputDir")->trigger();
    QTest::keyClick(window.get(), Qt::Key_F9, Qt::ControlModifier);
    setInput(QString());
    child<QPushButton>("buttonGotoInputDir")->click();
    EXPECT_EQ(capture.urls.size(), 4) << "a missing folder or an empty field opens nothing";
}

TEST_F(MainWindowActionsTest, DialogActionsOpenTheirDialogs)
{
    openWindow();
    const struct {
        const char* action;
        const char* dialog;
    } rows[] = {
        {"actionHelp_About", "CAboutDialog"},
        {"actionTools_KeyboardShortcuts", "CkeyboardShortcutInfoDialog"},
        {"actionHash_selectAlgorithm", "CSelectAlgorithmDialog"},
    };
    for (const auto& row : rows) {
        QString opened;
        QWidget* parent = nullptr;
        // Capturing by reference is fine here: the dialog is modal, so trigger() returns only
        // after the callback has run and the dialog is closed.
        answerNextModal([&](QDialog* dialog) {
            opened = QString::fromLatin1(dialog->metaObject()->className());
            parent = dialog->parentWidget();
            dialog->reject();
        });
        action(row.action)->trigger();
        EXPECT_EQ(opened, QLatin1String(row.dialog));
        // The main window has to be the parent, so that the dialog belongs to it and stays in
        // front of it.
        EXPECT_EQ(parent, window.get()) << row.dialog;
    }
}

TEST_F(MainWindowActionsTest, AlgorithmDialogOffersTheStoredDefaultAndStoresTheChoice)
{
    store({{quarvel::settings::keyDefaultCryptoLibrary, 300}, {quarvel::settings::keyDefaultCryptoHashAlgorithm, 105}});
    openWindow();
    // Another algorithm than the stored default is selected first. Otherwise the test could not
    // tell whether the dialog offers the stored default or the current selection.
    window->findChild<CSelectAlgFrame*>()->selectAlgorithm({1, 1});
    SHashAlgId offered;
    answerNextModal([&offered](QDialog* dialog) {
        auto* list = dialog->findChild<QListWidget*>();
        offered = currentListAlgId(list);
        selectListAlgId(list, {1, 13});
        // With the box ticked, OK also stores the choice as the new default, which the two
        // settings read below confirm.
        dialog->findChild<QCheckBox*>()->setChecked(true);
        dialog->findChild<QPushButton*>(QStringLiteral("buttonOk"))->click();
    });
    action("actionHash_selectAlgorithm")->trigger();
    EXPECT_EQ(offered, (SHashAlgId{300, 105}));
    EXPECT_EQ(selected(), (SHashAlgId{1, 13}));
    EXPECT_EQ(stored(quarvel::settings::keyDefaultCryptoLibrary).toInt(), 1);
    EXPECT_EQ(stored(quarvel::settings::keyDefaultCryptoHashAlgorithm).toInt(), 13);

    // Canceled: nothing changes.
    answerNextModal([](QDialog* dialog) { dialog->reject(); });
    action("actionHash_selectAlgorithm")->trigger();
    EXPECT_EQ(selected(), (SHashAlgId{1, 13}));
}

TEST_F(MainWindowActionsTest, ExitClosesTheWindow)
{
    openWindow();
    ASSERT_TRUE(window->isVisible());
    action("actionFile_Exit")->trigger();
    // Closing only hides the window; the object still belongs to the fixture, so it can be asked
    // for its state here.
    EXPECT_FALSE(window->isVisible());
}
