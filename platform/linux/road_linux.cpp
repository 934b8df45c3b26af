#include "platform/linux/road_linux.h"

#include "platform/private_file.h"

#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quarvel::platform {

namespace {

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

// Points the road at `target` when `roadPath` is the road now.
bool leadRoadTo(SRoad& road, const std::string& roadPath, const Fd& target)
{
    return road.road.valid() && target.valid() && nameOf(road.road) == roadPath
        && ::dup3(target.get(), road.road.get(), O_CLOEXEC) >= 0;
}

} // namespace

std::string road::through(int folder, const std::string& file)
{
    SRoad& road = theRoad();
    const std::lock_guard<std::mutex> guard(road.mutex);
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

Fd road::folderOf(const std::string& roadPath)
{
    SRoad& road = theRoad();
    const std::lock_guard<std::mutex> guard(road.mutex);
    if (!road.road.valid() || nameOf(road.road) != roadPath || !road.folder.valid())
        return Fd();
    return Fd(::fcntl(road.folder.get(), F_DUPFD_CLOEXEC, 0));
}

bool closeRoad(const SPrivateFile& place)
{
    SRoad& road = theRoad();
    const std::lock_guard<std::mutex> guard(road.mutex);
    if (!road.nowhere.valid())
        road.nowhere.reset(::memfd_create("brevinor-closed-road", MFD_CLOEXEC));
    return leadRoadTo(road, place.folder, road.nowhere);
}

bool reopenRoad(const SPrivateFile& place)
{
    SRoad& road = theRoad();
    const std::lock_guard<std::mutex> guard(road.mutex);
    return leadRoadTo(road, place.folder, road.folder);
}

} // namespace quarvel::platform
