/*
 * Asks the kernel for the running executable's path and the caller's process and thread ids; a
 * failed path lookup yields empty strings.
 */
#include "platform/process.h"

#include <climits>
#include <sys/syscall.h>
#include <unistd.h>

namespace quarvel::platform {

std::string programPath()
{
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0)
        return {};
    // readlink writes no terminating zero, so its count sets the length.
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::string programDir()
{
    const std::string path = programPath();
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    // The slash stays: /opt/app/run gives /opt/app/.
    return path.substr(0, slash + 1);
}

std::uint64_t currentProcessId()
{
    return static_cast<std::uint64_t>(::getpid());
}

std::uint64_t currentThreadId()
{
    return static_cast<std::uint64_t>(::syscall(SYS_gettid));
}

} // namespace quarvel::platform
