#pragma once
// The binding of the Kestrane library: the loaded module and one pointer for
// each of its 22 entry points. The module is non-null only while every pointer
// is, so a non-null module is what "bound" means.

#include "kestrane/kestrane.h"
#include "foundation/errors/error_records.h"
#include "platform/dynamic_library.h"

#include <cstdint>

struct KestraneApi {
    quarvel::platform::LibraryHandle module = nullptr;
    kestr_resolveShellError_fn resolveShellError = nullptr;
    kestr_deleteDir_fn deleteDir = nullptr;
    kestr_deleteDirW_fn deleteDirT = nullptr;
    kestr_deleteDirW_fn deleteDirW = nullptr;
    kestr_existsShellContextMenuForUser_fn existsShellContextMenuForUser = nullptr;
    kestr_createShellContextMenuForUser_fn createShellContextMenuForUser = nullptr;
    kestr_removeShellContextMenuForUser_fn removeShellContextMenuForUser = nullptr;
    kestr_existsShellContextMenuForUserW_fn existsShellContextMenuForUserT = nullptr;
    kestr_createShellContextMenuForUserW_fn createShellContextMenuForUserT = nullptr;
    kestr_removeShellContextMenuForUserW_fn removeShellContextMenuForUserT = nullptr;
    kestr_existsShellContextMenuForUserW_fn existsShellContextMenuForUserW = nullptr;
    kestr_createShellContextMenuForUserW_fn createShellContextMenuForUserW = nullptr;
    kestr_removeShellContextMenuForUserW_fn removeShellContextMenuForUserW = nullptr;
    kestr_openDirAndSelectItem_fn openDirAndSelectItem = nullptr;
    kestr_openDirAndSelectItemW_fn openDirAndSelectItemT = nullptr;
    kestr_openDirAndSelectItemW_fn openDirAndSelectItemW = nullptr;
    kestr_openDir_fn openDir = nullptr;
    kestr_openDirW_fn openDirT = nullptr;
    kestr_openDirW_fn openDirW = nullptr;
    kestr_createShellLink_fn createShellLink = nullptr;
    kestr_createShellLinkW_fn createShellLinkT = nullptr;
    kestr_createShellLinkW_fn createShellLinkW = nullptr;
};

// Looks every entry point up in `library`, in the order of the members. True
// when all were found; otherwise false with `win32Error` set by the first
// lookup that failed. The pointers found are stored either way; `module` is
// not touched.
bool resolveKestraneApi(quarvel::platform::LibraryHandle library, KestraneApi& api, std::uint32_t& win32Error);

// A library result as the program's result record, word for word.
inline SErrorCode toErrorCode(const SShellError& result)
{
    return {static_cast<std::int32_t>(result.category), static_cast<std::int32_t>(result.code)};
}
