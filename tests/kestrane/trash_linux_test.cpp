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
#include <functional>
#include <initializer_list>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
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

namespace {

// A fresh test folder with `item` in it (a file holding "kept", or a folder
// holding such a file, inner) and a home Trash in data/, which
// XDG_DATA_HOME names while this lives.
class ItemBesideHomeTrash {
public:
    ItemBesideHomeTrash(const std::string& hint, bool folder = false)
        : base(makeTempFolder(hint))
        , trash(base + "/data/Trash")
        , files(trash + "/files")
    {
        fs::create_directories(files);
        fs::create_directories(trash + "/info");
        if (folder) {
            fs::create_directory(base + "/item");
            writeFile(base + "/item/inner", "kept");
        } else {
            writeFile(base + "/item", "kept");
        }
        environment_.set("XDG_DATA_HOME", base + "/data");
    }

    const std::string base, trash, files;

private:
    brevinor::test::ScopedEnvironment environment_;
};

// Moves `path` into the Trash where the file system cannot refuse to replace
// in a rename: renameat2, which `calls` must hold, answers RENAME_NOREPLACE
// with EINVAL, as NFS does. `before` sees each call of `calls` before it
// runs, and gives the errno value it answers instead (0: it runs; renameat2
// answers EINVAL whatever it gives). Empty, or why the calls cannot be held
// here.
std::string trashWhereRenamesReplace(const std::string& path, std::initializer_list<long> calls,
    const std::function<int(const seccomp_data& call)>& before, SShellError& result)
{
    return testsupport::runWithCallHook(
        calls,
        [&](const seccomp_data& call) {
            const int answer = before(call);
            return call.nr == __NR_renameat2 && (call.args[4] & RENAME_NOREPLACE) ? EINVAL : answer;
        },
        [&] { result = deleteDir(path, true); });
}

} // namespace

// Where the file system cannot refuse to replace in a rename (its renameat2
// answers RENAME_NOREPLACE with EINVAL, as NFS does), a second hard link of
// the item that a racer puts at its name in the Trash just before the move
// takes that name: the item takes the next one, and the call answers success
// only with the item out of its old name.
TEST(TrashLinux, ALinkOfTheItemAtItsTrashNameDoesNotMoveIt)
{
    const ItemBesideHomeTrash here("linked-in-trash");
    const std::string& base = here.base;
    const std::string& files = here.files;
    bool linked = false;
    SShellError result = untouched();
    const std::string problem = trashWhereRenamesReplace(base + "/item", {__NR_renameat2, __NR_renameat, __NR_linkat},
        [&](const seccomp_data& call) {
            // The call that gives the item its name in the Trash.
            if (!linked && std::strcmp(reinterpret_cast<const char*>(call.args[1]), "item") == 0
                && std::strcmp(reinterpret_cast<const char*>(call.args[3]), "item") == 0) {
                linked = link((base + "/item").c_str(), (files + "/racer").c_str()) == 0
                    && rename((files + "/racer").c_str(), (files + "/item").c_str()) == 0;
            }
            return 0;
        },
        result);
    if (!problem.empty())
        GTEST_SKIP() << problem;
    EXPECT_TRUE(linked);
    EXPECT_EQ(result, SShellError({1, 0}));
    EXPECT_FALSE(fs::exists(base + "/item")) << "the item still has its old name";
    EXPECT_EQ(treeOf(base + "/data/Trash"), "files\nfiles/item\nfiles/item.2\ninfo\ninfo/item.2.trashinfo\n");
    EXPECT_EQ(readFile(files + "/item.2"), "kept");
}

namespace {

// The name a held call is given first: every call these tests hold takes
// one as its second argument, an address in the test's own process.
std::string firstName(const seccomp_data& call)
{
    return reinterpret_cast<const char*>(call.args[1]);
}

} // namespace

// Where the file system cannot refuse to replace in a rename (its renameat2
// answers RENAME_NOREPLACE with EINVAL), a stale handle of the system's
// (ESTALE, as NFS answers) at any step of the move into the Trash, from the
// look at the item after renameat2's EINVAL to the look at what the Trash
// name holds once the item moved, is answered as the system's error, and
// the item stays where it was; or, where the step's failure kept nothing
// from moving, it is in the Trash with its information file. No item is left
// under two names, in the Trash or beside it.
TEST(TrashLinux, AStaleHandleAtAnyStepOfTheMoveIsTheSystemsError)
{
    for (const bool folder : {false, true}) {
        for (int step = 0;; ++step) {
            SCOPED_TRACE(std::string(folder ? "a folder" : "a file") + ", ESTALE at step " + std::to_string(step));
            const ItemBesideHomeTrash here("stale-step", folder);
            const std::string& base = here.base;
            const std::string& trash = here.trash;
            // The road begins where renameat2 answers the move into the
            // Trash with EINVAL, and ends with the look at the Trash name.
            bool onTheRoad = false, pastTheLook = false, failed = false;
            int calls = 0;
            SShellError result = untouched();
            const std::string problem = trashWhereRenamesReplace(base + "/item",
                {__NR_renameat2, __NR_renameat, __NR_linkat, __NR_unlinkat, __NR_newfstatat, __NR_statx,
                    __NR_mkdirat, __NR_openat},
                [&](const seccomp_data& call) {
                    if (call.nr == __NR_renameat2) {
                        onTheRoad = onTheRoad || std::strcmp(reinterpret_cast<const char*>(call.args[3]), "item") == 0;
                        return 0;
                    }
                    if (!onTheRoad || pastTheLook)
                        return 0;
                    pastTheLook = call.nr == __NR_statx && firstName(call) == "item";
                    if (calls++ != step)
                        return 0;
                    failed = true;
                    return ESTALE;
                },
                result);
            if (!problem.empty())
                GTEST_SKIP() << problem;
            if (!failed)
                break;
            const std::string moved = folder ? "files\nfiles/item\nfiles/item/inner\n" : "files\nfiles/item\n";
            if (result == SShellError({1, 0})) {
                EXPECT_EQ(treeOf(trash), moved + "info\ninfo/item.trashinfo\n");
                EXPECT_EQ(entriesOf(base), std::set<std::string>{"data"});
            } else {
                EXPECT_EQ(result, SShellError({1, 31})) << "ESTALE, as the system's error (ERROR_GEN_FAILURE)";
                EXPECT_EQ(treeOf(trash), "files\ninfo\n");
                EXPECT_EQ(entriesOf(base), (std::set<std::string>{"data", "item"}));
                EXPECT_EQ(readFile(base + (folder ? "/item/inner" : "/item")), "kept");
            }
        }
    }
}

// Where the file system cannot refuse to replace in a rename, a writer that
// saves at the item's name just before the link that takes the Trash name,
// and again just after it, has its first save moved, which is not the item
// checked: that save goes back beside its name, the call answers that the
// item changed, and the Trash keeps nothing of it.
TEST(TrashLinux, TwoSavesAroundTheLinkLeaveNothingInTheTrash)
{
    const ItemBesideHomeTrash here("two-saves");
    const std::string& base = here.base;
    const std::string& trash = here.trash;
    const auto save = [&](const std::string& text) {
        writeFile(base + "/fresh", text);
        fs::rename(base + "/fresh", base + "/item");
    };
    int saves = 0;
    SShellError result = untouched();
    const std::string problem = trashWhereRenamesReplace(base + "/item", {__NR_renameat2, __NR_renameat, __NR_linkat},
        [&](const seccomp_data& call) {
            // The link that takes the Trash name, and the rename that takes
            // the item's name away.
            const bool link = call.nr == __NR_linkat && std::strcmp(reinterpret_cast<const char*>(call.args[3]), "item") == 0;
            const bool away = call.nr == __NR_renameat && firstName(call) == "item"
                && std::strncmp(reinterpret_cast<const char*>(call.args[3]), ".renaming-", 10) == 0;
            if ((link && saves == 0) || (away && saves == 1))
                save(saves++ == 0 ? "first" : "second");
            return 0;
        },
        result);
    if (!problem.empty())
        GTEST_SKIP() << problem;
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(result, SShellError({5, 1009}));
    EXPECT_EQ(treeOf(trash), "files\ninfo\n");
    EXPECT_EQ(entriesOf(base), (std::set<std::string>{"data", "item", "item.put-back"}));
    EXPECT_EQ(readFile(base + "/item"), "second");
    EXPECT_EQ(readFile(base + "/item.put-back"), "first");
}
