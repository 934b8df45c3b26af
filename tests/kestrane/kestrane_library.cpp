/*
 * Loads the built library at run time and turns its exported names into typed function pointers
 * for the tests. kestrane() gets the handle from kestraneHandle() and resolves each entry point
 * through it; both keep their result in a function-local static, so the work is done on first use
 * and later calls return the same handle and table. A library that does not load or a name that is
 * not found prints a message and aborts.
 */
#include "kestrane_library.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdio>
#include <cstdlib>

namespace kestrane_test {

namespace {

void* lookUp(void* handle, const char* name)
{
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
#else
    return dlsym(handle, name);
#endif
}

// Fn is deduced from the field passed in, so the pointer is cast to whatever type that field has.
// The compiler cannot check that the name fits the field; a wrong pairing would surface only when
// it is called.
template <typename Fn>
void resolve(void* handle, Fn& fn, const char* name)
{
    fn = reinterpret_cast<Fn>(lookUp(handle, name));
    if (!fn) {
        std::fprintf(stderr, "missing entry point %s\n", name);
        std::abort();
    }
}

} // namespace

#ifdef _WIN32
// Beside the test program, where the program itself finds it.
std::string kestranePath()
{
    return "Kestrane.dll";
}

void* kestraneHandle()
{
    // The library is not unloaded here, so the pointers taken from it stay usable for the rest of
    // the run.
    static void* handle = [] {
        HMODULE h = LoadLibraryW(L"Kestrane.dll");
        if (!h) {
            std::fprintf(stderr, "cannot load Kestrane.dll: %lu\n", GetLastError());
            std::abort();
        }
        return static_cast<void*>(h);
    }();
    return handle;
}
#else
std::string kestranePath()
{
    return KESTRANE_LIBRARY_PATH;
}

void* kestraneHandle()
{
    static void* handle = [] {
        // RTLD_NOW makes an unresolved function fail here rather than at its first call, and
        // RTLD_LOCAL keeps the library's symbols from satisfying references of libraries loaded
        // later.
        void* h = dlopen(KESTRANE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            std::fprintf(stderr, "cannot load %s: %s\n", KESTRANE_LIBRARY_PATH, dlerror());
            std::abort();
        }
        return h;
    }();
    return handle;
}
#endif

const SEntryPoints& kestrane()
{
    static const SEntryPoints entries = [] {
        void* h = kestraneHandle();
        SEntryPoints e {};
        resolve(h, e.createVerb, "kestr_createShellContextMenuForUser");
        resolve(h, e.createVerbW, "kestr_createShellContextMenuForUserW");
        // The T fields share the W function types but are looked up under their own names, so a
        // missing T export is noticed even where its W twin exists.
        resolve(h, e.createVerbT, "kestr_createShellContextMenuForUserT");
        resolve(h, e.createLink, "kestr_createShellLink");
        resolve(h, e.createLinkW, "kestr_createShellLinkW");
        resolve(h, e.createLinkT, "kestr_createShellLinkT");
        resolve(h, e.deleteDir, "kestr_deleteDir");
        resolve(h, e.deleteDirW, "kestr_deleteDirW");
        resolve(h, e.deleteDirT, "kestr_deleteDirT");
        resolve(h, e.existsVerb, "kestr_existsShellContextMenuForUser");
        resolve(h, e.existsVerbW, "kestr_existsShellContextMenuForUserW");
        resolve(h, e.existsVerbT, "kestr_existsShellContextMenuForUserT");
        resolve(h, e.openDir, "kestr_openDir");
        resolve(h, e.openDirW, "kestr_openDirW");
        resolve(h, e.openDirT, "kestr_openDirT");
        resolve(h, e.openDirAndSelect, "kestr_openDirAndSelectItem");
        resolve(h, e.openDirAndSelectW, "kestr_openDirAndSelectItemW");
        resolve(h, e.openDirAndSelectT, "kestr_openDirAndSelectItemT");
        resolve(h, e.removeVerb, "kestr_removeShellContextMenuForUser");
        resolve(h, e.removeVerbW, "kestr_removeShellContextMenuForUserW");
        resolve(h, e.removeVerbT, "kestr_removeShellContextMenuForUserT");
        resolve(h, e.resolveShellError, "kestr_resolveShellError");
        return e;
    }();
    return entries;
}

} // namespace kestrane_test
