/*
 * Checks path resolution, the program's own location and folder creation against the real file
 * system. The expected values come from the current folder and from /proc/self/exe, so these tests
 * need Linux.
 */
#include "foundation/paths/app_paths.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

using namespace quarvel::util;
namespace fs = std::filesystem;

TEST(ResolvePath, AbsoluteStaysRelativeIsJoinedAndFolded)
{
    const std::string cwd = fs::current_path().string();
    struct Case {
        std::string base;
        std::string path;
        std::string resolved;
    };
    // An absolute path comes back as it is, dots included. A relative one is joined and then
    // folded: /base/ and ../x make /base/../x, which becomes /x.
    const Case cases[] = {
        {"/base", "/a/../b", "/a/../b"},
        {"/base/", "../x", "/x"},
        {"/base", "./sub/../y", "/base/y"},
        {"/base", "", "/base/"},
        {"rel", "x", cwd + "/rel/x"},
        {"", "x", cwd + "/x"},
        // Nothing to resolve: the full-path query fails and the empty join stays.
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base + " + " + c.path);
        EXPECT_EQ(resolvePath(c.base, c.path), c.resolved);
    }
}

TEST(ProgramPaths, ComeFromTheRunningExecutable)
{
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(moduleFilePath(), exe.string());
    // The closing slash is part of the result, so a file name can be appended directly.
    EXPECT_EQ(applicationDir(), exe.parent_path().string() + "/");
    EXPECT_TRUE(directoryExists(applicationDir()));
    EXPECT_FALSE(directoryExists(moduleFilePath()));
    EXPECT_FALSE(directoryExists(""));
}

TEST(EnsureDirs, CreateMissingFolders)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path();

    EXPECT_TRUE(ensureParentDirExists(root + "/a/b/c/file.log"));
    EXPECT_TRUE(fs::is_directory((root + "/a/b/c").toStdString()));
    // The last part is taken as a file name and is not created.
    EXPECT_FALSE(fs::exists((root + "/a/b/c/file.log").toStdString()));

    EXPECT_TRUE(ensureDirExists(root + "/x/y"));
    EXPECT_TRUE(fs::is_directory((root + "/x/y").toStdString()));
    EXPECT_TRUE(ensureDirExists(root + "/x/y"));

    // The temporary stream closes at the end of this statement, so the file exists for the checks
    // below. Its parent is a folder, but the file itself cannot serve as one, neither as the
    // target nor in the middle of a path.
    std::ofstream((root + "/plain").toStdString()) << "data";
    EXPECT_TRUE(ensureParentDirExists(root + "/plain"));
    EXPECT_FALSE(ensureDirExists(root + "/plain"));
    EXPECT_FALSE(ensureParentDirExists(root + "/plain/sub/file"));

    EXPECT_FALSE(ensureDirExists(QString()));
    EXPECT_FALSE(ensureParentDirExists(QString()));
}
