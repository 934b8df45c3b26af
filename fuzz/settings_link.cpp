// The links at the settings file's name, which the user (a dotfiles tool) or
// another process of the user's may set to any text: the input gives the
// targets of two links, the settings file's own and a second one beside it
// that the first may lead through. Preparing the file follows them as the
// system follows them: never a crash; the links stay links with their
// targets; the file is reached exactly when the system's own lookup of the
// name ends at a regular file afterwards, and then it is that file, private
// to the user; links that never end are told as such (1921).
//
// The run is shut in a file system of its own as its root (chroot, in a
// mount namespace, and a user namespace where it is not root), so no target,
// however far it climbs, leads out of it; /proc is bound in, as the
// preparation goes through it, and so are the fuzzer's own folders.
#include "platform/errors.h"
#include "platform/private_file.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The link of the settings file and the one beside it, below folders deep
// enough that the targets have somewhere to climb to.
const char* const settingsLink = "/home/user/.config/org/Brevinor.conf";
const char* const secondLink = "/home/user/.config/org/other";

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "settings_link: %s\n", what);
        std::abort();
    }
}

void writeMap(const char* path, const std::string& line)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    require(fd >= 0, "cannot open an id map");
    require(::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()), "cannot write an id map");
    ::close(fd);
}

// The folders the fuzzer itself reads and writes, named on its command line
// (the corpus folders, the prefix of what it finds), as absolute paths.
std::vector<std::string> fuzzerFolders(int argc, char** argv)
{
    std::vector<std::string> folders;
    const std::string prefixOption = "-artifact_prefix=";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind(prefixOption, 0) == 0)
            arg = fs::path(arg.substr(prefixOption.size())).parent_path().string();
        else if (arg.empty() || arg[0] == '-')
            continue;
        std::error_code error;
        const fs::path real = fs::canonical(arg.empty() ? "." : arg, error);
        if (!error && fs::is_directory(real))
            folders.push_back(real.string());
    }
    return folders;
}

// Shuts the process in a file system of its own, mounted over /tmp in a
// mount namespace of its own: its root from now on, gone with the process.
// The fuzzer's own folders are bound in at their paths.
void enterOwnRoot(const std::vector<std::string>& keep)
{
    const std::string root = "/tmp";
    if (::geteuid() != 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        require(::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0, "no user namespace here");
        writeMap("/proc/self/setgroups", "deny");
        writeMap("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        writeMap("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    } else {
        require(::unshare(CLONE_NEWNS) == 0, "no mount namespace here");
    }
    require(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0, "cannot make the mounts private");
    // Bound before /tmp is covered: a folder of the fuzzer's may lie there.
    const std::string staging = "/dev/shm/brevinor-fuzz-binds";
    std::vector<std::string> staged;
    for (std::size_t i = 0; i < keep.size(); ++i) {
        const std::string at = staging + std::to_string(::getpid()) + "-" + std::to_string(i);
        fs::create_directories(at);
        require(::mount(keep[i].c_str(), at.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0,
                "cannot hold a folder of the fuzzer's");
        staged.push_back(at);
    }
    require(::mount("tmpfs", root.c_str(), "tmpfs", 0, "size=16m") == 0, "cannot mount the root's file system");
    require(::mkdir((root + "/proc").c_str(), 0755) == 0, "cannot make /proc");
    require(::mount("/proc", (root + "/proc").c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0, "cannot bind /proc");
    for (std::size_t i = 0; i < keep.size(); ++i) {
        const std::string at = root + keep[i];
        fs::create_directories(at);
        require(::mount(staged[i].c_str(), at.c_str(), nullptr, MS_MOVE, nullptr) == 0,
                "cannot bind a folder of the fuzzer's");
        fs::remove(staged[i]);
    }
    require(::chroot(root.c_str()) == 0 && ::chdir("/") == 0, "cannot enter the root");
}

// The tree each input starts from: the links' folder, a folder and a file
// and a FIFO beside the links, a folder higher up.
void resetTree()
{
    std::error_code ignored;
    for (const char* top : {"/home", "/x"})
        fs::remove_all(top, ignored);
    fs::create_directories("/home/user/.config/org/sub");
    fs::create_directories("/x/y");
    for (const char* file : {"/home/user/.config/org/file", "/x/y/file"}) {
        const int fd = ::open(file, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        require(fd >= 0, "cannot make a file");
        ::close(fd);
    }
    require(::mkfifo("/home/user/.config/org/fifo", 0644) == 0, "cannot make a FIFO");
}

std::string linkTarget(const char* link)
{
    std::error_code error;
    const fs::path target = fs::read_symlink(link, error);
    return error ? std::string("\n(no link)") : target.string();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    enterOwnRoot(fuzzerFolders(*argc, *argv));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A link's target is text up to a NUL, never empty; the first line is
    // the settings file's link, the second (when there is one) the other's.
    const std::string input(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 600));
    const std::size_t newline = input.find('\n');
    std::string first = input.substr(0, newline);
    std::string second = newline == std::string::npos ? std::string() : input.substr(newline + 1);
    first = first.substr(0, first.find('\0'));
    second = second.substr(0, second.find('\0'));
    if (first.empty())
        return 0;

    resetTree();
    require(::symlink(first.c_str(), settingsLink) == 0, "cannot make the link");
    if (!second.empty())
        require(::symlink(second.c_str(), secondLink) == 0, "cannot make the second link");

    using EState = quarvel::platform::SPrivateFile::EState;
    const quarvel::platform::SPrivateFile place = quarvel::platform::preparePrivateFile(settingsLink);

    require(linkTarget(settingsLink) == first, "the link was changed");
    if (!second.empty())
        require(linkTarget(secondLink) == second, "the second link was changed");

    // The system's own lookup, after the preparation made what it makes.
    struct stat looked {};
    const bool found = ::stat(settingsLink, &looked) == 0;
    const int lookupError = found ? 0 : errno;
    const bool regular = found && S_ISREG(looked.st_mode);
    require((place.state == EState::Reached) == regular, "reached differs from the system's lookup");
    if (regular) {
        struct stat reached {};
        require(::stat(place.path.c_str(), &reached) == 0, "the file reached has no name");
        require(reached.st_dev == looked.st_dev && reached.st_ino == looked.st_ino, "another file was reached");
        require((looked.st_mode & 077) == 0, "the file is not private");
    }
    if (lookupError == ELOOP)
        require(place.state == EState::Unreachable && place.problem == quarvel::platform::ErrorCantResolveFilename,
                "links that never end are not told so");
    return 0;
}
