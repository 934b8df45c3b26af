#include "platform/random.h"

#include "platform/errors.h"

#include <cerrno>
#include <sys/random.h>

namespace quarvel::platform {

std::uint32_t randomBytes(void* buffer, std::size_t count)
{
    if (count == 0)
        return ErrorSuccess;
    if (!buffer)
        return ErrorInvalidParameter;
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t filled = 0;
    while (filled < count) {
        // Without flags the call waits for the pool to be seeded once at boot,
        // then never blocks; large requests may come back short or interrupted.
        const ssize_t got = ::getrandom(out + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errnoToWin32(errno);
        }
        filled += static_cast<std::size_t>(got);
    }
    return ErrorSuccess;
}

} // namespace quarvel::platform
