// The shell operations' own logic against a recording shell: what reaches the
// shell, with which flags, and what comes back.
#include "kestrane_library.h"
#include "recording_shell.h"
#include "test_platform.h"

#include "kestrane/shell_operations.h"

#include <gtest/gtest.h>

using namespace quarvel::shell;
using kestrane_test::RecordingShell;
using kestrane_test::absoluteRoot;

TEST(DeleteDirectoryLogic, FlagsPathAndResult)
{
    struct Case {
        bool toRecycleBin;
        bool showUi;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {false, false, 0x614},
        {true, false, 0x654},
        {false, true, 0x10},
        {true, true, 0x50},
    };
    for (const auto& c : cases) {
        RecordingShell shell;
        const std::string narrow = std::string(absoluteRoot) + "/data/some folder/";
        const std::string wide = std::string(absoluteRoot) + "/data/wide";
        EXPECT_EQ(deleteDirectory(shell, narrow.c_str(), c.toRecycleBin, c.showUi), SShellError({1, 0}));
        EXPECT_EQ(deleteDirectory(shell, std::u16string(wide.begin(), wide.end()).c_str(), c.toRecycleBin, c.showUi),
            SShellError({1, 0}));
        ASSERT_EQ(shell.deleted.size(), 2u);
#ifdef _WIN32
        EXPECT_EQ(shell.deleted[0].path, "C:\\data\\some folder\\") << "the shell gets backslashes";
        EXPECT_EQ(shell.deleted[1].path, "C:\\data\\wide");
#else
        EXPECT_EQ(shell.deleted[0].path, "/data/some folder/") << "Linux paths keep their separators";
        EXPECT_EQ(shell.deleted[1].path, "/data/wide");
#endif
        EXPECT_EQ(shell.deleted[0].flags, c.flags);
        EXPECT_EQ(shell.deleted[1].flags, c.flags);
    }
    RecordingShell shell;
    const std::string item = std::string(absoluteRoot) + "/x";
    shell.deleteResult = 0x75; // the user canceled
    EXPECT_EQ(deleteDirectory(shell, item.c_str(), true, true), SShellError({5, 1004}));
    shell.deleteResult = 5;
    EXPECT_EQ(deleteDirectory(shell, item.c_str(), true, true), SShellError({1, 5}));
}

// Roots, paths that are not absolute, "." and ".." parts are refused before
// the shell, which would take them, sees them. Wildcards are the system's
// shell's to judge: a Linux name may hold them.
TEST(DeleteDirectoryLogic, RefusedPathsNeverReachTheShell)
{
    struct Case {
        const char* path;
        SShellError result; // {1, 0}: handed to the shell
    };
    const Case cases[] = {
#ifdef _WIN32
        {"C:\\", {5, 1003}},
        {"c:/", {5, 1003}},
        {"C:\\\\", {5, 1003}},
        {"\\\\server\\share\\", {5, 1003}},
        {"//server/share", {5, 1003}},
        {"\\\\server\\share\\folder", {1, 0}},
        {"C:\\folder\\", {1, 0}},
        {"C:", {5, 1009}},
        {"C:folder", {5, 1009}},
        {"\\folder", {5, 1009}},
        {"\\\\server", {5, 1009}},
        {"\\\\server\\", {5, 1009}},
        {"\\\\?\\C:\\folder", {5, 1009}},
        {"\\\\.\\C:\\folder", {5, 1009}},
        {"\\\\..\\share\\folder", {5, 1009}},
        {"1:\\folder", {5, 1009}},
#else
        {"/", {5, 1003}},
        {"///", {5, 1003}},
        {"/folder\\", {1, 0}}, // a backslash is part of a name here
        {"\\folder", {5, 1009}},
        {"C:/folder", {5, 1009}},
#endif
        {"folder", {5, 1009}},
        {"./folder", {5, 1009}},
        {"../folder", {5, 1009}},
    };
    const char* const rooted[] = {
        // Below an absolute root on either system.
        "/a/../b", "/a/./b", "/a/..", "/a/.", "/a/*", "/a/b?", "/a*b/c", "/?/c",
    };
    const SShellError rootedResults[] = {
        {5, 1009}, {5, 1009}, {5, 1009}, {5, 1009}, {1, 0}, {1, 0}, {1, 0}, {1, 0},
    };
    auto check = [](const std::string& path, SShellError expected) {
        for (bool wideForm : {false, true}) {
            RecordingShell shell;
            const SShellError result = wideForm
                ? deleteDirectory(shell, std::u16string(path.begin(), path.end()).c_str(), false, false)
                : deleteDirectory(shell, path.c_str(), false, false);
            EXPECT_EQ(result, expected) << path << (wideForm ? " (UTF-16)" : "");
            EXPECT_EQ(shell.deleted.size(), expected == SShellError({1, 0}) ? 1u : 0u) << path;
        }
    };
    for (const auto& c : cases)
        check(c.path, c.result);
    for (std::size_t i = 0; i < std::size(rooted); ++i)
        check(std::string(absoluteRoot) + rooted[i], rootedResults[i]);
}

TEST(DeleteDirectoryLogic, EmptyNullAndLongPathsNeverReachTheShell)
{
    RecordingShell shell;
    const std::size_t limit = quarvel::shell::platform::maxShellPathLength();
    const std::string root = std::string(absoluteRoot) + "/";
    const std::string longest = root + std::string(limit - root.size(), 'a');
    const std::string tooLong = longest + "a";
    EXPECT_EQ(deleteDirectory<char>(shell, nullptr, false, false), SShellError({5, 5}));
    EXPECT_EQ(deleteDirectory(shell, "", false, false), SShellError({5, 5}));
    EXPECT_EQ(deleteDirectory(shell, tooLong.c_str(), false, false), SShellError({5, 1013}));
    EXPECT_EQ(deleteDirectory(shell, std::u16string(tooLong.begin(), tooLong.end()).c_str(), false, false),
        SShellError({5, 1013}));
    EXPECT_TRUE(shell.deleted.empty());
    EXPECT_EQ(deleteDirectory(shell, longest.c_str(), false, false), SShellError({1, 0}));
    ASSERT_EQ(shell.deleted.size(), 1u);
    EXPECT_EQ(shell.deleted[0].path.size(), longest.size());
}

TEST(OpenFolderLogic, TrimsAndChecksBeforeOpening)
{
    struct Case {
        const char* path;
        SShellError result;
        const char* opened; // null: nothing opened
    };
    const Case cases[] = {
        {"/home/u/folder", {0, 0}, "/home/u/folder"},
        {"/home/u/folder/ \r\n\t", {0, 0}, "/home/u/folder"},
        {"/home/u/folder//", {0, 0}, "/home/u/folder"},
        {"/home/u/folder\\", {0, 0}, "/home/u/folder"},
        {"/home/u/file.txt", {1, 3}, nullptr},
        {"/home/u/missing", {1, 3}, nullptr},
        {" / \\ ", {1, 3}, nullptr}, // blanks, then separators: nothing is left
#ifdef _WIN32
        {"C:\\", {0, 0}, "C:"}, // the drive root loses its separator
        {"\\", {1, 3}, nullptr},
#else
        {"/", {0, 0}, "/"}, // the root keeps its separator
        {"//\\ \n", {0, 0}, "/"},
#endif
        {"", {5, 5}, nullptr},
        {nullptr, {5, 5}, nullptr},
    };
    for (const auto& c : cases) {
        RecordingShell shell;
        shell.folders = {"/home/u/folder", "/", "C:"};
        shell.files = {"/home/u/file.txt"};
        EXPECT_EQ(openFolder(shell, c.path), c.result) << (c.path ? c.path : "null");
        if (c.opened)
            EXPECT_EQ(shell.opened, std::vector<std::string>{c.opened});
        else
            EXPECT_TRUE(shell.opened.empty());
    }
}

TEST(OpenFolderLogic, AFolderThatDidNotOpenIsAnError)
{
    RecordingShell shell;
    shell.folders = {"/home/u/folder"};
    shell.openResult = 1155; // no program is associated
    EXPECT_EQ(openFolder(shell, u"/home/u/folder"), SShellError({1, 1155}));
}

TEST(OpenFolderAndSelectItemLogic, FolderItemAndResult)
{
    struct Case {
        const char16_t* path;
        std::int32_t showResult;
        SShellError result;
        const char* folder; // null: nothing shown
        const char* item;
    };
    const Case cases[] = {
        {u"/home/u/dir/file.txt", 0, {0, 0}, "/home/u/dir/", "/home/u/dir/file.txt"},
        {u"/home/u/dir", 0, {0, 0}, "/home/u/dir", "/home/u/dir"},
        {u"/home/u/dir", static_cast<std::int32_t>(0x80070002), {1, 2}, "/home/u/dir", "/home/u/dir"},
        {u"/home/u/dir", static_cast<std::int32_t>(0x80004005), {1, 0x4005}, "/home/u/dir", "/home/u/dir"},
        {u"/home/u/dir", 1, {0, 0}, "/home/u/dir", "/home/u/dir"}, // S_FALSE is a success
        {u"/home/u/gone", 0, {5, 5}, nullptr, nullptr},
        {u"/home/u/lonely.txt", 0, {5, 5}, nullptr, nullptr}, // its folder has no item
        {u"", 0, {5, 5}, nullptr, nullptr},
        {nullptr, 0, {5, 5}, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        RecordingShell shell;
        shell.folders = {"/home/u/dir", "/home/u/dir/"};
        shell.files = {"/home/u/dir/file.txt", "/home/u/lonely.txt"};
        shell.showResult = c.showResult;
        EXPECT_EQ(openFolderAndSelectItem(shell, c.path), c.result);
        if (c.folder) {
            ASSERT_EQ(shell.shown.size(), 1u);
            EXPECT_EQ(shell.shown[0].folder, c.folder);
            EXPECT_EQ(shell.shown[0].item, c.item);
        } else {
            EXPECT_TRUE(shell.shown.empty());
        }
        EXPECT_EQ(shell.liveItems, 0) << "every item is freed";
    }
}

TEST(CreateShellLinkLogic, TextsAndResult)
{
    RecordingShell shell;
    if (kestrane_test::narrowTextIsUtf8) { // skipped on Windows: the 8-bit code page is not UTF-8
        EXPECT_EQ(createShellLink(shell, "/usr/bin/tool", "Pr\xc3\xbc" "fen", "/x/Tool.desktop"), SShellError({0, 0}));
        ASSERT_EQ(shell.links.size(), 1u);
        EXPECT_EQ(shell.links[0].description, u"Pr\u00fcfen") << "8-bit text converts from the system code page";
        // Text that does not convert reaches the shell as null, whose answer counts.
        shell.linkResult = static_cast<std::int32_t>(0x80070057);
        EXPECT_EQ(createShellLink(shell, "/usr/bin/\xff", "d", "/x/l.desktop"), SShellError({1, 87}));
        ASSERT_EQ(shell.links.size(), 2u);
        EXPECT_TRUE(shell.links[1].targetNull);
        EXPECT_FALSE(shell.links[1].descriptionNull);
        shell.links.clear();
    } else {
        kestrane_test::noteSkippedRow("8-bit shell-link texts beyond ASCII (the ANSI code page is not UTF-8)");
    }
    shell.linkResult = static_cast<std::int32_t>(0x80070003);
    EXPECT_EQ(createShellLink(shell, u"/t", u"d", u"/missing/l.desktop"), SShellError({1, 3}));
    // A null text of the caller never reaches the shell.
    EXPECT_EQ(createShellLink(shell, static_cast<const char16_t*>(nullptr), u"d", u"/l"), SShellError({5, 5}));
    EXPECT_EQ(createShellLink(shell, "/t", nullptr, "/l"), SShellError({5, 5}));
    EXPECT_EQ(shell.links.size(), 1u);
}
