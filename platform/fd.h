#pragma once
// Owners of the system's handles: each is closed on every way out, also when
// something between its open and its last use throws. Portable: the steps
// that open and list through a descriptor are the system's own
// (platform/linux/fd_posix.h).

#include <cstdio>
#include <memory>

namespace quarvel::platform {

// An open descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) noexcept
        : fd_(fd)
    {
    }
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept
        : fd_(other.release())
    {
    }
    Fd& operator=(Fd&& other) noexcept
    {
        reset(other.release());
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const noexcept { return fd_; }
    bool valid() const noexcept { return fd_ >= 0; }
    void reset(int fd = -1) noexcept
    {
        if (fd_ >= 0)
            closeDescriptor(fd_);
        fd_ = fd;
    }
    int release() noexcept
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes it now, for a caller to whom the close's own error counts (the
    // last write may only fail there); 0 or an errno value.
    int close() noexcept
    {
        const int fd = release();
        return fd >= 0 ? closeDescriptor(fd) : 0;
    }

private:
    // 0 or the errno value of the close.
    static int closeDescriptor(int fd) noexcept;

    int fd_ = -1;
};

struct CloseCFile {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using CFile = std::unique_ptr<std::FILE, CloseCFile>;

} // namespace quarvel::platform
