// The text of the settings' lock file, which another process writes: a save
// that finds the lock held reads its first line and the process id it names,
// to say what it waits for. Never a crash or a read past the line: the line
// is the text up to its first line end, at most 64 bytes of it, and the
// process it names is one the line spells in digits (blanks around them, up
// to a zero byte, as QLockFile reads it), or none.
#include "app/settings/settings_lock.h"
#include "fuzz_support.h"
#include "platform/private_file.h"
#include "platform/private_file_lock.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using quarvel::platform::SLockFileState;
    static const quarvel::platform::SPrivateFile place =
        quarvel::platform::preparePrivateFile(fuzz_support::scratchFolder() + "/Brevinor.conf");
    if (place.state != quarvel::platform::SPrivateFile::EState::Reached)
        std::abort();
    const std::string lock = fuzz_support::writeScratchFile(data, size, "Brevinor.conf.lock");
    // Held, as its holder holds it while it lives.
    const int held = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    if (held < 0 || ::flock(held, LOCK_EX) != 0)
        std::abort();
    const SLockFileState state = quarvel::platform::clearLockFile(place, "Brevinor.conf.lock");
    ::close(held);
    if (state.state != SLockFileState::EState::Held)
        std::abort();
    const std::string head(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 64));
    if (state.firstLine != head.substr(0, head.find('\n')))
        std::abort();
    const qint64 holder = quarvel::settings::lockHolder(state.firstLine);
    if (holder < 0)
        std::abort();
    if (holder > 0) {
        // Digits, with blanks around them at most (and a sign), up to a
        // zero byte, where Qt's reading of the number ends too.
        const QByteArray digits = QByteArray(state.firstLine.c_str()).trimmed();
        for (int i = 0; i < digits.size(); ++i)
            if (!(digits[i] >= '0' && digits[i] <= '9') && !(i == 0 && (digits[i] == '+' || digits[i] == '-')))
                std::abort();
    }
    return 0;
}
