// Keys, drops and the input folder as the main window reads them.
#include "app/main_window/input_rules.h"
#include "support/lossless_file_names_scope.h"
#include "support/deep_current_folder.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <climits>
#include <cstddef>
#include <string>

using brevinor::test::ScopedCurrentDir;
using thisapp::EWindowKeyAction;

// Table test: the first seven rows give an action, and the last six differ from them by a modifier
// or a key and must give None. Shift is tolerated with Ctrl+O and F5, while Alt turns off both F5
// and Ctrl+O. Ctrl+F5 and a bare F9 do nothing either, so the modifier decides as much as the key
// does.
TEST(WindowKeys, CtrlChoosesAndOpensPlainFunctionKeysStartAndStop)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    const struct {
        Qt::KeyboardModifiers modifiers;
        int key;
        EWindowKeyAction expected;
    } rows[] = {
        {ctrl, Qt::Key_O, EWindowKeyAction::SetInputFile},
        {ctrl, Qt::Key_N, EWindowKeyAction::SetInputFile},
        {ctrlShift, Qt::Key_O, EWindowKeyAction::SetInputFile},
        {ctrl, Qt::Key_F9, EWindowKeyAction::OpenInputDir},
        {none, Qt::Key_F5, EWindowKeyAction::StartCalculation},
        {Qt::ShiftModifier, Qt::Key_F5, EWindowKeyAction::StartCalculation},
        {none, Qt::Key_F8, EWindowKeyAction::StopCalculation},
        {Qt::AltModifier, Qt::Key_F5, EWindowKeyAction::None},
        {ctrl, Qt::Key_F5, EWindowKeyAction::None},
        {ctrlAlt, Qt::Key_O, EWindowKeyAction::None},
        {none, Qt::Key_O, EWindowKeyAction::None},
        {none, Qt::Key_F9, EWindowKeyAction::None},
        {ctrl, Qt::Key_P, EWindowKeyAction::None},
    };
    // The rows carry no name, so a failure prints the modifiers and the key as numbers: Ctrl+O
    // shows up as "67108864 79".
    for (const auto& row : rows)
        EXPECT_EQ(thisapp::windowKeyAction(row.modifiers, row.key), row.expected)
            << int(row.modifiers) << " " << row.key;
}

// The first URL alone decides: a web link ahead of a file gives an empty path, with no search
// further down the list. Sources 1 and 100 are accepted, and source 2 is refused even with a good
// file URL.
TEST(DroppedInput, FirstLocalFileOfAKnownSource)
{
    // Only the folder itself exists on disk. Neither first.bin nor second.bin is ever created, so
    // an expected path here rests on the URL alone and not on a file being there.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString first = folder.filePath(QStringLiteral("first.bin"));
    const QString second = folder.filePath(QStringLiteral("second.bin"));
    const QUrl firstUrl = QUrl::fromLocalFile(first);
    const QUrl secondUrl = QUrl::fromLocalFile(second);
    const QUrl folderUrl = QUrl::fromLocalFile(folder.path());
    const QUrl web(QStringLiteral("https://www.example.org/file.bin"));
    const struct {
        const char* what;
        std::uint32_t source;
        QList<QUrl> urls;
        QString expected;
    } rows[] = {
        {"two files from the file area", 1, {firstUrl, secondUrl}, first},
        {"one file on the field", 100, {secondUrl}, second},
        {"a folder", 1, {folderUrl}, QDir(folder.path()).absolutePath()},
        {"a web link", 100, {web}, QString()},
        {"a web link before a file", 1, {web, firstUrl}, QString()},
        {"another source", 2, {firstUrl}, QString()},
        {"nothing", 1, {}, QString()},
        {"a missing file is still a path", 1, {QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone")))},
         folder.filePath(QStringLiteral("gone"))},
    };
    // A null QString equals an empty one under ==, so these rows do not tell the two apart; either
    // counts as "no path".
    for (const auto& row : rows)
        EXPECT_EQ(thisapp::droppedInputPath(row.source, row.urls), row.expected) << row.what;
}

// The accepted rows are file URLs with an absolute path and either no host or localhost in
// whatever case. The scheme's case does not matter either, but "files" is another scheme. Percent
// escapes are decoded once on the way: "%20" becomes a blank and "%C3%A4" the single letter
// U+00E4.
TEST(DroppedInput, OnlyAbsolutePathsOnThisMachine)
{
    const struct {
        const char* url;
        QString expected;
    } rows[] = {
        {"file:///tmp/a%20b", QStringLiteral("/tmp/a b")},
        {"file:/tmp/x", QStringLiteral("/tmp/x")},
        {"file://localhost/tmp/x", QStringLiteral("/tmp/x")},
        {"file://LocalHost/tmp/x", QStringLiteral("/tmp/x")},
        {"file:///:abc", QStringLiteral("/:abc")},
        {"file:///tmp/%C3%A4", QStringLiteral("/tmp/\u00E4")},
        // A compiled-in resource to Qt, and relative paths.
        {"file::/brevinor/main.ico", QString()},
        {"file::abc", QString()},
        {"file:tmp/x", QString()},
        {"file:", QString()},
        // Another machine, or an address that is more than a host.
        {"file://server/tmp/x", QString()},
        {"file://127.0.0.1/tmp/x", QString()},
        {"file://localhost.example.org/tmp/x", QString()},
        {"file://user@localhost/tmp/x", QString()},
        {"file://localhost:21/tmp/x", QString()},
        // A NUL would cut the path short at the file layer.
        {"file:///tmp/x%00y", QString()},
        {"file:///tmp/x%00", QString()},
        {"FILE:///tmp/x", QStringLiteral("/tmp/x")},
        {"files:///tmp/x", QString()},
    };
    for (const auto& row : rows) {
        // The row texts are plain ASCII, so fromLatin1 changes nothing in them; characters beyond
        // ASCII come in only through percent escapes.
        const QUrl url(QString::fromLatin1(row.url));
        EXPECT_EQ(thisapp::localFilePath(url), row.expected) << row.url;
        // The same URL also goes through the drop route, alone in its list, so that a drop cannot
        // accept a form that localFilePath() refuses.
        EXPECT_EQ(thisapp::droppedInputPath(thisapp::dropSourceFileArea, {url}), row.expected) << row.url;
    }
}

// File names on Linux are bytes and need not be UTF-8. The rows hold a lone 0xFF, a lead byte
// without its continuation, and an encoded surrogate followed by a truncated sequence; each must
// come back from QString byte for byte.
TEST(DroppedInput, NamesThatAreNotUtf8KeepTheirBytes)
{
    const brevinor::test::LosslessFileNamesScope scope;
    // The comparison below goes through QFile::encodeName, so it means something only while the
    // lossless conversion is in place; stop here if it is not.
    ASSERT_TRUE(scope.installed());
    // The first expected literal is split after \xFF because a hex escape takes in every hex digit
    // that follows, and "b" is one.
    const struct {
        const char* url;
        QByteArray bytes;
    } rows[] = {
        {"file:///tmp/a%FFb", QByteArray("/tmp/a\xFF" "b")},
        {"file:///tmp/%C3(", QByteArray("/tmp/\xC3(")},
        {"file://localhost/tmp/%ED%A0%80%E2%82", QByteArray("/tmp/\xED\xA0\x80\xE2\x82")},
    };
    for (const auto& row : rows)
        EXPECT_EQ(QFile::encodeName(thisapp::localFilePath(QUrl(QString::fromLatin1(row.url)))), row.bytes)
            << row.url;
}

// A relative path gets "./" in front, so that Qt cannot take a leading ":" for a resource: ":abc"
// becomes "./:abc". Empty and absolute paths pass unchanged, and ".." is kept rather than
// resolved. The last row checks that the form is the same when the current folder is the root, not
// "/:abc".
TEST(InputPaths, FileSystemFormStaysRelativeAndIsNeverAResource)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ScopedCurrentDir current;
    const QString here = QDir(folder.path()).canonicalPath();
    const struct {
        const char* what;
        QString current;
        QString path;
        QString expected;
    } rows[] = {
        {"empty", here, QString(), QString()},
        {"absolute", here, QStringLiteral("/etc/hosts"), QStringLiteral("/etc/hosts")},
        {"relative", here, QStringLiteral("a/b.txt"), QStringLiteral("./a/b.txt")},
        {"colon name", here, QStringLiteral(":abc"), QStringLiteral("./:abc")},
        {"resource form", here, QStringLiteral(":/brevinor/main.ico"), QStringLiteral("./:/brevinor/main.ico")},
        {"dot names stay", here, QStringLiteral("../x"), QStringLiteral("./../x")},
        {"from the root", QStringLiteral("/"), QStringLiteral(":abc"), QStringLiteral("./:abc")},
    };
    for (const auto& row : rows) {
        // The current folder belongs to the whole process, so each row sets its own, and a failure
        // to enter it ends the test before a path is checked from the wrong place.
        ASSERT_TRUE(current.enter(QFile::encodeName(row.current).toStdString())) << row.what;
        EXPECT_EQ(thisapp::fileSystemPath(row.path), row.expected) << row.what;
    }
}

// The current folder may lie deeper than the longest path the system takes
// whole (21 folders of 200-byte names): a relative name is still asked about
// from it, and the URL of its folder names the full path.
TEST(InputPaths, RelativeNamesHoldInACurrentFolderDeeperThanTheLongestPath)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string base = QFile::encodeName(QDir(folder.path()).canonicalPath()).toStdString();
    // Each level adds 200 bytes and a slash, so 21 levels add 21 * 201 = 4221 bytes to the base,
    // more than Linux's PATH_MAX of 4096.
    const testsupport::DeepCurrentFolder deep(base, 21, 200);
    ASSERT_TRUE(deep.entered());
    ASSERT_GT(deep.path().size(), std::size_t{PATH_MAX});
    // The file has to be made by its relative name, since the system would refuse the full path as
    // too long. Its trailing blank also shows that the name is found as it stands and not trimmed.
    QFile file(QStringLiteral("./x "));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EXPECT_EQ(thisapp::usedInputPath(QStringLiteral("x ")), QStringLiteral("x "));
    const QUrl url = thisapp::inputFolderUrl(QStringLiteral("x "));
    EXPECT_TRUE(url.isLocalFile());
    // Compared as bytes with the path that the helper built; no system call could take this path
    // whole.
    EXPECT_EQ(QFile::encodeName(url.toLocalFile()).toStdString(), deep.path());
    EXPECT_TRUE(thisapp::inputFolderUrl(QStringLiteral("nowhere/x")).isEmpty());
}

// A Linux name may begin or end with blanks, tabs, line feeds or U+00A0: a
// text that names an existing item is taken as it stands, even beside a
// trimmed twin; only a text that names nothing is trimmed.
TEST(InputPaths, AnExistingNameIsTakenAsGivenAndOnlyOtherwiseTrimmed)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ScopedCurrentDir current;
    // The names below are relative, so the files, the folder and the link all land in the
    // temporary folder.
    ASSERT_TRUE(current.enter(QFile::encodeName(folder.path()).toStdString()));
    const QString nbsp(QChar(0x00A0));
    // "x" exists beside each of its variants with blanks, so trimming too early would silently
    // pick the wrong file. "y" has no such variants, which makes "y\n" a text that names nothing
    // and may be trimmed.
    for (const QString& name : {QStringLiteral("x"), QStringLiteral("x "), QStringLiteral(" x"), QStringLiteral("x\t"),
                                QStringLiteral("x\n"), QStringLiteral("x") + nbsp, QStringLiteral("y")}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    }
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("d ")));
    // A link to a missing target still counts as an existing item. A check that follows the link
    // would find nothing and trim "z " to "z".
    ASSERT_TRUE(QFile::link(QStringLiteral("nowhere"), QStringLiteral("z ")));
    const QString absolute = QDir::current().filePath(QStringLiteral("x "));

    const struct {
        const char* what;
        QString text;
        QString used;
    } rows[] = {
        {"trailing blank beside its twin", QStringLiteral("x "), QStringLiteral("x ")},
        {"leading blank beside its twin", QStringLiteral(" x"), QStringLiteral(" x")},
        {"trailing tab", QStringLiteral("x\t"), QStringLiteral("x\t")},
        {"trailing line feed", QStringLiteral("x\n"), QStringLiteral("x\n")},
        {"trailing U+00A0", QStringLiteral("x") + nbsp, QStringLiteral("x") + nbsp},
        {"absolute, trailing blank", absolute, absolute},
        {"folder with a trailing blank", QStringLiteral("d "), QStringLiteral("d ")},
        {"link that leads nowhere", QStringLiteral("z "), QStringLiteral("z ")},
        {"pasted with a stray line feed", QStringLiteral("y\n"), QStringLiteral("y")},
        {"blanks of every kind around a name", QStringLiteral(" \ty") + nbsp + QStringLiteral("\r\n"),
         QStringLiteral("y")},
        {"neither names anything", QStringLiteral(" missing\n"), QStringLiteral("missing")},
        {"blanks only", QStringLiteral("  \t"), QString()},
        {"empty", QString(), QString()},
    };
    // Trimming does not depend on the result existing: " missing\n" still becomes "missing", and a
    // text of blanks alone becomes empty.
    for (const auto& row : rows)
        EXPECT_EQ(thisapp::usedInputPath(row.text), row.used) << row.what;
}

// Only the folder has to exist: in.txt is never created, and its rows still expect a URL. A path
// whose folder is missing gives none, as does an empty or blank field.
TEST(InputFolder, TrimmedPathsFolderAsAFileUrl)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Characters that would end a URL's path if it were glued together by hand.
    const QString odd = folder.filePath(QStringLiteral("a #b ?c %41"));
    ASSERT_TRUE(QDir().mkpath(odd));
    const QString file = odd + QStringLiteral("/in.txt");
    ScopedCurrentDir current;
    // Makes the bare name "in.txt" resolve to the oddly named folder.
    ASSERT_TRUE(current.enter(QFile::encodeName(odd).toStdString()));

    const struct {
        const char* what;
        QString field;
        QString folder; // empty: no URL
    } rows[] = {
        {"absolute path", file, odd},
        {"blanks around it", QStringLiteral("  ") + file + QStringLiteral("\t"), odd},
        {"relative name", QStringLiteral("in.txt"), odd},
        {"missing file in an existing folder", odd + QStringLiteral("/missing.txt"), odd},
        {"missing folder", folder.filePath(QStringLiteral("nowhere/in.txt")), QString()},
        {"empty", QString(), QString()},
        {"blank", QStringLiteral("   "), QString()},
    };
    for (const auto& row : rows) {
        const QUrl url = thisapp::inputFolderUrl(row.field);
        if (row.folder.isEmpty()) {
            EXPECT_TRUE(url.isEmpty()) << row.what;
            continue;
        }
        EXPECT_TRUE(url.isLocalFile()) << row.what;
        // toLocalFile() decodes the URL, so "%41" in the folder's name must have been encoded as
        // "%2541"; otherwise it would come back as "A".
        EXPECT_EQ(url.toLocalFile(), row.folder) << row.what;
        // Glued together by hand, the URL's path would end before "#", and "b ?c %41" would become
        // its fragment.
        EXPECT_EQ(url.fragment(), QString()) << row.what;
        EXPECT_FALSE(url.hasQuery()) << row.what;
    }
}
