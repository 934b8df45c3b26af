// kestr_deleteDir on real folders in the test's temporary data folder: for
// good, to the freedesktop Trash, and the paths it must refuse.
#include "test_files.h"
#include "test_platform.h"
#include "kestrane_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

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
    // Wine's recycle bin reports success for a folder path with a closing
    // separator and leaves the folder where it is; Windows runs give the path without.
    if (onWindows)
        noteSkippedRow("to the recycle bin with a closing separator (Wine answers success and keeps the folder)");
    EXPECT_EQ(deleteDir(onWindows ? tree : tree + "/", true), SShellError({1, 0}));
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
        // The Windows file operation expands wildcards, takes relative paths
        // from the current folder and resolves "." and ".."; refusing them is
        // the Linux layer's safe form.
        bool linuxOnly;
    };
    const Case cases[] = {
        {base + "/missing", {1, 2}, false},
        {base + "/missing/deeper", {5, 1009}, false}, // a missing folder on the way makes the path invalid
        {kept + "/*", {1, 2}, true}, // no wildcards: there is no file named "*"
        {kept + "/?", {1, 2}, true},
        {"/", {5, 1003}, true},
        {"//", {5, 1003}, true},
        {"relative/folder", {5, 1009}, true},
        {"kept", {5, 1009}, true},
        {kept + "/../kept", {5, 1009}, true},
        {kept + "/./a", {5, 1009}, true},
        {"", {5, 5}, false},
    };
    for (bool toTrash : {false, true})
        for (const auto& c : cases)
            if (!c.linuxOnly || !onWindows) {
                EXPECT_EQ(deleteDir(c.path, toTrash), c.result) << c.path << (toTrash ? " to the Trash" : "");
            } else {
                noteSkippedRow("deleteDir of the root, relative paths, \".\"/\"..\" and wildcards (refusing them is "
                               "the Linux layer's safe form; the Windows file operation takes them)");
            }
    for (const char* name : {"/a", "/b", "/file.txt", "/nested/deeper/inner.txt"})
        EXPECT_TRUE(fs::exists(kept + name)) << name;
    SShellError out = untouched();
    kestrane().deleteDir(&out, nullptr, 0, 0);
    EXPECT_EQ(out, SShellError({5, 5}));
}

#ifndef _WIN32
TEST(DeleteDir, LinksAreRemovedNeverFollowed)
{
    const std::string outside = makeTree(makeTempFolder("outside"), "precious");
    for (bool toTrash : {false, true}) {
        SCOPED_TRACE(toTrash ? "to the Trash" : "for good");
        const std::string base = makeTempFolder("links");
        // The link itself is the item.
        fs::create_directory_symlink(outside, base + "/link");
        EXPECT_EQ(deleteDir(base + "/link", toTrash), SShellError({1, 0}));
        EXPECT_FALSE(fs::exists(fs::symlink_status(base + "/link")));
        // A link inside a folder that goes.
        const std::string tree = makeTree(base, "tree");
        fs::create_directory_symlink(outside, tree + "/nested/link");
        EXPECT_EQ(deleteDir(tree, toTrash), SShellError({1, 0}));
        EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
        // A path that runs through a link is not taken.
        fs::create_directory_symlink(outside, base + "/through");
        EXPECT_EQ(deleteDir(base + "/through/nested", toTrash), SShellError({5, 1009}));
        EXPECT_TRUE(fs::exists(outside + "/file.txt"));
        EXPECT_TRUE(fs::exists(outside + "/nested/deeper/inner.txt"));
    }
}
#endif
