/*
 * Fills the table of library entry points by looking up one exported name after another. The rest
 * is the caller's: on success it sets the module, and on failure it must reset the table, which
 * may be partly filled.
 */
#include "app/shell/kestrane_api.h"

bool resolveKestraneApi(quarvel::platform::LibraryHandle library, KestraneApi& api, std::uint32_t& win32Error)
{
    // A generic lambda, because the members have different function pointer types.
    const auto resolve = [&](const char* name, auto& out) {
        return quarvel::platform::resolveFunction(library, name, out, win32Error);
    };
    // The && chain stops at the first failure, so win32Error keeps that lookup's code: if
    // kestr_deleteDirT is missing, two pointers are already set and nineteen are never tried. Each
    // name must be matched to its member with care, since the T and W members share a type and a
    // swap would still compile.
    return resolve("kestr_resolveShellError", api.resolveShellError)
        && resolve("kestr_deleteDir", api.deleteDir)
        && resolve("kestr_deleteDirT", api.deleteDirT)
        && resolve("kestr_deleteDirW", api.deleteDirW)
        && resolve("kestr_existsShellContextMenuForUser", api.existsShellContextMenuForUser)
        && resolve("kestr_createShellContextMenuForUser", api.createShellContextMenuForUser)
        && resolve("kestr_removeShellContextMenuForUser", api.removeShellContextMenuForUser)
        && resolve("kestr_existsShellContextMenuForUserT", api.existsShellContextMenuForUserT)
        && resolve("kestr_createShellContextMenuForUserT", api.createShellContextMenuForUserT)
        && resolve("kestr_removeShellContextMenuForUserT", api.removeShellContextMenuForUserT)
        && resolve("kestr_existsShellContextMenuForUserW", api.existsShellContextMenuForUserW)
        && resolve("kestr_createShellContextMenuForUserW", api.createShellContextMenuForUserW)
        && resolve("kestr_removeShellContextMenuForUserW", api.removeShellContextMenuForUserW)
        && resolve("kestr_openDirAndSelectItem", api.openDirAndSelectItem)
        && resolve("kestr_openDirAndSelectItemT", api.openDirAndSelectItemT)
        && resolve("kestr_openDirAndSelectItemW", api.openDirAndSelectItemW)
        && resolve("kestr_openDir", api.openDir)
        && resolve("kestr_openDirT", api.openDirT)
        && resolve("kestr_openDirW", api.openDirW)
        && resolve("kestr_createShellLink", api.createShellLink)
        && resolve("kestr_createShellLinkT", api.createShellLinkT)
        && resolve("kestr_createShellLinkW", api.createShellLinkW);
}
