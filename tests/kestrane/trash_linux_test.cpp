// Which Trash takes an item when the home Trash cannot be made, and what the
// answer says when no Trash can take it: file systems that are read-only or
// full, mounted in a private mount namespace.
#include "deletion_runs.h"
#include "test_files.h"

#include "support/call_hook.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrane_test;
namespace fs = std::filesystem;

// The Trash is chosen by the file system before anything is made: an item on
// another volume than the home Trash goes into that volume's Trash, also when
// the home Trash could not be made (its data folder read-only or full).
TEST(TrashLinux, AnItemOnAnotherVolumeNeedsNoHomeTrash)
{
    struct Case {
        const char* what;
        unsigned long flags;
        const char* options;
        const char* dataBelow; // the data folder below the mount
    };
    const Case cases[] = {
        {"the data folder on a read-only file system", MS_RDONLY, "", ""},
        {"the data folder missing below a read-only file system", MS_RDONLY, "", "/deeper/share"},
        {"the data folder on a full file system", 0, "nr_inodes=1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string base = makeTempFolder("no-home-trash");
        const std::string data = base + "/data", volume = base + "/volume";
        fs::create_directory(data);
        fs::create_directory(volume);
        kestrane(); // loaded before the child process starts
        const std::string answer = inPrivateMountNamespace([&] {
            std::string refusal = mountTmpfs(volume, 0, "");
            if (refusal.empty())
                refusal = mountTmpfs(data, c.flags, c.options);
            if (!refusal.empty())
                return refusal;
            fs::create_directories(volume + "/dir/item");
            writeFile(volume + "/dir/item/inner", "v");
            setenv("XDG_DATA_HOME", (data + c.dataBelow).c_str(), 1);
            std::ostringstream text;
            text << deleteDir(volume + "/dir/item", true) << "\n"
                 << treeOf(volume) << "recorded " << recordedPath(volume + "/.Trash-0/info/item.trashinfo")
                 << "\nin the data folder:\n"
                 << treeOf(data);
            return text.str();
        });
        if (answer.rfind("!", 0) == 0)
            GTEST_SKIP() << answer.substr(1);
        // The user inside the namespace is 0; the volume's Trash records the
        // path from the volume's top; nothing was made in the data folder.
        EXPECT_EQ(answer,
            "{1, 0}\n.Trash-0\n.Trash-0/files\n.Trash-0/files/item\n.Trash-0/files/item/inner\n.Trash-0/info\n"
            ".Trash-0/info/item.trashinfo\ndir\nrecorded dir/item\nin the data folder:\n");
    }
}

// A Trash that cannot be made, or cannot record the item, for want of space
// says so with the disk-full code (Win32's ERROR_DISK_FULL, 112), whichever
// Trash it is; the item stays, and no record is left without it.
TEST(TrashLinux, ATrashThatAFullDiskCannotHoldSaysSo)
{
    struct Case {
        const char* what;
        const char* room; // the root, the folders and the item fill the file system
        const char* item;
        const char* data; // below the tmpfs, or "" for the test's own
        const char* trash; // what the Trash leaves of itself
    };
    const Case cases[] = {
        {"the home Trash, on the item's file system", "nr_inodes=3", "/item", "/data", ""},
        {"the Trash of the item's volume", "nr_inodes=2", "/item", "", ""},
        // The item takes the only page: the record is made but cannot be written.
        {"the record in the Trash of the item's volume", "size=4k", "/item", "",
         ".Trash-0\n.Trash-0/files\n.Trash-0/info\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string full = makeTempFolder("full") + "/fs";
        fs::create_directory(full);
        kestrane();
        const std::string answer = inPrivateMountNamespace([&] {
            if (const std::string refusal = mountTmpfs(full, 0, c.room); !refusal.empty())
                return refusal;
            if (*c.data) {
                fs::create_directory(full + c.data);
                setenv("XDG_DATA_HOME", (full + c.data).c_str(), 1);
            }
            writeFile(full + c.item, "kept");
            std::ostringstream text;
            text << deleteDir(full + c.item, true) << "\n" << readFile(full + c.item) << "\n" << treeOf(full);
            return text.str();
        });
        if (answer.rfind("!", 0) == 0)
            GTEST_SKIP() << answer.substr(1);
        EXPECT_EQ(answer, "{1, 112}\nkept\n" + std::string(c.trash) + (*c.data ? "data\n" : "") + "item\n");
    }
}

// When every name the item could take in the Trash is taken, the answer is
// Win32's ERROR_FILE_EXISTS (80), not 183, whose number the file operation
// reads as DE_ERROR_MAX; the item stays and no information file is added.
TEST(TrashLinux, NoFreeNameInTheTrashSaysTheFileExists)
{
    constexpr int names = 100000; // the attempts the call makes
    const std::string base = makeTempFolder("no-free-name");
    const std::string info = base + "/data/Trash/info";
    fs::create_directories(info);
    fs::create_directories(base + "/data/Trash/files");
    for (int attempt = 1; attempt <= names; ++attempt) {
        const std::string name = attempt == 1 ? "item" : "item." + std::to_string(attempt);
        const int fd = open((info + "/" + name + ".trashinfo").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << name;
        close(fd);
    }
    writeFile(base + "/item", "kept");
    brevinor::test::ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", base + "/data");
    EXPECT_EQ(deleteDir(base + "/item", true), SShellError({1, 80}));
    EXPECT_EQ(readFile(base + "/item"), "kept");
    EXPECT_TRUE(fs::is_empty(base + "/data/Trash/files"));
    EXPECT_EQ(std::distance(fs::directory_iterator(info), fs::directory_iterator()), names);
}

// Where the file system cannot refuse to replace in a rename (its renameat2
// answers RENAME_NOREPLACE with EINVAL, as NFS does), a second hard link of
// the item that a racer puts at its name in the Trash just before the move
// takes that name: the item takes the next one, and the call answers success
// only with the item out of its old name.
TEST(TrashLinux, ALinkOfTheItemAtItsTrashNameDoesNotMoveIt)
{
    const std::string base = makeTempFolder("linked-in-trash");
    const std::string files = base + "/data/Trash/files";
    fs::create_directories(files);
    fs::create_directories(base + "/data/Trash/info");
    writeFile(base + "/item", "kept");
    brevinor::test::ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", base + "/data");
    bool linked = false;
    SShellError result = untouched();
    const std::string problem = testsupport::runWithCallHook(
        {__NR_renameat2, __NR_renameat, __NR_linkat},
        [&](const seccomp_data& call) {
            if (call.nr == __NR_renameat2 && (call.args[4] & RENAME_NOREPLACE))
                return EINVAL;
            // The call that gives the item its name in the Trash.
            if (!linked && std::strcmp(reinterpret_cast<const char*>(call.args[1]), "item") == 0
                && std::strcmp(reinterpret_cast<const char*>(call.args[3]), "item") == 0) {
                linked = link((base + "/item").c_str(), (files + "/racer").c_str()) == 0
                    && rename((files + "/racer").c_str(), (files + "/item").c_str()) == 0;
            }
            return 0;
        },
        [&] { result = deleteDir(base + "/item", true); });
    if (!problem.empty())
        GTEST_SKIP() << problem;
    EXPECT_TRUE(linked);
    EXPECT_EQ(result, SShellError({1, 0}));
    EXPECT_FALSE(fs::exists(base + "/item")) << "the item still has its old name";
    EXPECT_EQ(treeOf(base + "/data/Trash"), "files\nfiles/item\nfiles/item.2\ninfo\ninfo/item.2.trashinfo\n");
    EXPECT_EQ(readFile(files + "/item.2"), "kept");
}
