#include "platform/linux/road_linux.h"

#include "platform/linux/fd_posix.h"
#include "platform/private_file.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quarvel::platform {

namespace {

const char* const roadFolderPrefix = "brevinor-road-";

// Removes the road folder `path` with what it holds (links and a file), when
// it is the user's.
void removeRoadFolder(const std::string& path)
{
    Fd road;
    struct stat info{};
    if (openAt(AT_FDCWD, path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW, road) != 0 || ::fstat(road.get(), &info) != 0
        || info.st_uid != ::geteuid())
        return;
    std::vector<std::string> entries;
    forEachEntry(road.get(), [&](const dirent& entry) { entries.emplace_back(entry.d_name); });
    for (const std::string& entry : entries)
        ::unlinkat(road.get(), entry.c_str(), 0);
    ::rmdir(path.c_str());
}

// Removes the road folders in `base` that processes which have ended left
// (a process killed keeps its own): those named for a process that is not
// there.
void removeEndedRoads(const std::string& base)
{
    Fd folder;
    if (openAt(AT_FDCWD, base.c_str(), O_PATH | O_DIRECTORY, folder) != 0)
        return;
    std::vector<std::string> ended;
    forEachEntry(folder.get(), [&](const dirent& entry) {
        const std::string name = entry.d_name;
        if (name.rfind(roadFolderPrefix, 0) != 0)
            return;
        char* end = nullptr;
        const long process = std::strtol(name.c_str() + std::strlen(roadFolderPrefix), &end, 10);
        if (process > 0 && *end == '-' && ::kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH)
            ended.push_back(base + "/" + name);
    });
    for (const std::string& road : ended)
        removeRoadFolder(road);
}

// Where /proc is not there: a link of the process's own to the folder by
// name, in a private folder (0700) beside a file, `closed`, the link leads to
// while closed, below which no name leads anywhere.
struct SLinkRoad {
    std::string folder;
    // How many links it has made: the next one's name.
    int linksMade = 0;
    std::string link;
    std::string of;
    std::string target;

    ~SLinkRoad()
    {
        if (!folder.empty())
            removeRoadFolder(folder);
    }

    std::string closedPath() const { return folder + "/closed"; }

    // Points the link at `to`, in one step (a new link renamed over it).
    bool leadTo(const std::string& to) const
    {
        const std::string next = link + ".next";
        ::unlink(next.c_str());
        return ::symlink(to.c_str(), next.c_str()) == 0 && ::rename(next.c_str(), link.c_str()) == 0;
    }

    // The private folder, in the user's run-time folder or else the
    // temporary folder, made on first use and named for the process.
    bool ready()
    {
        if (!folder.empty())
            return true;
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        std::error_code error;
        std::string base = runtime && runtime[0] == '/' ? runtime : std::string();
        if (base.empty() || !std::filesystem::is_directory(base, error))
            base = std::filesystem::temp_directory_path(error).string();
        removeEndedRoads(base);
        std::string made = base + "/" + roadFolderPrefix + std::to_string(::getpid()) + "-XXXXXX";
        if (error || !::mkdtemp(made.data()))
            return false;
        Fd file;
        openAt(AT_FDCWD, (made + "/closed").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, file, 0600);
        if (!file.valid()) {
            ::rmdir(made.c_str());
            return false;
        }
        folder = std::move(made);
        return true;
    }

    std::string through(const std::string& folderPath, const std::string& file)
    {
        if (folderPath.empty() || !ready())
            return {};
        if (link.empty() || of != file) {
            if (!link.empty())
                ::unlink(link.c_str());
            link = folder + "/" + std::to_string(++linksMade);
            of = file;
        }
        target = folderPath;
        return leadTo(target) ? link : std::string();
    }
};

// QSettings keeps what it read and what waits to be written under the name it
// was given, so the name stays the same from store to store: the road is one
// descriptor, pointed at the folder each preparation opens.
struct SRoad {
    std::mutex mutex;
    Fd road;
    std::string of;
    // What the road leads to when open, and when closed: a file, below which
    // no name leads anywhere.
    Fd folder;
    Fd nowhere;
    SLinkRoad link;
};

SRoad& theRoad()
{
    static SRoad road;
    return road;
}

std::string nameOf(const Fd& road)
{
    return "/proc/self/fd/" + std::to_string(road.get());
}

bool isLink(const SRoad& road, const std::string& roadPath)
{
    return !road.link.link.empty() && road.link.link == roadPath;
}

// Points the road `roadPath` at `target` (a descriptor, or for a link the
// path `linkTarget`) when it is the road now.
bool leadRoadTo(SRoad& road, const std::string& roadPath, const Fd& target, const std::string& linkTarget)
{
    if (isLink(road, roadPath))
        return road.link.leadTo(linkTarget);
    return road.road.valid() && target.valid() && nameOf(road.road) == roadPath
        && ::dup3(target.get(), road.road.get(), O_CLOEXEC) >= 0;
}

// The road through /proc, or empty where it does not lead to `folder`.
std::string procRoad(SRoad& road, int folder, const std::string& file)
{
    if (road.road.valid() && road.of == file) {
        if (::dup3(folder, road.road.get(), O_CLOEXEC) < 0)
            return std::string();
    } else {
        Fd next(::fcntl(folder, F_DUPFD_CLOEXEC, road.road.valid() ? road.road.get() + 1 : 0));
        if (!next.valid())
            return std::string();
        road.road = std::move(next);
        road.of = file;
    }
    road.folder.reset(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    const std::string through = nameOf(road.road);
    struct stat reached{};
    struct stat opened{};
    if (!road.folder.valid() || ::stat(through.c_str(), &reached) != 0 || ::fstat(folder, &opened) != 0
        || reached.st_dev != opened.st_dev || reached.st_ino != opened.st_ino)
        return std::string();
    return through;
}

} // namespace

std::string road::through(int folder, const std::string& folderPath, const std::string& file)
{
    SRoad& road = theRoad();
    const std::lock_guard<std::mutex> guard(road.mutex);
    const std::string proc = procRoad(road, folder, file);
    return proc.empty() ? road.link.through(folderPath, file) : proc;
}

Fd road::folderOf(const std::string& roadPath)
{
    SRoad& road = theRoad();
    const std::lock_guard<std::mutex> guard(road.mutex);
    Fd folder;
    if (isLink(road, roadPath))
        openAt(AT_FDCWD, road.link.target.c_str(), O_PATH | O_DIRECTORY, folder);
    else if (road.road.valid() && nameOf(road.road) == roadPath && road.folder.valid())
        folder.reset(::fcntl(road.folder.get(), F_DUPFD_CLOEXEC, 0));
    return folder;
}

bool closeRoad(const SPrivateFile& place)
{
    SRoad& road = theRoad();
    const std::lock_guard<std::mutex> guard(road.mutex);
    if (!road.nowhere.valid())
        road.nowhere.reset(::memfd_create("brevinor-closed-road", MFD_CLOEXEC));
    return leadRoadTo(road, place.folder, road.nowhere, road.link.closedPath());
}

bool reopenRoad(const SPrivateFile& place)
{
    SRoad& road = theRoad();
    const std::lock_guard<std::mutex> guard(road.mutex);
    return leadRoadTo(road, place.folder, road.folder, road.link.target);
}

} // namespace quarvel::platform
