// kestr_deleteDir on real folders in the test's temporary data folder: for
// good, to the freedesktop Trash, and the paths it must refuse.
#include "test_files.h"
#include "test_platform.h"
#include "kestrane_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

using namespace kestrane_test;
namespace fs = std::filesystem;

#ifdef _WIN32
constexpr bool onWindows = true;
#else
constexpr bool onWindows = false;
#endif

namespace {

// A folder with a file and a nested folder.
std::string makeTree(const std::string& base, const std::string& name)
{
    const std::string root = base + "/" + name;
    fs::create_directories(root + "/nested/deeper");
    writeFile(root + "/file.txt", "content");
    writeFile(root + "/nested/deeper/inner.txt", "inner");
    return root;
}

SShellError deleteDir(const std::string& path, bool toTrash, bool wideForm = false)
{
    SShellError out = untouched();
    if (wideForm) {
        const std::u16string wide(path.begin(), path.end());
        kestrane().deleteDirW(&out, wide.c_str(), toTrash, false);
    } else {
        kestrane().deleteDir(&out, path.c_str(), toTrash, false);
    }
    return out;
}

bool makeFolderLink(const std::string& target, const std::string& link)
{
#ifdef _WIN32
    const std::wstring to = fs::u8path(target).make_preferred().wstring();
    const std::wstring at = fs::u8path(link).make_preferred().wstring();
    if (!CreateSymbolicLinkW(at.c_str(), to.c_str(),
            SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        return false;
    const DWORD attributes = GetFileAttributesW(at.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
#else
    std::error_code error;
    fs::create_directory_symlink(target, link, error);
    return !error;
#endif
}

} // namespace

TEST(DeleteDir, ForGood)
{
    const std::string base = makeTempFolder("delete");
    for (bool wideForm : {false, true}) {
        const std::string tree = makeTree(base, wideForm ? "wide tree" : "narrow tree");
        EXPECT_EQ(deleteDir(tree, false, wideForm), SShellError({1, 0}));
        EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    }
    writeFile(base + "/single.txt", "x");
    EXPECT_EQ(deleteDir(base + "/single.txt", false), SShellError({1, 0})) << "a single file goes as well";
    EXPECT_FALSE(fs::exists(base + "/single.txt"));
    EXPECT_TRUE(fs::exists(base));
}

TEST(DeleteDir, ToTheTrashWithItsInformationFile)
{
    const std::string base = makeTempFolder("trash");
    const std::string tree = makeTree(base, "to be trashed");
    EXPECT_EQ(deleteDir(tree + "/", true), SShellError({1, 0})) << "a closing separator names the folder";
    EXPECT_FALSE(fs::exists(fs::u8path(tree)));
#ifndef _WIN32
    const std::string trashFolder = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash";
    EXPECT_TRUE(fs::exists(trashFolder + "/files/to be trashed/nested/deeper/inner.txt"));
    const std::string info = readFile(trashFolder + "/info/to be trashed.trashinfo");
    EXPECT_NE(info.find("[Trash Info]"), std::string::npos);
    EXPECT_NE(info.find("Path="), std::string::npos);
#endif
}

TEST(DeleteDir, RefusedAndMissingPaths)
{
    const std::string base = makeTempFolder("refuse");
    const std::string kept = makeTree(base, "kept");
    writeFile(kept + "/a", "a");
    writeFile(kept + "/b", "b");
    struct Case {
        std::string path;
        SShellError result;
    };
    std::vector<Case> cases = {
        {base + "/missing", {1, 2}},
        {base + "/missing/deeper", {5, 1009}}, // a missing folder on the way makes the path invalid
        {kept + "/*", {1, 2}}, // no wildcards: there is no file named "*"
        {kept + "/?", {1, 2}},
        {kept + "/a*", {1, 2}},
        {"relative/folder", {5, 1009}},
        {"kept", {5, 1009}},
        {kept + "/../kept", {5, 1009}},
        {kept + "/./a", {5, 1009}},
        {"", {5, 5}},
    };
    if (onWindows) {
        // The drive and share roots count as "/"; a path without a drive (or
        // share) is relative; the system drops closing dots of a name.
        const std::string drive = base.substr(0, 2);
        for (const std::string& root : {drive + "\\", drive + "/", std::string("\\\\server\\share\\")})
            cases.push_back({root, {5, 1003}});
        for (const std::string& path : {drive + base.substr(3), base.substr(2), kept + "/...", kept + "/. /a"})
            cases.push_back({path, {5, 1009}});
    } else {
        cases.push_back({"/", {5, 1003}});
        cases.push_back({"//", {5, 1003}});
    }
    for (bool toTrash : {false, true})
        for (const auto& c : cases)
            EXPECT_EQ(deleteDir(c.path, toTrash), c.result) << c.path << (toTrash ? " to the Trash" : "");
    EXPECT_TRUE(fs::exists(base));
    for (const char* name : {"/a", "/b", "/file.txt", "/nested/deeper/inner.txt"})
        EXPECT_TRUE(fs::exists(kept + name)) << name;
    SShellError out = untouched();
    kestrane().deleteDir(&out, nullptr, 0, 0);
    EXPECT_EQ(out, SShellError({5, 5}));
}

TEST(DeleteDir, LinksAreRemovedNeverFollowed)
{
    std::string outside = makeTree(makeTempFolder("outside"), "precious");
    for (bool toTrash : {false, true}) {
        SCOPED_TRACE(toTrash ? "to the Trash" : "for good");
        std::string base = makeTempFolder("links");
        std::string tree = makeTree(base, "tree");
        bool hostLinks = false;
        if (!makeFolderLink(outside, base + "/link") || !makeFolderLink(outside, base + "/through")
            || !makeFolderLink(outside, tree + "/nested/link")) {
            // Wine answers success to making a symbolic link and makes none;
            // its run script makes them beforehand, as links of the host.
            const char* made = std::getenv("KESTRANE_WINE_LINKS");
            if (!made) {
                noteSkippedRow("links (this system makes no symbolic link for the test)");
                return;
            }
            hostLinks = true;
            outside = "Z:" + std::string(made) + "/outside";
            base = "Z:" + std::string(made) + (toTrash ? "/trash" : "/good");
            tree = base + "/tree";
        }
        // The link itself is the item. The Windows build does not hand a link
        // to the recycle bin (see the shell layer).
        const SShellError linkResult = deleteDir(base + "/link", toTrash);
        if (onWindows && toTrash) {
            EXPECT_EQ(linkResult, SShellError({1, 50}));
        } else if (hostLinks && linkResult == SShellError({1, 145})) {
            noteSkippedRow("removing a link to a folder for good (Wine cannot remove a host link: "
                           "RemoveDirectoryW looks through it and answers 145; link and target stay)");
        } else {
            EXPECT_EQ(linkResult, SShellError({1, 0}));
            EXPECT_FALSE(fs::exists(fs::symlink_status(fs::u8path(base + "/link"))));
        }
        EXPECT_TRUE(fs::exists(fs::u8path(outside + "/nested/deeper/inner.txt")));
        // A link inside a folder that goes. The Windows build refuses the
        // folder whole: the file operation would walk through the link.
        if (onWindows) {
            EXPECT_EQ(deleteDir(tree, toTrash), SShellError({1, 50}));
            EXPECT_TRUE(fs::exists(fs::u8path(tree + "/file.txt")));
        } else {
            EXPECT_EQ(deleteDir(tree, toTrash), SShellError({1, 0}));
            EXPECT_FALSE(fs::exists(fs::symlink_status(fs::u8path(tree))));
        }
        EXPECT_TRUE(fs::exists(fs::u8path(outside + "/nested/deeper/inner.txt")));
        // A path that runs through a link is not taken.
        EXPECT_EQ(deleteDir(base + "/through/nested", toTrash), SShellError({5, 1009}));
        EXPECT_EQ(deleteDir(base + "/through/file.txt", toTrash), SShellError({5, 1009}));
        EXPECT_TRUE(fs::exists(fs::u8path(outside + "/file.txt")));
        EXPECT_TRUE(fs::exists(fs::u8path(outside + "/nested/deeper/inner.txt")));
    }
}
