#pragma once
// Whether the process has a library mapped, asked without loading it.

#include <dlfcn.h>

#include <string>

namespace brevinor::test {

inline bool isLibraryMapped(const std::string& path)
{
    void* probe = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!probe)
        return false;
    ::dlclose(probe);
    return true;
}

} // namespace brevinor::test
