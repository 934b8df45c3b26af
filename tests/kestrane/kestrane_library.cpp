#include "kestrane_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace kestrane_test {

namespace {

template <typename Fn>
void resolve(void* handle, Fn& fn, const char* name)
{
    fn = reinterpret_cast<Fn>(dlsym(handle, name));
    if (!fn) {
        std::fprintf(stderr, "missing entry point %s\n", name);
        std::abort();
    }
}

} // namespace

std::string kestranePath()
{
    return KESTRANE_LIBRARY_PATH;
}

void* kestraneHandle()
{
    static void* handle = [] {
        void* h = dlopen(KESTRANE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            std::fprintf(stderr, "cannot load %s: %s\n", KESTRANE_LIBRARY_PATH, dlerror());
            std::abort();
        }
        return h;
    }();
    return handle;
}

const SEntryPoints& kestrane()
{
    static const SEntryPoints entries = [] {
        void* h = kestraneHandle();
        SEntryPoints e {};
        resolve(h, e.createVerb, "kestr_createShellContextMenuForUser");
        resolve(h, e.createVerbW, "kestr_createShellContextMenuForUserW");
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
