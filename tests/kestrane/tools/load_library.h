#pragma once
// The library under test, for the helper programs that call it by its
// exported names as a separate process would.

#include <dlfcn.h>

#include <cstdio>

// The library at `path`, or null with the loader's reason on standard error.
inline void* loadLibrary(const char* path)
{
    void* library = dlopen(path, RTLD_NOW);
    if (!library)
        std::fprintf(stderr, "%s\n", dlerror());
    return library;
}
