#pragma once
// The built libKestrane.so, loaded and looked up by name the way the program
// loads it at run time.

#include "kestrane/kestrane.h"

#include <string>

namespace kestrane_test {

struct SEntryPoints {
    kestr_createShellContextMenuForUser_fn createVerb;
    kestr_createShellContextMenuForUserW_fn createVerbW;
    kestr_createShellContextMenuForUserW_fn createVerbT;
    kestr_createShellLink_fn createLink;
    kestr_createShellLinkW_fn createLinkW;
    kestr_createShellLinkW_fn createLinkT;
    kestr_deleteDir_fn deleteDir;
    kestr_deleteDirW_fn deleteDirW;
    kestr_deleteDirW_fn deleteDirT;
    kestr_existsShellContextMenuForUser_fn existsVerb;
    kestr_existsShellContextMenuForUserW_fn existsVerbW;
    kestr_existsShellContextMenuForUserW_fn existsVerbT;
    kestr_openDir_fn openDir;
    kestr_openDirW_fn openDirW;
    kestr_openDirW_fn openDirT;
    kestr_openDirAndSelectItem_fn openDirAndSelect;
    kestr_openDirAndSelectItemW_fn openDirAndSelectW;
    kestr_openDirAndSelectItemW_fn openDirAndSelectT;
    kestr_removeShellContextMenuForUser_fn removeVerb;
    kestr_removeShellContextMenuForUserW_fn removeVerbW;
    kestr_removeShellContextMenuForUserW_fn removeVerbT;
    kestr_resolveShellError_fn resolveShellError;
};

// Loaded once per test run; every pointer is resolved (the test aborts otherwise).
const SEntryPoints& kestrane();
void* kestraneHandle();
std::string kestranePath();

// A result record that no call has written yet.
inline SShellError untouched()
{
    return SShellError{0xDEADBEEF, 0xDEADBEEF};
}

} // namespace kestrane_test

inline bool operator==(const SShellError& a, const SShellError& b)
{
    return a.category == b.category && a.code == b.code;
}

#include <ostream>
inline std::ostream& operator<<(std::ostream& out, const SShellError& e)
{
    return out << "{" << e.category << ", " << e.code << "}";
}
