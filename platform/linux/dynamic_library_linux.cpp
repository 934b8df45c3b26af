#include "platform/dynamic_library.h"

#include "platform/errors.h"
#include "platform/paths.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <gnu/libc-version.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quarvel::platform {

namespace {

void setError(std::uint32_t* out, std::uint32_t value)
{
    if (out)
        *out = value;
}

// dlopen reports every failure as text; the file itself has been checked
// already, so the text tells a dependency that is missing from a file that is
// no library.
std::uint32_t dlopenFailureCode(const char* message)
{
    const std::string text = message ? message : "";
    if (text.find("undefined symbol") != std::string::npos)
        return ErrorProcNotFound;
    if (text.find("cannot open shared object file") != std::string::npos)
        return ErrorModNotFound;
    return ErrorBadExeFormat;
}

} // namespace

LibraryHandle loadLibrary(const std::string& fullPath, std::uint32_t* win32Error)
{
    setError(win32Error, ErrorSuccess);
    if (fullPath.empty() || fullPath.front() != '/' || fullPath.find('\0') != std::string::npos) {
        setError(win32Error, ErrorInvalidParameter);
        return nullptr;
    }
    struct stat info {};
    if (::stat(fullPath.c_str(), &info) != 0) {
        const int err = errno;
        setError(win32Error, (err == ENOENT || err == ENOTDIR) ? ErrorModNotFound : errnoToWin32(err));
        return nullptr;
    }
    if (S_ISDIR(info.st_mode) || ::access(fullPath.c_str(), R_OK) != 0) {
        setError(win32Error, ErrorAccessDenied);
        return nullptr;
    }
    ::dlerror();
    LibraryHandle library = ::dlopen(fullPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        setError(win32Error, dlopenFailureCode(::dlerror()));
    return library;
}

void* libraryFunction(LibraryHandle library, const char* name, std::uint32_t* win32Error)
{
    setError(win32Error, ErrorSuccess);
    if (!library) {
        setError(win32Error, ErrorInvalidHandle);
        return nullptr;
    }
    if (!name || !*name) {
        setError(win32Error, ErrorInvalidParameter);
        return nullptr;
    }
    ::dlerror();
    void* address = ::dlsym(library, name);
    if (!address)
        setError(win32Error, ErrorProcNotFound);
    return address;
}

bool freeLibrary(LibraryHandle library)
{
    return library && ::dlclose(library) == 0;
}

std::string systemLibraryPath(const std::string& fileName)
{
    if (fileName.empty() || fileName.find('/') != std::string::npos)
        return {};
    std::vector<std::string> folders;
    Dl_info info {};
    // The C library sits in the multiarch folder of this process's kind. It
    // is found by a function of its own that no sanitizer replaces: with
    // clang's, dlopen is the program's own interceptor.
    if (::dladdr(reinterpret_cast<void*>(&::gnu_get_libc_version), &info) && info.dli_fname) {
        std::string folder = info.dli_fname;
        const auto slash = folder.find_last_of('/');
        if (folder.front() == '/' && slash != std::string::npos) {
            folder.resize(slash);
            folders.push_back(folder);
            if (folder.compare(0, 5, "/lib/") == 0)
                folders.push_back("/usr" + folder);
        }
    }
    for (const char* folder : {"/usr/lib64", "/usr/lib", "/lib64", "/lib"})
        folders.emplace_back(folder);
    for (const auto& folder : folders) {
        const std::string candidate = folder + "/" + fileName;
        if (isRegularFile(candidate))
            return candidate;
    }
    return {};
}

} // namespace quarvel::platform
