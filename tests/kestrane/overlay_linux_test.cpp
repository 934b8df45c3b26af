// kestr_deleteDir on an overlay file system whose layers lie on different file
// systems (a live system's squashfs under a tmpfs, a container's layers),
// mounted in a private user and mount namespace. There a file reports the
// device of the layer that holds it and a folder the overlay's, and a folder
// of the upper layer can hold a mount that the overlay does not show.
#include "deletion_runs.h"
#include "test_files.h"

#include "kestrane/linux/safe_delete.h"
#include "support/repeating_thread.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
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
// upper layer's file system. Where the upper layer cannot be found (the
// options name it by a relative path, it has moved since, or there is none),
// the folder is refused rather than taken for one without mounts.
TEST(OverlayLinux, AMountOnTheUpperCopyOfAFolderIsNeverCrossed)
{
    const std::string base = makeTempFolder("overlay-upper");
    const std::string lowerFs = base + "/lower-fs", upperFs = base + "/upper-fs", view = base + "/view",
                      outside = base + "/outside";
    for (const std::string& folder : {lowerFs, upperFs, view, outside})
        fs::create_directory(folder);
    for (const char* name : {"/ov", "/relative", "/moved", "/read-only"})
        fs::create_directory(base + name);
    for (const char* name : {"/a", "/b", "/c"})
        writeFile(outside + name, name);
    kestrane(); // loaded before the child process starts

    const std::string answer = inPrivateMountNamespace([&] {
        std::string refusal = mountLayerFileSystems(lowerFs, upperFs);
        if (!refusal.empty())
            return refusal;
        for (const char* folder : {"/lower", "/lower-2", "/lower-3/X", "/lower-4"})
            fs::create_directories(lowerFs + folder);
        writeFile(lowerFs + "/lower-3/X/f", "f");
        for (const char* folder : {"/upper", "/work", "/upper-2", "/work-2", "/upper-3", "/work-3"})
            fs::create_directories(upperFs + folder);
        const std::string ov = base + "/ov";
        refusal = mountOverlay(ov, layers(lowerFs + "/lower", upperFs + "/upper", upperFs + "/work"));
        // Named relative to the folder of the mounting process.
        if (refusal.empty() && chdir(upperFs.c_str()) == 0) {
            refusal = mountOverlay(base + "/relative", layers(lowerFs + "/lower-2", "upper-2", "work-2"));
            if (chdir("/") != 0)
                return std::string("failed: no way back from the upper file system");
        }
        if (refusal.empty())
            refusal = mountOverlay(base + "/moved", layers(lowerFs + "/lower-2", upperFs + "/upper-3",
                upperFs + "/work-3"));
        // Without an upper layer the overlay is read-only.
        if (refusal.empty() && mount("overlay", (base + "/read-only").c_str(), "overlay", 0,
                ("lowerdir=" + lowerFs + "/lower-3:" + lowerFs + "/lower-4").c_str()) != 0)
            refusal = std::string("!read-only overlay not allowed here: ") + std::strerror(errno);
        if (!refusal.empty())
            return refusal;
        for (const char* folder : {"/D", "/E"}) {
            fs::create_directories(ov + folder + "/sub/m");
            writeFile(ov + folder + "/f", "f");
        }
        makeFolderOfFiles(ov + "/P");
        makeFolderOfFiles(ov + "/Q");
        makeFolderOfFiles(base + "/relative/X");
        makeFolderOfFiles(base + "/moved/X");
        fs::rename(upperFs + "/upper-3", upperFs + "/upper-3-moved");
        // Not recursive, and private: the view shows only its own mounts.
        if (mount(outside.c_str(), (upperFs + "/upper/D/sub/m").c_str(), nullptr, MS_BIND, nullptr) != 0
            || mount(upperFs.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0
            || mount(outside.c_str(), (view + "/upper/E/sub/m").c_str(), nullptr, MS_BIND, nullptr) != 0)
            return std::string("!bind mount not allowed here: ") + std::strerror(errno);
        std::ostringstream text;
        text << "D/sub/m through the overlay: " << entriesOf(ov + "/D/sub/m").size() << " entries\n"
             << deleteInTurn(base, {{"/ov/D", false}, {"/ov/D", true}, {"/ov/E", false}, {"/ov/E", true},
                                       {"/relative/X", false}, {"/relative/X", true}, {"/moved/X", false},
                                       {"/read-only/X", false}, {"/ov/P", false}, {"/ov/Q", true}})
             << "upper layer:\n" << treeOf(upperFs + "/upper") << "outside the overlay:\n"
             << treeOf(base + "/relative") << treeOf(base + "/moved") << treeOf(base + "/read-only");
        return text.str();
    });
    if (answer.rfind("!", 0) == 0)
        GTEST_SKIP() << answer.substr(1);
    // The mount on the upper layer shows the outside folder's files there;
    // the one made through the other view is not seen from here.
    EXPECT_EQ(answer,
        "D/sub/m through the overlay: 0 entries\n"
        "good /ov/D: {1, 50}\ntrash /ov/D: {1, 50}\ngood /ov/E: {1, 50}\ntrash /ov/E: {1, 50}\n"
        "good /relative/X: {1, 50}\ntrash /relative/X: {1, 50}\ngood /moved/X: {1, 50}\n"
        "good /read-only/X: {1, 50}\ngood /ov/P: {1, 0}\ntrash /ov/Q: {1, 0}\n"
        "upper layer:\n"
        ".Trash-0\n.Trash-0/files\n.Trash-0/files/Q\n.Trash-0/files/Q/f\n.Trash-0/files/Q/sub\n"
        ".Trash-0/files/Q/sub/g\n.Trash-0/info\n.Trash-0/info/Q.trashinfo\n"
        "D\nD/f\nD/sub\nD/sub/m\nD/sub/m/a\nD/sub/m/b\nD/sub/m/c\n"
        "E\nE/f\nE/sub\nE/sub/m\n"
        "outside the overlay:\n"
        "X\nX/f\nX/sub\nX/sub/g\n"
        "X\nX/f\nX/sub\nX/sub/g\n"
        "X\nX/f\n");
    EXPECT_EQ(entriesOf(outside), (std::set<std::string>{"a", "b", "c"}));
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
        text << "moved: " << moveHeldItem(held, to.get(), "D", -1).value() << "\n";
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
        "held: 0\nchecked by its name: 0\nmoved: 0\n"
        "good {1, 0} x" + count + "\ntrash {1, 0} x" + count + "\n"
        "in the Trash: " + count + ", with " + count + " information files\n"
        "moved as checked: g\n");
}
