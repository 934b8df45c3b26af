// kestr_deleteDir where only Linux can put it to the test: names that hold
// wildcard characters, mount points in a private mount namespace, and a folder
// on the way swapped for a link while the call runs.
#include "deletion_runs.h"
#include "log_capture.h"
#include "test_files.h"

#include "support/call_hook.h"
#include "support/failing_disk.h"
#include "support/repeating_thread.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace kestrane_test;
namespace fs = std::filesystem;

// A Linux name may hold "*" and "?": the path names that item and no other.
TEST(DeleteDirLinux, WildcardCharactersNameExactlyThatItem)
{
    for (bool toTrash : {false, true}) {
        SCOPED_TRACE(toTrash ? "to the Trash" : "for good");
        const std::string base = makeTempFolder("wildcards");
        for (const char* name : {"*", "a*b", "a?", "ab", "a", "aXb"})
            writeFile(base + "/" + name, name);
        fs::create_directories(base + "/fold?r/inner");
        writeFile(base + "/fold?r/inner/file", "x");
        fs::create_directories(base + "/folder");
        for (const char* name : {"/a*b", "/*", "/fold?r"})
            EXPECT_EQ(deleteDir(base + name, toTrash), SShellError({1, 0})) << name;
        EXPECT_EQ(deleteDir(base + "/a*", toTrash), SShellError({1, 2})) << "no item is named so";
        EXPECT_EQ(entriesOf(base), (std::set<std::string>{"a?", "ab", "a", "aXb", "folder"}));
    }
    EXPECT_EQ(readFile(homeTrash() + "/files/a*b"), "a*b");
    EXPECT_TRUE(fs::exists(homeTrash() + "/files/fold?r/inner/file"));
}

// The Trash's information file names the place the item came from, in the
// escaped form of a URL path that GLib's own reader turns back.
TEST(DeleteDirLinux, TheTrashRemembersWhereTheItemWas)
{
    const std::string base = makeTempFolder("origin");
    // Unique in the Trash that the test run shares.
    const std::string name = "100% sure, #1 \xC3\xA4 " + fs::path(base).filename().string();
    const std::string item = base + "/" + name;
    fs::create_directories(item + "/inner");
    EXPECT_EQ(deleteDir(base + "//" + name + "/", true), SShellError({1, 0}));
    EXPECT_FALSE(fs::exists(item));
    EXPECT_TRUE(fs::exists(homeTrash() + "/files/" + name + "/inner"));
    const std::string info = readFile(homeTrash() + "/info/" + name + ".trashinfo");
    ASSERT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << info;
    const std::size_t start = info.find("Path=") + 5;
    const std::string escaped = info.substr(start, info.find('\n', start) - start);
    EXPECT_EQ(escaped.find_first_of(" #"), std::string::npos) << escaped;
    gchar* unescaped = g_uri_unescape_string(escaped.c_str(), nullptr);
    ASSERT_NE(unescaped, nullptr) << escaped;
    EXPECT_EQ(std::string(unescaped), item);
    g_free(unescaped);
    EXPECT_TRUE(std::regex_search(info, std::regex("\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
        << info;

    // A second item of the same name takes a new name beside the first.
    fs::create_directories(item);
    writeFile(item + "/second", "2");
    EXPECT_EQ(deleteDir(item, true), SShellError({1, 0}));
    EXPECT_EQ(readFile(homeTrash() + "/files/" + name + ".2/second"), "2");
    EXPECT_TRUE(fs::exists(homeTrash() + "/info/" + name + ".2.trashinfo"));
}

// The Trash's information file is named by the item's name in the Trash and
// ".trashinfo", which the system limits to NAME_MAX (255) bytes: a longer
// name is shortened to 245 bytes at the most, before the first character
// that would not fit whole there; the ".2" of a second item of that name
// counts within those 245 bytes.
TEST(DeleteDirLinux, ALongNameIsShortenedInTheTrashByWholeCharacters)
{
    const std::string a243(243, 'a');
    struct Case {
        const char* what;
        std::string name;
        std::vector<std::string> inTrash; // one item of the name for each, moved one after the other
    };
    const Case cases[] = {
        {"an accented e that fits whole stays", a243 + "\xC3\xA9" "b", {a243 + "\xC3\xA9"}},
        {"an accented e that would be cut goes whole", a243 + "a\xC3\xA9", {a243 + "a"}},
        {"a byte outside UTF-8 counts alone", a243 + "a\xFF" "b", {a243 + "a\xFF"}},
        {"two items of one 250-byte name", std::string(250, 'a'), {a243 + "aa", a243 + ".2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string base = makeTempFolder("long-name");
        fs::create_directory(base + "/data");
        brevinor::test::ScopedEnvironment environment;
        environment.set("XDG_DATA_HOME", base + "/data");
        std::set<std::string> files, infos;
        for (const std::string& inTrash : c.inTrash) {
            writeFile(base + "/" + c.name, inTrash);
            EXPECT_EQ(deleteDir(base + "/" + c.name, true), SShellError({1, 0}));
            files.insert(inTrash);
            infos.insert(inTrash + ".trashinfo");
            EXPECT_EQ(entriesOf(base + "/data/Trash/files"), files);
            EXPECT_EQ(entriesOf(base + "/data/Trash/info"), infos);
            EXPECT_EQ(readFile(base + "/data/Trash/files/" + inTrash), inTrash);
            EXPECT_EQ(recordedPath(base + "/data/Trash/info/" + inTrash + ".trashinfo"), base + "/" + c.name);
        }
    }
}

// A permanent delete never enters another mount, and the Trash never takes
// one along (emptying it would delete what is mounted there): a tree that
// holds one, and a mount point as the path, are refused on both roads before
// anything is deleted or moved. The Trash of another mount is the one at that
// mount's top.
TEST(DeleteDirLinux, MountPointsAreNeverCrossed)
{
    const std::string refusal = namespaceRefusal();
    if (!refusal.empty())
        GTEST_SKIP() << refusal;
    const std::string base = makeTempFolder("mounts");
    // The folder another folder is bound into, with 4 entries.
    const std::string other = base + "/other";
    fs::create_directories(other + "/nested");
    for (const char* name : {"/a", "/b", "/nested/c"})
        writeFile(other + name, name);
    auto makeTree = [&](const std::string& name, const std::string& mountPoint, bool fileMount) {
        const std::string tree = base + "/" + name;
        fs::create_directories(tree + "/sub");
        writeFile(tree + "/first.txt", "1");
        writeFile(tree + "/sub/second.txt", "2");
        if (fileMount)
            writeFile(tree + "/" + mountPoint, "mount point");
        else
            fs::create_directories(tree + "/" + mountPoint);
        return tree;
    };
    const std::string bound = makeTree("bound", "sub/mnt", false);
    const std::string boundFile = makeTree("bound-file", "sub/file", true);
    const std::string ownFs = makeTree("own-fs", "sub/tmp", false);
    // The mount table writes a blank, a tab, a line end and a backslash in a
    // mount point as octal escapes.
    const std::string oddName = makeTree("odd name\twith\nline and \\", "sub/odd mount", false);
    // A mount in a folder whose name only starts with the tree's.
    const std::string besideMount = makeTree("beside", "sub/plain", false);
    const std::string besideMountNext = makeTree("beside-next", "sub/mnt", false);
    // Two volumes, one with a proper shared Trash (sticky) and one whose
    // ".Trash" is not one and is passed over.
    for (const char* volume : {"/volume-src/item", "/shared-src/item", "/volume", "/shared"})
        fs::create_directories(base + volume);
    writeFile(base + "/volume-src/item/inner", "v");
    writeFile(base + "/shared-src/item/inner", "s");
    fs::create_directories(base + "/volume-src/plain/deeper");
    fs::create_directory(base + "/volume-src/.Trash");
    fs::create_directory(base + "/shared-src/.Trash");
    chmod((base + "/shared-src/.Trash").c_str(), 01777);

    struct Step {
        const char* road;
        std::string path;
        SShellError result;
    };
    const std::vector<Step> steps = {
        {"good", bound, {1, 50}},
        {"trash", bound, {1, 50}},
        {"trash", bound + "/sub", {1, 50}},
        {"good", bound + "/sub/mnt", {1, 50}},
        {"trash", bound + "/sub/mnt", {1, 50}},
        {"good", boundFile, {1, 50}},
        {"trash", boundFile, {1, 50}},
        {"good", boundFile + "/sub/file", {1, 50}},
        {"good", ownFs, {1, 50}},
        {"trash", ownFs, {1, 50}},
        {"good", ownFs + "/sub/tmp", {1, 50}},
        {"good", oddName, {1, 50}},
        {"trash", oddName, {1, 50}},
        {"trash", besideMount, {1, 0}},
        {"good", base + "/volume/plain", {1, 0}}, // within one mount all goes
        {"trash", base + "/volume/item", {1, 0}},
        {"trash", base + "/shared/item", {1, 0}},
    };
    std::vector<std::string> args = {"unshare", "-rm", KESTRANE_MOUNT_STEPS, KESTRANE_LIBRARY_PATH, "bind", other,
        bound + "/sub/mnt", "bind", other + "/a", boundFile + "/sub/file", "tmpfs", ownFs + "/sub/tmp", "bind", other,
        oddName + "/sub/odd mount", "bind", other, besideMountNext + "/sub/mnt", "bind",
        base + "/volume-src", base + "/volume", "bind", base + "/shared-src", base + "/shared"};
    std::string expected;
    for (const auto& step : steps) {
        args.insert(args.end(), {step.road, step.path});
        expected += "{" + std::to_string(step.result.category) + ", " + std::to_string(step.result.code) + "}\n";
    }
    const SRun steps_run = run(args);
    if (steps_run.status == 77)
        GTEST_SKIP() << steps_run.err;
    ASSERT_EQ(steps_run.status, 0) << steps_run.err;
    EXPECT_EQ(steps_run.out, expected);

    EXPECT_EQ(entriesOf(other), (std::set<std::string>{"a", "b", "nested"}));
    EXPECT_EQ(readFile(other + "/nested/c"), "/nested/c");
    EXPECT_EQ(readFile(other + "/a"), "/a");
    for (const std::string& tree : {bound, boundFile, ownFs, oddName}) {
        EXPECT_EQ(readFile(tree + "/first.txt"), "1") << tree << ": nothing goes before the refusal";
        EXPECT_EQ(readFile(tree + "/sub/second.txt"), "2") << tree;
    }
    EXPECT_FALSE(fs::exists(besideMount));
    EXPECT_EQ(readFile(homeTrash() + "/files/beside/sub/second.txt"), "2");
    EXPECT_FALSE(fs::exists(base + "/volume-src/plain"));
    const std::string uid = "0"; // the user inside the namespace
    EXPECT_EQ(readFile(base + "/volume-src/.Trash-" + uid + "/files/item/inner"), "v");
    EXPECT_NE(readFile(base + "/volume-src/.Trash-" + uid + "/info/item.trashinfo").find("[Trash Info]"),
        std::string::npos);
    EXPECT_EQ(readFile(base + "/shared-src/.Trash/" + uid + "/files/item/inner"), "s");
    EXPECT_TRUE(fs::exists(base + "/shared-src/.Trash/" + uid + "/info/item.trashinfo"));
    EXPECT_FALSE(fs::exists(base + "/volume-src/item"));
    EXPECT_FALSE(fs::exists(base + "/shared-src/item"));
}

// A second view of a file system (a bind mount of it elsewhere) shows a folder
// under another path, and does not show the mounts made below the folder in
// the first view, nor they its own. A mount below the folder in either view
// sits in the folder all the same: both roads refuse the folder through the
// other view before anything moves or is deleted.
TEST(DeleteDirLinux, AMountSeenOnlyInAnotherViewOfTheFileSystemIsNeverCrossed)
{
    const std::string base = makeTempFolder("views");
    const std::string store = base + "/fs", view = base + "/view", other = base + "/other";
    for (const std::string& folder : {store, view, other})
        fs::create_directory(folder);
    for (const char* name : {"/a", "/b", "/c"})
        writeFile(other + name, name);
    kestrane(); // loaded before the child process starts

    const std::string answer = inPrivateMountNamespace([&] {
        if (mount("tmpfs", store.c_str(), "tmpfs", 0, "size=1m") != 0)
            return std::string("!tmpfs mount not allowed here: ") + std::strerror(errno);
        for (const char* folder : {"/D/sub/m", "/E/sub/m", "/plain"})
            fs::create_directories(store + folder);
        for (const char* file : {"/D/first", "/D/sub/second", "/E/first", "/plain/x"})
            writeFile(store + file, file);
        // Not recursive, and private: each view shows only its own mounts.
        if (mount(store.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0
            || mount(other.c_str(), (store + "/D/sub/m").c_str(), nullptr, MS_BIND, nullptr) != 0
            || mount(other.c_str(), (view + "/E/sub/m").c_str(), nullptr, MS_BIND, nullptr) != 0)
            return std::string("!bind mount not allowed here: ") + std::strerror(errno);
        std::ostringstream results;
        for (const auto& [path, toTrash] : std::vector<std::pair<std::string, bool>>{{view + "/D", false},
                 {view + "/D", true}, {store + "/E", false}, {store + "/E", true}, {view + "/plain", false}})
            results << deleteDir(path, toTrash) << "\n";
        return results.str() + treeOf(store);
    });
    if (answer.rfind("!", 0) == 0)
        GTEST_SKIP() << answer.substr(1);
    // The mount under fs/ shows the outside folder's files there; the folder
    // that the other view hides under its mount is empty.
    EXPECT_EQ(answer,
        "{1, 50}\n{1, 50}\n{1, 50}\n{1, 50}\n{1, 0}\n"
        "D\nD/first\nD/sub\nD/sub/m\nD/sub/m/a\nD/sub/m/b\nD/sub/m/c\nD/sub/second\n"
        "E\nE/first\nE/sub\nE/sub/m\n");
    EXPECT_EQ(entriesOf(other), (std::set<std::string>{"a", "b", "c"}));
}

// In the Trash at the top of a volume an item is recorded by its path from
// that top, so a restore puts it back on that volume wherever the volume is
// mounted next. A ".Trash-$uid" that is a link is never used.
TEST(DeleteDirLinux, ATopDirTrashRecordsPathsFromItsTop)
{
    const std::string refusal = namespaceRefusal();
    if (!refusal.empty())
        GTEST_SKIP() << refusal;
    const std::string base = makeTempFolder("top-dir");
    for (const char* folder : {"/plain-src/data", "/plain-src/a/b/folder/inner", "/shared-src/x/y", "/linked-src",
             "/elsewhere", "/plain", "/shared", "/linked"})
        fs::create_directories(base + folder);
    writeFile(base + "/plain-src/data/doc 100%.txt", "doc");
    writeFile(base + "/plain-src/top.txt", "top");
    writeFile(base + "/shared-src/x/y/item", "shared");
    fs::create_directory(base + "/shared-src/.Trash");
    chmod((base + "/shared-src/.Trash").c_str(), 01777);
    writeFile(base + "/linked-src/item", "linked");
    const std::string uid = "0"; // the user inside the namespace
    fs::create_directory_symlink(base + "/elsewhere", base + "/linked-src/.Trash-" + uid);

    const SRun steps = run({"unshare", "-rm", KESTRANE_MOUNT_STEPS, KESTRANE_LIBRARY_PATH, "bind", base + "/plain-src",
        base + "/plain", "bind", base + "/shared-src", base + "/shared", "bind", base + "/linked-src", base + "/linked",
        "trash", base + "/plain/data/doc 100%.txt", "trash", base + "/plain/top.txt", "trash",
        base + "/plain/a/b/folder", "trash", base + "/shared/x/y/item", "trash", base + "/linked/item"});
    if (steps.status == 77)
        GTEST_SKIP() << steps.err;
    ASSERT_EQ(steps.status, 0) << steps.err;
    EXPECT_EQ(steps.out, "{1, 0}\n{1, 0}\n{1, 0}\n{1, 0}\n{1, 50}\n");

    const std::string plainTrash = base + "/plain-src/.Trash-" + uid;
    std::string escaped;
    EXPECT_EQ(recordedPath(plainTrash + "/info/doc 100%.txt.trashinfo", &escaped), "data/doc 100%.txt");
    EXPECT_EQ(escaped, "data/doc%20100%25.txt");
    EXPECT_EQ(readFile(plainTrash + "/files/doc 100%.txt"), "doc");
    EXPECT_EQ(recordedPath(plainTrash + "/info/top.txt.trashinfo"), "top.txt");
    EXPECT_EQ(recordedPath(plainTrash + "/info/folder.trashinfo"), "a/b/folder");
    EXPECT_TRUE(fs::is_directory(plainTrash + "/files/folder/inner"));
    const std::string sharedTrash = base + "/shared-src/.Trash/" + uid;
    EXPECT_EQ(recordedPath(sharedTrash + "/info/item.trashinfo"), "x/y/item");
    EXPECT_EQ(readFile(sharedTrash + "/files/item"), "shared");
    EXPECT_EQ(readFile(base + "/linked-src/item"), "linked");
    EXPECT_TRUE(fs::is_empty(base + "/elsewhere"));
}

// While the call runs, a thread keeps trading a folder on the path for a link
// to an outside folder that holds an item of the same name. Whatever the call
// meets, the outside item is never touched; the inside one goes, or the path
// is refused as one that runs through a link.
TEST(DeleteDirLinux, AFolderSwappedForALinkOnTheWayNeverRedirects)
{
    constexpr int rounds = 300;
    for (bool toTrash : {true, false}) {
        SCOPED_TRACE(toTrash ? "to the Trash" : "for good");
        const std::string base = makeTempFolder("swap");
        const std::string outside = base + "/outside";
        fs::create_directories(outside + "/victim");
        writeFile(outside + "/victim/keep", "outside");
        fs::create_directories(base + "/parent");
        fs::create_directory_symlink(outside, base + "/swapped");
        const int inside = open((base + "/parent").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(inside, 0);

        std::atomic<long> swaps {0};
        const std::string parent = base + "/parent", swapped = base + "/swapped";
        brevinor::test::RepeatingThread swapper([&] {
            if (renameat2(AT_FDCWD, parent.c_str(), AT_FDCWD, swapped.c_str(), RENAME_EXCHANGE) == 0)
                ++swaps;
        });
        int deleted = 0, refused = 0;
        for (int round = 0; round < rounds; ++round) {
            // A fresh inside item, made through the handle of its folder
            // whatever name the folder has just now.
            mkdirat(inside, "victim", 0700);
            const int file = openat(inside, "victim/keep", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            ASSERT_GE(file, 0);
            ASSERT_EQ(write(file, "inside", 6), 6);
            close(file);
            const SShellError result = deleteDir(parent + "/victim", toTrash);
            if (result == SShellError({1, 0}))
                ++deleted;
            else if (result == SShellError({5, 1009}))
                ++refused;
            else
                ADD_FAILURE() << "round " << round << ": " << result;
            ASSERT_EQ(readFile(outside + "/victim/keep"), "outside") << "round " << round;
        }
        swapper.stop();
        close(inside);
        std::printf("%s: %d rounds, %d deleted, %d refused, %ld swaps\n", toTrash ? "to the Trash" : "for good",
            rounds, deleted, refused, swaps.load());
        EXPECT_GT(deleted, 0);
        EXPECT_EQ(entriesOf(outside), std::set<std::string>{"victim"});
    }
    // Everything the Trash took came from inside.
    for (const auto& entry : fs::directory_iterator(homeTrash() + "/files")) {
        if (entry.path().filename().string().rfind("victim", 0) == 0) {
            EXPECT_EQ(readFile(entry.path().string() + "/keep"), "inside") << entry.path();
        }
    }
}

namespace {

// The path a message of the log says an item was put at; empty when it says
// of none.
std::string placeInLog(const std::string& message)
{
    const std::string mark = "it is now ";
    const std::size_t at = message.find(mark);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + mark.size();
    return message.substr(start, message.find(", which", start) - start);
}

// The race of the tests below, run in a private user and mount namespace, in
// the folder `work`: an item, a decoy folder with `outside` mounted below it,
// and the data folder whose Trash takes the item; first `namesTaken` names
// that a put-back once tried in turn are made beside the item. In each round
// the item goes to the Trash while one thread keeps exchanging it with the
// decoy and another gives the item's name to a fresh folder whenever it is
// free. The decoy must then lie at its name, at the item's, or where the log
// says it went (beside its name, which the call must answer with a failure),
// and goes back to its name for the next round. The rounds end after
// `maxRounds`, or once the decoy went beside its name `enoughBeside` times.
// The first round is told step by step rather than raced: the decoy takes the
// item's place just before the move into the Trash, and a fresh folder the
// item's name just before the decoy goes back, so it must go beside its name.
// Where the kernel cannot tell the steps, that round is raced too. Then what
// the Trash holds is read through the markers: the item's, or none (a folder
// of the filler's), each with its information file. One result a line, then
// "beside " and how often the decoy went beside its name, and "untold: " and
// why the first round was raced, if it was; or what went wrong, or after "!"
// why the race cannot be run here.
std::string raceADecoyIntoTheTrash(const std::string& work, const std::string& outside, int namesTaken, int maxRounds,
    int enoughBeside)
{
    const std::string item = work + "/item", decoy = work + "/decoy", data = work + "/data";
    fs::create_directories(decoy + "/mnt");
    writeFile(decoy + "/marker", "decoy");
    fs::create_directory(item);
    writeFile(item + "/marker", "item");
    fs::create_directory(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    if (mount(outside.c_str(), (decoy + "/mnt").c_str(), nullptr, MS_BIND, nullptr) != 0)
        return std::string("!bind mount not allowed here: ") + std::strerror(errno);
    for (int n = 1; n <= namesTaken; ++n)
        if (mkdir((item + ".put-back" + (n == 1 ? "" : "." + std::to_string(n))).c_str(), 0700) != 0)
            return std::string("failed: a name could not be taken: ") + std::strerror(errno);
    std::ostringstream results;
    int beside = 0;
    std::string untold;
    LogCapture log;
    for (int round = 0; round < maxRounds && beside < enoughBeside; ++round) {
        log.messages.clear();
        SShellError result = untouched();
        if (round == 0) {
            int renames = 0;
            untold = testsupport::runWithCallHook(
                {__NR_renameat2},
                [&](const seccomp_data&) {
                    if (++renames == 1)
                        renameat2(AT_FDCWD, item.c_str(), AT_FDCWD, decoy.c_str(), RENAME_EXCHANGE);
                    else if (renames == 2)
                        mkdir(item.c_str(), 0700);
                    return 0;
                },
                [&] { kestrane().deleteDir(&result, item.c_str(), true, false); });
        }
        if (round > 0 || !untold.empty()) {
            const brevinor::test::RepeatingThread swapper(
                [&] { renameat2(AT_FDCWD, item.c_str(), AT_FDCWD, decoy.c_str(), RENAME_EXCHANGE); });
            const brevinor::test::RepeatingThread filler([&] { mkdir(item.c_str(), 0700); });
            kestrane().deleteDir(&result, item.c_str(), true, false);
        }
        results << result << "\n";
        std::vector<std::string> places = {item, decoy};
        for (const std::string& message : log.messages)
            if (const std::string place = placeInLog(message); !place.empty())
                places.push_back(place);
        std::string decoyAt;
        for (const std::string& place : places)
            if (readFile(place + "/marker") == "decoy")
                decoyAt = place;
        if (decoyAt.empty())
            return results.str() + "the decoy is lost\n";
        if (decoyAt != item && decoyAt != decoy) {
            ++beside;
            if (result == SShellError({1, 0}))
                return results.str() + "the call answered success and the decoy went beside its name\n";
        }
        // Every other folder there is the item or a folder of the filler's,
        // without a mount.
        for (const std::string& place : places)
            if (place != decoyAt && fs::is_directory(place))
                fs::remove_all(place);
        fs::rename(decoyAt, decoy);
        fs::create_directory(item);
        writeFile(item + "/marker", "item");
    }
    const std::string files = data + "/Trash/files", info = data + "/Trash/info";
    std::set<std::string> expectedInfo;
    for (const std::string& name : entriesOf(files)) {
        if (readFile(files + "/" + name + "/marker") == "decoy")
            return results.str() + "the decoy is in the Trash\n";
        expectedInfo.insert(name + ".trashinfo");
    }
    if (entriesOf(info) != expectedInfo)
        return results.str() + "an information file without its item, or an item without one\n";
    return results.str() + "beside " + std::to_string(beside) + "\n"
        + (untold.empty() ? "" : "untold: " + untold + "\n");
}

// The results of raceADecoyIntoTheTrash, counted and printed: the item went
// at least once, and besides the count of the decoy's put-backs beside its
// name, there is none but these: the item went; the decoy was checked; the
// decoy was swapped in; the name looked up while the exchange ran held
// nothing for a moment (the kernel's look-up can meet it so, rarely), and
// nothing moved. The line with the count comes back, and `untold` gets why
// the first round was raced, if it was.
std::string expectOnlyRaceResults(const std::string& answer, std::string& untold)
{
    std::map<std::string, int> results;
    std::istringstream lines(answer);
    const std::string untoldMark = "untold: ";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(untoldMark, 0) == 0)
            untold = line.substr(untoldMark.size());
        else
            ++results[line];
    }
    std::printf("results:");
    for (const auto& [result, count] : results)
        std::printf(" %s x%d", result.c_str(), count);
    std::printf("\n");
    EXPECT_GT(results["{1, 0}"], 0) << "the item went";
    for (const char* result : {"{1, 0}", "{1, 50}", "{5, 1009}", "{1, 2}"})
        results.erase(result);
    EXPECT_EQ(results.size(), 1u) << "no other result";
    const std::string last = results.empty() ? std::string() : results.rbegin()->first;
    EXPECT_EQ(last.rfind("beside ", 0), 0u) << last;
    return last;
}

} // namespace

// The move into the Trash goes by the item's name, after the checks. While
// the call runs, one thread keeps exchanging the item with a decoy folder that
// has a mount below it, which the Trash must never take, and another gives
// the item's name to a fresh folder whenever the name is free. The decoy is
// refused when it is what the call checks, also when it moves while the mount
// table is read (the check made again in the Trash finds it); when it takes
// the item's place after the checks, the move finds it is not what was
// checked. Either way it goes back out of the Trash: to its name, or, when
// the filler took that meanwhile, beside it, and the log says where. Whatever
// lands in the Trash is an item without the mount, with its information file;
// no information file is left without its item.
TEST(DeleteDirLinux, AnItemSwappedAfterTheChecksNeverLandsInTheTrash)
{
    const std::string base = makeTempFolder("trash-swap");
    const std::string outside = base + "/outside";
    fs::create_directory(outside);
    writeFile(outside + "/keep", "outside");
    kestrane(); // loaded before the child process starts
    const std::string answer = inPrivateMountNamespace([&] {
        fs::create_directory(base + "/work");
        return raceADecoyIntoTheTrash(base + "/work", outside, 0, 1000, 1000);
    });
    if (answer.rfind("!", 0) == 0)
        GTEST_SKIP() << answer.substr(1);
    ASSERT_EQ(answer.rfind("failed", 0), std::string::npos) << answer;
    std::string untold;
    expectOnlyRaceResults(answer, untold);
    EXPECT_EQ(readFile(outside + "/keep"), "outside");
    EXPECT_EQ(readFile(base + "/work/decoy/marker"), "decoy");
    if (!untold.empty())
        GTEST_SKIP() << "the round told step by step (the raced ones ran): " << untold;
}

// Where the kernel has no system-call filter that tells of calls (as before
// Linux 5.0, or where seccomp is refused), the round told step by step cannot
// be told, and is raced like the others: every round still runs, and the
// race's rules hold for each.
TEST(DeleteDirLinux, WithoutAFilterThatTellsOfCallsEveryRoundIsRaced)
{
    constexpr int rounds = 20;
    const std::string base = makeTempFolder("trash-swap-untold");
    const std::string outside = base + "/outside";
    fs::create_directory(outside);
    writeFile(outside + "/keep", "outside");
    kestrane();
    const std::string answer = inPrivateMountNamespace([&] {
        fs::create_directory(base + "/work");
        std::string raced;
        const std::string refused = testsupport::runOnFailingDisk(testsupport::EFailingCall::CallListener, EINVAL,
            [&] { raced = raceADecoyIntoTheTrash(base + "/work", outside, 0, rounds, rounds); });
        return refused.empty() ? raced : "?" + refused;
    });
    // The race itself never gives up for want of the filter.
    const bool unfiltered = answer.find("system-call filter") != std::string::npos;
    if (answer.rfind("?", 0) == 0 || (answer.rfind("!", 0) == 0 && !unfiltered))
        GTEST_SKIP() << answer.substr(1);
    ASSERT_NE(answer.rfind("!", 0), 0u) << answer;
    ASSERT_EQ(answer.rfind("failed", 0), std::string::npos) << answer;
    std::string untold;
    expectOnlyRaceResults(answer, untold);
    EXPECT_EQ(untold, "no system-call filter that tells of calls: Invalid argument");
    std::istringstream lines(answer);
    int results = 0;
    for (std::string line; std::getline(lines, line);)
        results += line.rfind("{", 0) == 0;
    EXPECT_EQ(results, rounds) << answer;
    EXPECT_EQ(readFile(outside + "/keep"), "outside");
}

// Anyone who can write the item's folder can make every name that a put-back
// once tried in turn, NAME.put-back to NAME.put-back.100000, in advance (in
// about two seconds). With all of them taken, the race of the test above
// once more: whenever the decoy must leave the Trash and the filler has taken
// its name, it goes beside its name under one that nobody could take in
// advance. It never stays in the Trash; the call answers failure, and the log
// says where the decoy went.
TEST(DeleteDirLinux, NamesTakenInAdvanceKeepNoMountInTheTrash)
{
    const std::string base = makeTempFolder("names-taken");
    const std::string work = base + "/work", outside = base + "/outside";
    fs::create_directory(work);
    fs::create_directory(outside);
    writeFile(outside + "/keep", "outside");
    kestrane(); // loaded before the child process starts
    const std::string answer = inPrivateMountNamespace([&] {
        // A file system of its own makes the names fast and takes them away.
        if (const std::string refusal = mountTmpfs(work, 0, "size=256m,nr_inodes=400000"); !refusal.empty())
            return refusal;
        return raceADecoyIntoTheTrash(work, outside, 100000, 1000, 20);
    });
    if (answer.rfind("!", 0) == 0)
        GTEST_SKIP() << answer.substr(1);
    ASSERT_EQ(answer.rfind("failed", 0), std::string::npos) << answer;
    std::string untold;
    EXPECT_NE(expectOnlyRaceResults(answer, untold), "beside 0") << "the decoy never had to go beside its name";
    EXPECT_EQ(readFile(outside + "/keep"), "outside");
    if (!untold.empty())
        GTEST_SKIP() << "the round told step by step (the raced ones ran): " << untold;
}

namespace {

// The folder `root` and a chain of `depth` folders "d" below it, each with a
// file "keep" of `content`, made through handles: its paths pass the
// system's limit.
void makeChain(const std::string& root, int depth, const std::string& content)
{
    fs::create_directory(root);
    int folder = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0) << root;
    for (int level = 0; level <= depth; ++level) {
        const int file = openat(folder, "keep", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(file, 0);
        ASSERT_EQ(write(file, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        close(file);
        if (level == depth)
            break;
        ASSERT_EQ(mkdirat(folder, "d", 0700), 0);
        const int next = openat(folder, "d", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(folder);
        folder = next;
        ASSERT_GE(folder, 0);
    }
    close(folder);
}

// How many folders "d" follow one below the other from `root`.
int chainDepth(const std::string& root)
{
    int depth = 0;
    int folder = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    while (folder >= 0) {
        const int next = openat(folder, "d", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(folder);
        folder = next;
        depth += next >= 0;
    }
    return depth;
}

} // namespace

// A tree far deeper than the open-file limit goes whole on both roads: the
// walk keeps a few folders open, whatever the depth.
TEST(DeleteDirLinux, ATreeDeeperThanTheOpenFileLimitGoes)
{
    constexpr int depth = 5000;
    const std::string base = makeTempFolder("deep");
    // A Trash of its own: what a run before left in a shared one (run again
    // in one process) would take the item's name there.
    brevinor::test::ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", makeTempFolder("deep-data"));
    makeChain(base + "/good", depth, "g");
    makeChain(base + "/trash", depth, "t");
    // Below the file limit as `ulimit -n 64` sets it, in a process of its own.
    const SRun steps = run({"prlimit", "--nofile=64", KESTRANE_MOUNT_STEPS, KESTRANE_LIBRARY_PATH, "good",
        base + "/good", "trash", base + "/trash"});
    ASSERT_EQ(steps.status, 0) << steps.err;
    EXPECT_EQ(steps.out, "{1, 0}\n{1, 0}\n");
    EXPECT_EQ(entriesOf(base), std::set<std::string>{});

    // The Trash took the whole chain; it goes for good from there.
    const std::string trashed = homeTrash() + "/files/" + fs::path(base).filename().string();
    ASSERT_EQ(rename((homeTrash() + "/files/trash").c_str(), trashed.c_str()), 0);
    EXPECT_EQ(chainDepth(trashed), depth);
    EXPECT_EQ(readFile(trashed + "/keep"), "t");
    EXPECT_EQ(deleteDir(trashed, false), SShellError({1, 0}));
    EXPECT_FALSE(fs::exists(trashed));
}

// While a tree is deleted for good, a thread keeps trading a folder deep in it
// for a link to an outside folder, and puts the folder itself in a place that
// looks like the tree (a file "keep" beside it). The walk never follows the
// link, and once the folder it works in has moved out, the way back up no
// longer leads where it came from and the walk stops: nothing outside is
// ever touched. Two rounds of each level are told step by step rather than
// raced: the folder is traded at the walk's first step back up (from the
// deepest folder), once, which stops the walk, or twice, which gives the tree
// back as it was, so the walk goes on and deletes it whole. Where the kernel
// cannot tell the steps, only those rounds are skipped.
TEST(DeleteDirLinux, AFolderDeepInTheTreeSwappedForALinkNeverRedirects)
{
    constexpr int rounds = 200;
    constexpr int below = 10;
    struct Told {
        const char* what;
        int trades;
        SShellError result;
    };
    const Told told[] = {{"traded away", 1, {5, 1009}}, {"traded away and back", 2, {1, 0}}};
    std::string untold; // why the rounds told step by step cannot run here
    for (int level : {1, 3, 40}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::string base = makeTempFolder("deep-swap");
        const std::string outside = base + "/outside", mirror = base + "/mirror", victim = base + "/victim";
        makeChain(outside, 1, "outside");
        fs::create_directory(mirror);
        writeFile(mirror + "/keep", "outside");
        std::string swapPoint = victim;
        for (int i = 0; i < level; ++i)
            swapPoint += "/d";
        const std::string other = mirror + "/d";
        const auto trade
            = [&] { return renameat2(AT_FDCWD, swapPoint.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0; };
        const auto prepare = [&] {
            std::error_code ec;
            if (!fs::is_symlink(other)) {
                fs::remove_all(other, ec);
                fs::create_directory_symlink(outside, other);
            }
            fs::remove_all(victim, ec);
            makeChain(victim, level + below, "inside");
        };
        const auto outsideAsItWas = [&] {
            return readFile(mirror + "/keep") == "outside" && readFile(outside + "/keep") == "outside"
                && readFile(outside + "/d/keep") == "outside"
                && entriesOf(outside) == std::set<std::string>{"d", "keep"};
        };
        for (const Told& round : told) {
            if (!untold.empty())
                break;
            SCOPED_TRACE(round.what);
            prepare();
            SShellError result = untouched();
            int stepsUp = 0, trades = 0;
            const std::string problem = testsupport::runWithCallHook(
                {__NR_openat},
                [&](const seccomp_data& call) {
                    if (std::strcmp(reinterpret_cast<const char*>(call.args[1]), "..") == 0 && ++stepsUp == 1)
                        for (int i = 0; i < round.trades; ++i)
                            trades += trade();
                    return 0;
                },
                [&] { result = deleteDir(victim, false); });
            if (!problem.empty()) {
                untold = problem;
                break;
            }
            EXPECT_EQ(trades, round.trades);
            EXPECT_EQ(result, round.result);
            ASSERT_TRUE(outsideAsItWas());
        }
        std::map<std::string, int> results;
        long swaps = 0;
        for (int round = 0; round < rounds; ++round) {
            prepare();
            brevinor::test::RepeatingThread swapper([&] { swaps += trade(); });
            const SShellError result = deleteDir(victim, false);
            swapper.stop();
            ++results["{" + std::to_string(result.category) + ", " + std::to_string(result.code) + "}"];
            ASSERT_TRUE(outsideAsItWas()) << "round " << round;
        }
        std::printf("level %d: %d rounds, %ld swaps, results:", level, rounds, swaps);
        for (const auto& [result, count] : results)
            std::printf(" %s x%d", result.c_str(), count);
        std::printf("\n");
    }
    if (!untold.empty())
        GTEST_SKIP() << "the rounds told step by step (the raced ones ran): " << untold;
}

// A user who keeps the Trash elsewhere links it in at its usual name: the link
// is followed when it and the folder it leads to are the user's own. Links
// inside the Trash are never followed, and nothing is made where a link
// leads to nothing.
TEST(DeleteDirLinux, AHomeTrashThatIsALinkIsFollowedWhenItIsTheUsers)
{
    constexpr uid_t otherUser = 65534;
    struct Case {
        const char* what;
        bool asRootOnly; // another user's item can only be made by root
        std::function<void(const std::string& base)> make; // base/data/Trash and what it leads to
        SShellError result;
    };
    const auto linkTo = [](const std::string& target) {
        return [target](const std::string& base) {
            fs::create_directory_symlink(base + target, base + "/data/Trash");
        };
    };
    const Case cases[] = {
        {"a link to the user's folder", false, linkTo("/kept"), {1, 0}},
        {"a relative link", false,
            [](const std::string& base) { fs::create_directory_symlink("../kept", base + "/data/Trash"); }, {1, 0}},
        {"a link to nothing", false, linkTo("/missing"), {1, 50}},
        {"its files folder a link", false,
            [](const std::string& base) {
                fs::create_directory_symlink(base + "/kept", base + "/data/Trash");
                fs::create_directory_symlink(base + "/outside", base + "/kept/files");
            },
            {1, 50}},
        {"its info folder a link", false,
            [](const std::string& base) {
                fs::create_directory_symlink(base + "/kept", base + "/data/Trash");
                fs::create_directory_symlink(base + "/outside", base + "/kept/info");
            },
            {1, 50}},
        {"a link to another user's folder", true,
            [](const std::string& base) {
                fs::create_directory_symlink(base + "/kept", base + "/data/Trash");
                ASSERT_EQ(chown((base + "/kept").c_str(), otherUser, otherUser), 0);
            },
            {1, 50}},
        {"another user's link", true,
            [](const std::string& base) {
                fs::create_directory_symlink(base + "/kept", base + "/data/Trash");
                ASSERT_EQ(lchown((base + "/data/Trash").c_str(), otherUser, otherUser), 0);
            },
            {1, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asRootOnly && geteuid() != 0) {
            std::printf("skipped \"%s\": only root can give an item to another user\n", c.what);
            continue;
        }
        const std::string base = makeTempFolder("linked-trash");
        for (const char* folder : {"/data", "/kept", "/outside", "/item"})
            fs::create_directory(base + folder);
        writeFile(base + "/item/inner", "x");
        c.make(base);
        brevinor::test::ScopedEnvironment environment;
        environment.set("XDG_DATA_HOME", base + "/data");
        EXPECT_EQ(deleteDir(base + "/item", true), c.result);
        EXPECT_TRUE(fs::is_empty(base + "/outside"));
        EXPECT_FALSE(fs::exists(base + "/missing"));
        if (c.result == SShellError({1, 0})) {
            EXPECT_EQ(readFile(base + "/kept/files/item/inner"), "x");
            EXPECT_EQ(recordedPath(base + "/kept/info/item.trashinfo"), base + "/item");
            EXPECT_FALSE(fs::exists(base + "/item"));
        } else {
            EXPECT_EQ(readFile(base + "/item/inner"), "x");
        }
    }
}

// Every refusal with 50 says why in the log, once, naming the path given:
// a mount point as the path, a mount below the folder (in the table, in
// another view of its file system, or met by the walk where no table can be
// read), a step the system does not support.
TEST(DeleteDirLinux, EveryRefusalSaysWhy)
{
    const std::string base = makeTempFolder("refusals");
    const std::string outside = base + "/outside", work = base + "/work", view = base + "/view";
    for (const std::string& folder : {outside, work, view})
        fs::create_directory(folder);
    writeFile(outside + "/keep", "outside");
    kestrane(); // loaded before the child process starts

    const std::string answer = inPrivateMountNamespace([&] {
        std::string refusal = mountTmpfs(work);
        if (!refusal.empty())
            return refusal;
        setenv("XDG_DATA_HOME", (work + "/data").c_str(), 1);
        const auto bind = [&](const std::string& from, const std::string& at) {
            fs::create_directories(at);
            return mount(from.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0;
        };
        if (!bind(outside, work + "/point") || !bind(outside, work + "/D/sub/m") || !bind(work, view)
            || !bind(outside, view + "/E/m"))
            return std::string("!bind mount not allowed here: ") + std::strerror(errno);
        fs::create_directories(work + "/F/sub/m");
        fs::create_directories(work + "/U");
        std::ostringstream text;
        LogCapture log;
        const auto both = [&](const std::string& path) {
            for (const bool toTrash : {false, true}) {
                log.messages.clear();
                text << (toTrash ? "trash " : "good ") << relativeTo(path, base) << ": " << deleteDir(path, toTrash)
                     << "\n";
                for (const std::string& message : log.messages)
                    text << "  " << relativeTo(message, base) << "\n";
            }
        };
        both(work + "/point");
        both(work + "/D");
        both(work + "/E");
        // Every open that reads a folder answers that the system does not
        // support it: a delete must read the folder, a move to the Trash
        // only holds its place, and the mount table tells what it holds.
        const std::string failing = testsupport::runOnFailingDisk(
            testsupport::EFailingCall::OpenFolder, EOPNOTSUPP, [&] { both(work + "/U"); });
        if (!failing.empty())
            text << "(untold: " << failing << ")\n";
        // Without /proc there is no mount table: the walk meets the mount.
        if (!bind(outside, work + "/F/sub/m") || mount("tmpfs", "/proc", "tmpfs", 0, "size=1m") != 0)
            return std::string("!/proc cannot be covered here: ") + std::strerror(errno);
        both(work + "/F");
        return text.str();
    });
    if (answer.rfind("!", 0) == 0)
        GTEST_SKIP() << answer.substr(1);
    const std::string noTable = "no mount table can be read (No such file or directory), so only the mounts a walk "
                                "of it meets are seen";
    std::string expected;
    for (const char* road : {"good ", "trash "})
        expected += std::string(road) + "B/work/point: {1, 50}\n  B/work/point is refused: it is a mount point\n";
    for (const char* road : {"good ", "trash "})
        expected += std::string(road)
            + "B/work/D: {1, 50}\n  B/work/D is refused: the mount at B/work/D/sub/m lies below it\n";
    for (const char* road : {"good ", "trash "})
        expected += std::string(road) + "B/work/E: {1, 50}\n  B/work/E is refused: the mount at B/view/E/m lies below it\n";
    // Where the calls cannot be made to fail, the other rows still run.
    const std::size_t untoldAt = answer.find("(untold: ");
    const std::string untold
        = untoldAt == std::string::npos ? "" : answer.substr(untoldAt + 9, answer.find(")\n", untoldAt) - untoldAt - 9);
    if (untold.empty())
        expected += "good B/work/U: {1, 50}\n  B/work/U is refused: the system or the file system does not support a "
                    "step of it\ntrash B/work/U: {1, 0}\n";
    else
        expected += "(untold: " + untold + ")\n";
    for (const char* road : {"good ", "trash "})
        expected += std::string(road) + "B/work/F: {1, 50}\n  B/work/F: " + noTable
            + "\n  B/work/F is refused: B/work/F/sub/m lies on another mount\n";
    EXPECT_EQ(answer, expected);
    if (!untold.empty())
        GTEST_SKIP() << "the rows of a step the system does not support (the others ran): " << untold;
}
