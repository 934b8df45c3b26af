// kestr_deleteDir on an overlay file system whose layers lie on different file
// systems (a live system's squashfs under a tmpfs, a container's layers),
// mounted in a private user and mount namespace. There a file reports the
// device of the layer that holds it and a folder the overlay's, and a folder
// of the upper layer can hold a mount that the overlay does not show.
#include "deletion_runs.h"
#include "log_capture.h"
#include "test_files.h"

#include "kestrane/linux/safe_delete.h"
#include "kestrane/linux/upper_layer.h"
#include "support/repeating_thread.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace kestrane_test;
namespace fs = std::filesystem;

namespace {

// Mounts an overlay at `at` with `options`; empty, or why not after "!". In a
// user namespace the overlay keeps its marks in user extended attributes
// (userxattr): the trusted ones belong to the first namespace's root, and
// without marks it cannot rename a folder.
std::string mountOverlay(const std::string& at, const std::string& options)
{
    if (mount("overlay", at.c_str(), "overlay", 0, (options + ",userxattr").c_str()) == 0)
        return {};
    return std::string("!overlay mount not allowed here (a kernel before 5.11 allows none in a user namespace): ")
        + std::strerror(errno);
}

std::string layers(const std::string& lower, const std::string& upper, const std::string& work)
{
    return "lowerdir=" + lower + ",upperdir=" + upper + ",workdir=" + work;
}

// A fresh tmpfs at each of the two folders, one for each layer; empty, or
// why not after "!".
std::string mountLayerFileSystems(const std::string& lower, const std::string& upper)
{
    const std::string refusal = mountTmpfs(lower);
    return refusal.empty() ? mountTmpfs(upper) : refusal;
}

// Deletes each path below `base` in turn, to the Trash or for good; a line
// each: the road, the path and the answer.
std::string deleteInTurn(const std::string& base, const std::vector<std::pair<std::string, bool>>& steps)
{
    std::ostringstream text;
    for (const auto& [path, toTrash] : steps)
        text << (toTrash ? "trash " : "good ") << path << ": " << deleteDir(base + path, toTrash) << "\n";
    return text.str();
}

// The folder `folder` with a file "f" and a folder "sub" with a file "g".
void makeFolderOfFiles(const std::string& folder)
{
    fs::create_directories(folder + "/sub");
    writeFile(folder + "/f", "f");
    writeFile(folder + "/sub/g", "g");
}

// Whether the file `file` reports another device than the folder that holds
// it, as files of an overlay whose layers lie on different file systems do.
bool reportsItsLayersDevice(const std::string& file)
{
    struct stat own {};
    struct stat folder {};
    return stat(file.c_str(), &own) == 0 && stat(fs::path(file).parent_path().c_str(), &folder) == 0
        && own.st_dev != folder.st_dev;
}

// Makes the kernel forget the folders and files it keeps in memory that
// nothing holds, as it does when memory runs short; false where this process
// may not (only the machine's administrator may).
bool forgetUnheldItems()
{
    const int fd = open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = write(fd, "2", 1) == 1;
    close(fd);
    return written;
}

// The inode number of what `path` names.
ino_t inodeOf(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// A folder of files, made on the overlay or from its lower layer, and a single
// file of either kind, go whole on both roads, as `rm -rf` removes their twins
// (rm's exit status in the answer). A file that is itself a bind mount is
// still refused, before anything goes, where rm removes what it can.
TEST(OverlayLinux, AFolderOfFilesGoesAsRmRemovesIt)
{
    const std::string base = makeTempFolder("overlay-files");
    const std::string lowerFs = base + "/lower-fs", upperFs = base + "/upper-fs", ov = base + "/ov";
    for (const std::string& folder : {lowerFs, upperFs, ov})
        fs::create_directory(folder);
    writeFile(base + "/outside", "outside");
    kestrane(); // loaded before the child process starts

    const std::string answer = inPrivateMountNamespace([&] {
        std::string refusal = mountLayerFileSystems(lowerFs, upperFs);
        if (!refusal.empty())
            return refusal;
        for (const char* twin : {"", "-rm"}) {
            makeFolderOfFiles(lowerFs + "/lower/L" + twin);
            writeFile(lowerFs + "/lower/LF" + twin, "lower file");
        }
        fs::create_directories(upperFs + "/upper");
        fs::create_directories(upperFs + "/work");
        refusal = mountOverlay(ov, layers(lowerFs + "/lower", upperFs + "/upper", upperFs + "/work"));
        if (!refusal.empty())
            return refusal;
        for (const char* twin : {"", "-rm"}) {
            makeFolderOfFiles(ov + "/D" + twin);
            writeFile(ov + "/F" + twin, "new file");
            fs::create_directory(ov + "/B" + twin);
            writeFile(ov + "/B" + twin + "/b", "b");
            writeFile(ov + "/B" + twin + "/m", "mount point");
            if (mount((base + "/outside").c_str(), (ov + "/B" + twin + "/m").c_str(), nullptr, MS_BIND, nullptr) != 0)
                return std::string("!bind mount not allowed here: ") + std::strerror(errno);
        }
        makeFolderOfFiles(ov + "/T");
        writeFile(ov + "/TF", "new file");
        if (!reportsItsLayersDevice(ov + "/D/f") || !reportsItsLayersDevice(ov + "/L/f"))
            return std::string("!this overlay gives its files its own device (xino), so it cannot show the fault");
        std::ostringstream text;
        for (const char* twin : {"D-rm", "L-rm", "F-rm", "LF-rm", "B-rm"})
            text << "rm -rf " << twin << ": " << run({"rm", "-rf", ov + "/" + twin}).status << "\n";
        text << deleteInTurn(ov, {{"/D", false}, {"/L", false}, {"/F", false}, {"/LF", false}, {"/B", false},
                                     {"/T", true}, {"/TF", true}})
             << "recorded " << recordedPath(ov + "/.Trash-0/info/T.trashinfo") << "\n" << treeOf(ov);
        return text.str();
    });
    if (answer.rfind("!", 0) == 0)
        GTEST_SKIP() << answer.substr(1);
    // rm fails on the mount point alone and leaves it; the user inside the
    // namespace is 0, and the Trash at the top of the overlay records paths
    // from there.
    EXPECT_EQ(answer,
        "rm -rf D-rm: 0\nrm -rf L-rm: 0\nrm -rf F-rm: 0\nrm -rf LF-rm: 0\nrm -rf B-rm: 1\n"
        "good /D: {1, 0}\ngood /L: {1, 0}\ngood /F: {1, 0}\ngood /LF: {1, 0}\ngood /B: {1, 50}\n"
        "trash /T: {1, 0}\ntrash /TF: {1, 0}\n"
        "recorded T\n"
        ".Trash-0\n.Trash-0/files\n.Trash-0/files/T\n.Trash-0/files/T/f\n.Trash-0/files/T/sub\n"
        ".Trash-0/files/T/sub/g\n.Trash-0/files/TF\n.Trash-0/info\n.Trash-0/info/T.trashinfo\n"
        ".Trash-0/info/TF.trashinfo\n"
        "B\nB-rm\nB-rm/m\nB/b\nB/m\n");
    EXPECT_EQ(readFile(base + "/outside"), "outside");
}

// A bind mount on a folder of the upper layer is not seen through the
// overlay, yet renaming or emptying the overlay's folder renames or empties
// that upper folder, mount and all: both roads refuse such a folder before
// anything moves, also where the mount was made through another view of the
// upper layer's file system.
TEST(OverlayLinux, AMountOnTheUpperCopyOfAFolderIsNeverCrossed)
{
    const std::string base = makeTempFolder("overlay-upper");
    const std::string lowerFs = base + "/lower-fs", upperFs = base + "/upper-fs", view = base + "/view",
                      outside = base + "/outside";
    for (const std::string& folder : {lowerFs, upperFs, view, outside})
        fs::create_directory(folder);
    fs::create_directory(base + "/ov");
    for (const char* name : {"/a", "/b", "/c"})
        writeFile(outside + name, name);
    kestrane(); // loaded before the child process starts

    const std::string answer = inPrivateMountNamespace([&] {
        std::string refusal = mountLayerFileSystems(lowerFs, upperFs);
        if (!refusal.empty())
            return refusal;
        fs::create_directories(lowerFs + "/lower");
        for (const char* folder : {"/upper", "/work"})
            fs::create_directories(upperFs + folder);
        const std::string ov = base + "/ov";
        refusal = mountOverlay(ov, layers(lowerFs + "/lower", upperFs + "/upper", upperFs + "/work"));
        if (!refusal.empty())
            return refusal;
        for (const char* folder : {"/D", "/E"}) {
            fs::create_directories(ov + folder + "/sub/m");
            writeFile(ov + folder + "/f", "f");
        }
        makeFolderOfFiles(ov + "/P");
        makeFolderOfFiles(ov + "/Q");
        // Not recursive, and private: the view shows only its own mounts.
        if (mount(outside.c_str(), (upperFs + "/upper/D/sub/m").c_str(), nullptr, MS_BIND, nullptr) != 0
            || mount(upperFs.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0
            || mount(outside.c_str(), (view + "/upper/E/sub/m").c_str(), nullptr, MS_BIND, nullptr) != 0)
            return std::string("!bind mount not allowed here: ") + std::strerror(errno);
        std::ostringstream text;
        text << "D/sub/m through the overlay: " << entriesOf(ov + "/D/sub/m").size() << " entries\n"
             << deleteInTurn(base, {{"/ov/D", false}, {"/ov/D", true}, {"/ov/E", false}, {"/ov/E", true},
                                       {"/ov/P", false}, {"/ov/Q", true}})
             << "upper layer:\n" << treeOf(upperFs + "/upper");
        return text.str();
    });
    if (answer.rfind("!", 0) == 0)
        GTEST_SKIP() << answer.substr(1);
    // The mount on the upper layer shows the outside folder's files there;
    // the one made through the other view is not seen from here.
    EXPECT_EQ(answer,
        "D/sub/m through the overlay: 0 entries\n"
        "good /ov/D: {1, 50}\ntrash /ov/D: {1, 50}\ngood /ov/E: {1, 50}\ntrash /ov/E: {1, 50}\n"
        "good /ov/P: {1, 0}\ntrash /ov/Q: {1, 0}\n"
        "upper layer:\n"
        ".Trash-0\n.Trash-0/files\n.Trash-0/files/Q\n.Trash-0/files/Q/f\n.Trash-0/files/Q/sub\n"
        ".Trash-0/files/Q/sub/g\n.Trash-0/info\n.Trash-0/info/Q.trashinfo\n"
        "D\nD/f\nD/sub\nD/sub/m\nD/sub/m/a\nD/sub/m/b\nD/sub/m/c\n"
        "E\nE/f\nE/sub\nE/sub/m\n");
    EXPECT_EQ(entriesOf(outside), (std::set<std::string>{"a", "b", "c"}));
}

// A folder of the overlay that its lower layer holds, bound elsewhere (a
// mount whose root is that folder): the overlay may number it by its lower
// layer (xino=on, or both layers on one file system, as a container's are),
// so its number tells nothing of the upper layer, while the overlay's root
// tells it in every mode. A mount on the upper copy of a folder below it is
// refused on both roads before anything is deleted or moved.
TEST(OverlayLinux, AMountOnTheUpperCopyIsSeenThroughABoundLowerLayerFolder)
{
    const std::string base = makeTempFolder("overlay-bound");
    const std::string outside = base + "/outside";
    fs::create_directory(outside);
    writeFile(outside + "/keep", "outside");
    struct Layout {
        const char* name;
        bool oneFileSystem;
        const char* options;
    };
    const Layout layouts[] = {
        {"two file systems", false, ""},
        {"two file systems, xino=on", false, ",xino=on"},
        {"one file system", true, ""},
    };
    for (const Layout& layout : layouts) {
        const std::string at = base + "/" + std::to_string(&layout - layouts);
        for (const char* folder : {"/lower-fs", "/upper-fs", "/ov", "/bound"})
            fs::create_directories(at + folder);
    }
    kestrane(); // loaded before the child process starts

    const std::string answer = inPrivateMountNamespace([&] {
        std::ostringstream text;
        for (const Layout& layout : layouts) {
            const std::string at = base + "/" + std::to_string(&layout - layouts);
            const std::string lowerFs = at + "/lower-fs", ov = at + "/ov", bound = at + "/bound";
            const std::string upperFs = layout.oneFileSystem ? lowerFs : at + "/upper-fs";
            std::string refusal = layout.oneFileSystem ? mountTmpfs(lowerFs) : mountLayerFileSystems(lowerFs, upperFs);
            if (!refusal.empty())
                return refusal;
            fs::create_directories(lowerFs + "/lower/S");
            writeFile(lowerFs + "/lower/S/s", "s");
            fs::create_directories(upperFs + "/upper");
            fs::create_directories(upperFs + "/work");
            refusal = mountOverlay(
                ov, layers(lowerFs + "/lower", upperFs + "/upper", upperFs + "/work") + layout.options);
            if (!refusal.empty())
                return refusal;
            for (const char* folder : {"/D", "/E"}) {
                fs::create_directories(ov + "/S" + folder + "/sub/m");
                writeFile(ov + "/S" + folder + "/f", "f");
            }
            if (mount((ov + "/S").c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) != 0
                || mount(outside.c_str(), (upperFs + "/upper/S/D/sub/m").c_str(), nullptr, MS_BIND, nullptr) != 0
                || mount(outside.c_str(), (upperFs + "/upper/S/E/sub/m").c_str(), nullptr, MS_BIND, nullptr) != 0)
                return std::string("!bind mount not allowed here: ") + std::strerror(errno);
            text << layout.name << ": good " << deleteDir(bound + "/D", false) << ", trash "
                 << deleteDir(bound + "/E", true) << "\n"
                 << treeOf(upperFs + "/upper/S");
        }
        return text.str();
    });
    if (answer.rfind("!", 0) == 0)
        GTEST_SKIP() << answer.substr(1);
    std::string expected;
    for (const Layout& layout : layouts)
        expected += std::string(layout.name)
            + ": good {1, 50}, trash {1, 50}\n"
              "D\nD/f\nD/sub\nD/sub/m\nD/sub/m/keep\nE\nE/f\nE/sub\nE/sub/m\nE/sub/m/keep\n";
    EXPECT_EQ(answer, expected);
}

// Such an overlay numbers a folder afresh whenever the kernel has forgotten
// it (nothing held it and memory ran short), so a folder checked by its path
// must be held meanwhile for the steps after the check to know it again:
// the check by its name, the move into the Trash and the check there, on both
// roads, while the kernel keeps forgetting.
TEST(OverlayLinux, AFolderTheKernelForgetsMeanwhileIsStillTheOneChecked)
{
    using namespace quarvel::shell::platform;
    constexpr int rounds = 20;
    const std::string base = makeTempFolder("overlay-forgotten");
    const std::string lowerFs = base + "/lower-fs", upperFs = base + "/upper-fs", ov = base + "/ov";
    for (const std::string& folder : {lowerFs, upperFs, ov})
        fs::create_directory(folder);
    kestrane(); // loaded before the child process starts

    const std::string answer = inPrivateMountNamespace([&] {
        std::string refusal = mountLayerFileSystems(lowerFs, upperFs);
        if (!refusal.empty())
            return refusal;
        fs::create_directories(lowerFs + "/lower");
        fs::create_directories(upperFs + "/upper");
        fs::create_directories(upperFs + "/work");
        refusal = mountOverlay(ov, layers(lowerFs + "/lower", upperFs + "/upper", upperFs + "/work"));
        if (!refusal.empty())
            return refusal;
        makeFolderOfFiles(ov + "/D");
        fs::create_directory(ov + "/to");
        const ino_t before = inodeOf(ov + "/D");
        if (!forgetUnheldItems())
            return std::string("!the kernel's memory of files cannot be cleared here: ") + std::strerror(errno);
        if (inodeOf(ov + "/D") == before)
            return std::string("!this overlay keeps its folders' numbers (xino), so it cannot show the fault");
        std::ostringstream text;
        HeldItem held;
        text << "held: " << holdItem(ov + "/D", held).value() << "\n";
        forgetUnheldItems();
        text << "checked by its name: " << refuseMountsBelow(held).value() << "\n";
        forgetUnheldItems();
        const quarvel::platform::Fd to(open((ov + "/to").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        const bool done = moveHeldItem(held, to.get(), "D", -1).moved == EMoved::Done;
        text << "moved: " << (done ? "done" : "not done") << "\n";
        std::map<std::string, int> results;
        for (int round = 0; round < rounds; ++round) {
            for (const char* road : {"trash", "good"})
                makeFolderOfFiles(ov + "/" + road + std::to_string(round));
        }
        {
            const brevinor::test::RepeatingThread forgetting(forgetUnheldItems);
            for (int round = 0; round < rounds; ++round) {
                for (const char* road : {"trash", "good"}) {
                    std::ostringstream result;
                    result << road << " " << deleteDir(ov + "/" + road + std::to_string(round), road[0] == 't');
                    ++results[result.str()];
                }
            }
        }
        for (const auto& [result, count] : results)
            text << result << " x" << count << "\n";
        text << "in the Trash: " << entriesOf(ov + "/.Trash-0/files").size() << ", with "
             << entriesOf(ov + "/.Trash-0/info").size() << " information files\n"
             << "moved as checked: " << readFile(ov + "/to/D/sub/g") << "\n";
        return text.str();
    });
    if (answer.rfind("!", 0) == 0)
        GTEST_SKIP() << answer.substr(1);
    const std::string count = std::to_string(rounds);
    EXPECT_EQ(answer,
        "held: 0\nchecked by its name: 0\nmoved: done\n"
        "good {1, 0} x" + count + "\ntrash {1, 0} x" + count + "\n"
        "in the Trash: " + count + ", with " + count + " information files\n"
        "moved as checked: g\n");
}

namespace {

// Whether the kernel names the overlay's folder at `path` by a handle of the
// overlay's own (its record of the layer that holds it), as Linux 6.6 on does.
bool overlayNamesItsFolders(const std::string& path)
{
    constexpr int handleThatNames = 0x200; // AT_HANDLE_FID
    alignas(file_handle) unsigned char buffer[sizeof(file_handle) + MAX_HANDLE_SZ];
    auto* handle = reinterpret_cast<file_handle*>(buffer);
    handle->handle_bytes = MAX_HANDLE_SZ;
    int mountId = 0;
    return name_to_handle_at(AT_FDCWD, path.c_str(), handle, &mountId, handleThatNames) == 0
        && (handle->handle_type == 0xf8 || handle->handle_type == 0xfb);
}

// The inode number the listing of `folder` gives its "." entry.
ino_t listedInodeOf(const std::string& folder)
{
    ino_t inode = 0;
    if (DIR* listing = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(listing))
            if (std::strcmp(entry->d_name, ".") == 0)
                inode = entry->d_ino;
        closedir(listing);
    }
    return inode;
}

// What the log said, in the order of the messages' texts (a message said
// twice shows twice), below `base` written from "B".
std::string saidSorted(const LogCapture& log, const std::string& base)
{
    std::multiset<std::string> said;
    for (const std::string& message : log.messages)
        said.insert("  " + relativeTo(message, base) + "\n");
    std::string text;
    for (const std::string& line : said)
        text += line;
    return text;
}

} // namespace

// Where the upper layer of an overlay cannot be reached by the path the mount
// table names (its file system detached after the overlay was made, as at
// the root of a container; moved away; a path the mounter gave relative to
// its own folder), or what is at that path now is not the overlay's upper
// layer (another folder, a twin file system made the same way), or no mount
// table can be read, a folder of files goes on both roads as `rm -rf` takes
// its twin: the check of its copy there has nothing it could check. A mount
// in what stands at the path now is no reason to refuse. A read-only overlay
// has no upper layer; its folders fail as rm fails. The log says what was not
// seen.
TEST(OverlayLinux, AFolderWhoseUpperLayerIsOutOfReachGoesAsRmRemovesIt)
{
    const std::string base = makeTempFolder("overlay-unreached");
    const std::string lowerFs = base + "/lower-fs", outside = base + "/outside";
    fs::create_directory(lowerFs);
    fs::create_directory(outside);
    writeFile(outside + "/keep", "outside");
    struct Scenario {
        const char* name;
        // What becomes of the upper layer once the folders are made; empty,
        // or what went wrong.
        std::function<std::string(const std::string& upperFs)> after;
    };
    const auto mountOutsideOn = [&](const std::string& folder) {
        fs::create_directories(folder);
        return mount(outside.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0
            ? std::string()
            : std::string("failed: bind mount: ") + std::strerror(errno);
    };
    const Scenario scenarios[] = {
        {"detached",
            [](const std::string& upperFs) {
                return umount2(upperFs.c_str(), MNT_DETACH) == 0 ? std::string() : std::string("failed: detach");
            }},
        {"moved",
            [](const std::string& upperFs) {
                fs::rename(upperFs + "/upper", upperFs + "/upper-moved");
                return std::string();
            }},
        {"another-folder",
            [&](const std::string& upperFs) {
                fs::rename(upperFs + "/upper", upperFs + "/upper-old");
                return mountOutsideOn(upperFs + "/upper/G/sub");
            }},
        {"twin",
            [&](const std::string& upperFs) {
                if (umount2(upperFs.c_str(), MNT_DETACH) != 0 || !mountTmpfs(upperFs).empty())
                    return std::string("failed: no twin file system");
                fs::create_directory(upperFs + "/upper");
                fs::create_directory(upperFs + "/work");
                return mountOutsideOn(upperFs + "/upper/G/sub");
            }},
        {"relative", nullptr},
        {"read-only", nullptr},
        {"no-table", nullptr},
    };
    for (const auto& scenario : scenarios) {
        fs::create_directory(base + "/u-" + scenario.name);
        fs::create_directory(base + "/o-" + scenario.name);
    }
    kestrane(); // loaded before the child process starts

    const std::string answer = inPrivateMountNamespace([&] {
        std::string refusal = mountTmpfs(lowerFs);
        if (!refusal.empty())
            return refusal;
        std::ostringstream text;
        std::vector<std::string> overlays;
        for (const auto& scenario : scenarios) {
            const std::string name = scenario.name, upperFs = base + "/u-" + name, ov = base + "/o-" + name;
            fs::create_directories(lowerFs + "/" + name);
            if (name == "read-only") {
                fs::create_directories(lowerFs + "/" + name + "-2");
                for (const char* folder : {"/G", "/T", "/R"})
                    makeFolderOfFiles(lowerFs + "/" + name + folder);
                if (mount("overlay", ov.c_str(), "overlay", 0,
                        ("lowerdir=" + lowerFs + "/" + name + ":" + lowerFs + "/" + name + "-2").c_str()) != 0)
                    return std::string("!read-only overlay not allowed here: ") + std::strerror(errno);
                continue;
            }
            refusal = mountTmpfs(upperFs);
            if (!refusal.empty())
                return refusal;
            fs::create_directory(upperFs + "/upper");
            fs::create_directory(upperFs + "/work");
            // Named relative to the folder of the mounting process.
            if (name == "relative") {
                if (chdir(upperFs.c_str()) != 0)
                    return std::string("failed: chdir");
                refusal = mountOverlay(ov, layers(lowerFs + "/" + name, "upper", "work"));
                if (chdir("/") != 0)
                    return std::string("failed: no way back from the upper file system");
            } else {
                refusal = mountOverlay(ov, layers(lowerFs + "/" + name, upperFs + "/upper", upperFs + "/work"));
            }
            if (!refusal.empty())
                return refusal;
            for (const char* folder : {"/G", "/T", "/R"})
                makeFolderOfFiles(ov + folder);
            if (scenario.after)
                if (const std::string failed = scenario.after(upperFs); !failed.empty())
                    return failed;
        }
        text << "named by a handle: " << overlayNamesItsFolders(base + "/o-twin") << "\n"
             << "twin numbered alike: " << (listedInodeOf(base + "/o-twin") == inodeOf(base + "/u-twin/upper"))
             << "\n";
        for (const auto& scenario : scenarios) {
            const std::string ov = base + "/o-" + scenario.name;
            // Without /proc there is no mount table to read.
            if (std::string(scenario.name) == "no-table"
                && mount("tmpfs", "/proc", "tmpfs", 0, "size=1m") != 0)
                return std::string("!/proc cannot be covered here: ") + std::strerror(errno);
            const LogCapture log;
            text << scenario.name << ": rm -rf " << run({"rm", "-rf", ov + "/R"}).status << ", good "
                 << deleteDir(ov + "/G", false) << ", trash " << deleteDir(ov + "/T", true) << "\n"
                 << saidSorted(log, base);
            std::set<std::string> left = entriesOf(ov);
            left.erase(".Trash-0");
            for (const std::string& name : left)
                text << "  left " << name << "\n";
        }
        text << "outside: " << readFile(outside + "/keep") << "\n";
        return text.str();
    });
    if (answer.rfind("!", 0) == 0)
        GTEST_SKIP() << answer.substr(1);
    // On a kernel that names no overlay folder by a handle of its own, what
    // stands at the path is told only by its inode number, which the twin
    // shares: it is taken for the upper layer, and its mount refuses.
    const bool byHandle = answer.rfind("named by a handle: 1\n", 0) == 0;
    const auto notReached = [](const std::string& name, const std::string& why) {
        std::string said;
        for (const char* folder : {"/G", "/T"})
            said += "  B/o-" + name + folder + " lies on an overlay whose upper layer is not reached (" + why
                + "): what is mounted on its copy there is not seen\n";
        return said;
    };
    const std::string noPath = "the mount table names no upper layer by an absolute path";
    const std::string twin = byHandle
        ? "twin: rm -rf 0, good {1, 0}, trash {1, 0}\n"
            + notReached("twin", "the overlay does not tell that B/u-twin/upper here is its upper layer")
        : "twin: rm -rf 0, good {1, 50}, trash {1, 0}\n"
          "  B/o-twin/G is refused: the mount at B/u-twin/upper/G/sub lies at or below its copy B/u-twin/upper/G in "
          "the upper layer of its overlay\n"
          "  left G\n";
    EXPECT_EQ(answer,
        std::string("named by a handle: ") + (byHandle ? "1" : "0") + "\n" + "twin numbered alike: 1\n"
        + "detached: rm -rf 0, good {1, 0}, trash {1, 0}\n"
        + notReached("detached", "no folder is at B/u-detached/upper here (No such file or directory)")
        + "moved: rm -rf 0, good {1, 0}, trash {1, 0}\n"
        + notReached("moved", "no folder is at B/u-moved/upper here (No such file or directory)")
        + "another-folder: rm -rf 0, good {1, 0}, trash {1, 0}\n"
        + notReached(
            "another-folder", "the overlay does not tell that B/u-another-folder/upper here is its upper layer")
        + twin
        + "relative: rm -rf 0, good {1, 0}, trash {1, 0}\n" + notReached("relative", noPath)
        + "read-only: rm -rf 1, good {1, 5}, trash {1, 50}\n"
        + "  B/o-read-only/G lies on an overlay whose upper layer is not reached (" + noPath
        + "): what is mounted on its copy there is not seen\n"
          "  B/o-read-only/T is refused: no Trash can take it (Read-only file system)\n"
          "  B/o-read-only/T lies on an overlay whose upper layer is not reached (" + noPath
        + "): what is mounted on its copy there is not seen\n"
          "  left G\n  left R\n  left T\n"
          "no-table: rm -rf 0, good {1, 0}, trash {1, 0}\n"
          "  B/o-no-table/G: no mount table can be read (No such file or directory), so only the mounts a walk of "
          "it meets are seen\n"
          "  B/o-no-table/T: no mount table can be read (No such file or directory), so only the mounts a walk of "
          "it meets are seen\n"
          "outside: outside\n");
}

// The folder at the path the mount table names is taken for the overlay's
// upper layer only when the overlay tells it is: by its own file handle of
// its top folder, which names the upper layer's file system and the folder's
// handle there, where the kernel gives one (an overlay the administrator
// mounted, on Linux 6.6 on); else by the inode number the overlay lists for
// that folder, which a twin file system made alike shares. Both as the
// administrator and in a user namespace, where the overlay gives no such
// handle.
TEST(OverlayLinux, TheUpperLayerIsTheFolderTheOverlayTellsOf)
{
    using namespace quarvel::shell::platform;
    const std::string base = makeTempFolder("overlay-identity");
    const std::string lowerFs = base + "/lower-fs", upperFs = base + "/upper-fs", twinFs = base + "/twin-fs",
                      ov = base + "/ov", ovx = base + "/ovx";
    for (const std::string& folder : {lowerFs, upperFs, twinFs, ov, ovx})
        fs::create_directory(folder);
    for (const bool ownUsers : {true, false}) {
        SCOPED_TRACE(ownUsers ? "in a user namespace" : "as the administrator");
        const std::string answer = inPrivateMountNamespace(
            [&] {
                std::string refusal = mountLayerFileSystems(lowerFs, upperFs);
                if (refusal.empty())
                    refusal = mountTmpfs(twinFs);
                if (!refusal.empty())
                    return refusal;
                fs::create_directory(lowerFs + "/lower");
                for (const char* folder : {"/upper", "/work", "/upper-x", "/work-x", "/other"})
                    fs::create_directory(upperFs + folder);
                fs::create_directory(twinFs + "/upper");
                refusal = mountOverlay(ov, layers(lowerFs + "/lower", upperFs + "/upper", upperFs + "/work"));
                if (refusal.empty())
                    refusal = mountOverlay(ovx,
                        layers(lowerFs + "/lower", upperFs + "/upper-x", upperFs + "/work-x") + ",xino=on");
                if (!refusal.empty())
                    return refusal;
                std::ostringstream text;
                text << "named by a handle: " << overlayNamesItsFolders(ov) << "\n"
                     << "twin numbered alike: " << (inodeOf(twinFs + "/upper") == inodeOf(upperFs + "/upper")) << "\n";
                const std::pair<std::string, std::string> rows[] = {
                    {ov, upperFs + "/upper"},
                    {ovx, upperFs + "/upper-x"},
                    {ov, upperFs + "/other"},
                    {ov, twinFs + "/upper"},
                };
                for (const auto& [overlay, candidate] : rows) {
                    const quarvel::platform::Fd top(open(overlay.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
                    const quarvel::platform::Fd folder(open(candidate.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
                    const std::optional<bool> byHandle = isUpperCopyByHandle(top.get(), folder.get());
                    text << relativeTo(candidate, base) << ": by number "
                         << (isUpperCopyByNumber(top.get(), folder.get()) ? "same" : "other") << ", by handle "
                         << (!byHandle ? "none" : *byHandle ? "same" : "other") << "\n";
                }
                return text.str();
            },
            ownUsers);
        if (answer.rfind("!", 0) == 0) {
            std::printf("skipped: %s\n", answer.c_str() + 1);
            continue;
        }
        const bool byHandle = answer.rfind("named by a handle: 1\n", 0) == 0;
        const auto handle = [&](const char* said) { return std::string(byHandle ? said : "none"); };
        EXPECT_EQ(answer,
            std::string("named by a handle: ") + (byHandle ? "1" : "0") + "\ntwin numbered alike: 1\n"
                + "B/upper-fs/upper: by number same, by handle " + handle("same") + "\n"
                + "B/upper-fs/upper-x: by number same, by handle " + handle("same") + "\n"
                + "B/upper-fs/other: by number other, by handle " + handle("other") + "\n"
                + "B/twin-fs/upper: by number same, by handle " + handle("other") + "\n");
    }
}

// A folder that the overlay's lower layer holds cannot move on an overlay
// without redirect_dir (the kernel's default): its rename into the Trash is
// refused (EXDEV), as `gio trash` finds too, and the log says so; nothing
// moved. With redirect_dir (which only the administrator's overlays can have:
// it keeps its marks in trusted extended attributes) the same folder goes.
TEST(OverlayLinux, ALowerLayerFolderTheSystemWillNotMoveSaysWhy)
{
    const std::string base = makeTempFolder("overlay-lower");
    const std::string lowerFs = base + "/lower-fs", upperFs = base + "/upper-fs", ov = base + "/ov";
    for (const std::string& folder : {lowerFs, upperFs, ov})
        fs::create_directory(folder);
    kestrane(); // loaded before the child process starts

    for (const bool redirect : {false, true}) {
        const std::string answer = inPrivateMountNamespace(
            [&] {
                std::string refusal = mountLayerFileSystems(lowerFs, upperFs);
                if (!refusal.empty())
                    return refusal;
                makeFolderOfFiles(lowerFs + "/lower/L");
                fs::create_directories(upperFs + "/upper");
                fs::create_directories(upperFs + "/work");
                const std::string options = layers(lowerFs + "/lower", upperFs + "/upper", upperFs + "/work");
                if (!redirect)
                    refusal = mountOverlay(ov, options);
                else if (mount("overlay", ov.c_str(), "overlay", 0, (options + ",redirect_dir=on").c_str()) != 0)
                    refusal = std::string("!no overlay with redirect_dir here: ") + std::strerror(errno);
                if (!refusal.empty())
                    return refusal;
                const LogCapture log;
                std::ostringstream text;
                text << deleteDir(ov + "/L", true) << "\n";
                for (const std::string& message : log.messages)
                    text << relativeTo(message, base) << "\n";
                std::set<std::string> left = entriesOf(ov);
                left.erase(".Trash-0");
                for (const std::string& name : left)
                    text << "left " << name << "\n" << treeOf(ov + "/" + name);
                return text.str();
            },
            !redirect);
        if (answer.rfind("!", 0) == 0) {
            std::printf("skipped: %s\n", answer.c_str() + 1);
            continue;
        }
        EXPECT_EQ(answer,
            redirect ? "{1, 0}\n"
                     : "{1, 50}\n"
                       "B/ov/L is refused: the system will not move it into the Trash B/ov/.Trash-0 (Invalid "
                       "cross-device link): an overlay without redirect_dir moves no folder that its lower layer "
                       "holds\n"
                       "left L\nf\nsub\nsub/g\n");
    }
}
