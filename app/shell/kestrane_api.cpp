#include "app/shell/kestrane_api.h"

namespace {

template <typename Fn>
bool resolve(quarvel::platform::LibraryHandle library, const char* name, Fn& out, std::uint32_t& win32Error)
{
    out = reinterpret_cast<Fn>(quarvel::platform::libraryFunction(library, name, &win32Error));
    return out != nullptr;
}

} // namespace

bool resolveKestraneApi(quarvel::platform::LibraryHandle library, KestraneApi& api, std::uint32_t& win32Error)
{
    return resolve(library, "kestr_resolveShellError", api.resolveShellError, win32Error)
        && resolve(library, "kestr_deleteDir", api.deleteDir, win32Error)
        && resolve(library, "kestr_deleteDirT", api.deleteDirT, win32Error)
        && resolve(library, "kestr_deleteDirW", api.deleteDirW, win32Error)
        && resolve(library, "kestr_existsShellContextMenuForUser", api.existsShellContextMenuForUser, win32Error)
        && resolve(library, "kestr_createShellContextMenuForUser", api.createShellContextMenuForUser, win32Error)
        && resolve(library, "kestr_removeShellContextMenuForUser", api.removeShellContextMenuForUser, win32Error)
        && resolve(library, "kestr_existsShellContextMenuForUserT", api.existsShellContextMenuForUserT, win32Error)
        && resolve(library, "kestr_createShellContextMenuForUserT", api.createShellContextMenuForUserT, win32Error)
        && resolve(library, "kestr_removeShellContextMenuForUserT", api.removeShellContextMenuForUserT, win32Error)
        && resolve(library, "kestr_existsShellContextMenuForUserW", api.existsShellContextMenuForUserW, win32Error)
        && resolve(library, "kestr_createShellContextMenuForUserW", api.createShellContextMenuForUserW, win32Error)
        && resolve(library, "kestr_removeShellContextMenuForUserW", api.removeShellContextMenuForUserW, win32Error)
        && resolve(library, "kestr_openDirAndSelectItem", api.openDirAndSelectItem, win32Error)
        && resolve(library, "kestr_openDirAndSelectItemT", api.openDirAndSelectItemT, win32Error)
        && resolve(library, "kestr_openDirAndSelectItemW", api.openDirAndSelectItemW, win32Error)
        && resolve(library, "kestr_openDir", api.openDir, win32Error)
        && resolve(library, "kestr_openDirT", api.openDirT, win32Error)
        && resolve(library, "kestr_openDirW", api.openDirW, win32Error)
        && resolve(library, "kestr_createShellLink", api.createShellLink, win32Error)
        && resolve(library, "kestr_createShellLinkT", api.createShellLinkT, win32Error)
        && resolve(library, "kestr_createShellLinkW", api.createShellLinkW, win32Error);
}
