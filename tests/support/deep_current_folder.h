#pragma once
// A chain of folders below a given one, deeper than the longest path the
// system takes whole (PATH_MAX), made the current folder for one scope. It is
// made, entered and removed through descriptors, one name at a time, so that
// no step needs its full path; the scope ends in the former current folder
// with the chain gone, also when an assertion ends the test early.

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

class DeepCurrentFolder {
public:
    // `levels` folders, each named by `nameBytes` letters 'd', below `base`.
    DeepCurrentFolder(const std::string& base, int levels, std::size_t nameBytes)
        : m_base(base), m_name(nameBytes, 'd'), m_previous(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        int folder = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int i = 0; i < levels && folder >= 0; ++i) {
            if (::mkdirat(folder, m_name.c_str(), 0700) != 0) {
                ::close(folder);
                return;
            }
            m_made = true;
            const int next = ::openat(folder, m_name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ::close(folder);
            folder = next;
            m_path += "/" + m_name;
        }
        m_entered = folder >= 0 && m_previous >= 0 && ::fchdir(folder) == 0;
        if (folder >= 0)
            ::close(folder);
    }

    ~DeepCurrentFolder()
    {
        if (m_previous >= 0) {
            if (::fchdir(m_previous) != 0)
                std::abort(); // the tests after this one would run in a removed folder
            ::close(m_previous);
        }
        if (!m_made)
            return;
        const int base = ::open(m_base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (base >= 0) {
            removeTree(base, m_name.c_str());
            ::close(base);
        }
    }

    DeepCurrentFolder(const DeepCurrentFolder&) = delete;
    DeepCurrentFolder& operator=(const DeepCurrentFolder&) = delete;

    bool entered() const { return m_entered; }
    // The full path, as given base and names make it.
    std::string path() const { return m_base + m_path; }

private:
    // Removes `name` of the open folder `parent` with all it holds, as rm -r
    // does, whatever the depth: each level is reached from the one above.
    static void removeTree(int parent, const char* name)
    {
        const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            ::unlinkat(parent, name, 0);
            return;
        }
        DIR* listing = ::fdopendir(::dup(fd));
        std::vector<std::string> names;
        while (listing) {
            const dirent* entry = ::readdir(listing);
            if (!entry)
                break;
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        }
        if (listing)
            ::closedir(listing);
        for (const std::string& child : names)
            removeTree(fd, child.c_str());
        ::close(fd);
        ::unlinkat(parent, name, AT_REMOVEDIR);
    }

    const std::string m_base;
    const std::string m_name;
    const int m_previous;
    std::string m_path;
    bool m_made = false;
    bool m_entered = false;
};

} // namespace testsupport
