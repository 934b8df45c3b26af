#include "platform/fd.h"

#include <cerrno>
#include <unistd.h>

namespace quarvel::platform {

int Fd::closeDescriptor(int fd) noexcept
{
    return ::close(fd) != 0 ? errno : 0;
}

} // namespace quarvel::platform
