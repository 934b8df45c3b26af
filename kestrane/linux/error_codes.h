#pragma once
// The two number spaces of the deletion and the Trash, as types of their own:
// an errno value, as the system calls give it, and the shell file
// operation's number, which the caller receives. The same number means
// different things in each (17 is EEXIST, 183 the file operation's "already
// exists"), so neither turns into the other but through fileOpCode, and
// neither compares with the other. An errno value compares with a plain int,
// since the errno names are plain ints; a file operation's number only with
// another, so that no errno name is ever taken for one.

#include "platform/errors.h"

#include <cerrno>

namespace quarvel::shell::platform {

// A number of the space `Space`; 0 when the step succeeded.
template <typename Space>
class Code {
public:
    constexpr Code() noexcept = default;
    constexpr explicit Code(int value) noexcept
        : value_(value)
    {
    }

    constexpr int value() const noexcept { return value_; }
    constexpr explicit operator bool() const noexcept { return value_ != 0; }
    friend constexpr bool operator==(Code a, Code b) noexcept { return a.value_ == b.value_; }
    friend constexpr bool operator!=(Code a, Code b) noexcept { return a.value_ != b.value_; }

private:
    int value_ = 0;
};

// An errno value.
using Errno = Code<struct ErrnoSpace>;
// The shell file operation's number: a Win32 error, or one of its own DE_
// numbers.
using FileOpCode = Code<struct FileOpSpace>;

constexpr bool operator==(Errno a, int b) noexcept
{
    return a.value() == b;
}
constexpr bool operator!=(Errno a, int b) noexcept
{
    return a.value() != b;
}

// The errno value the last failed call left.
inline Errno lastErrno() noexcept
{
    return Errno(errno);
}

// The file operation's number for an errno value.
inline FileOpCode fileOpCode(Errno err)
{
    return FileOpCode(static_cast<int>(quarvel::platform::errnoToWin32(err.value())));
}

} // namespace quarvel::shell::platform
