#pragma once
// The operations that hand a path to the shell: deleting a folder, opening a
// folder, opening it with an item selected, and writing a shell link.

#include "kestrane/platform/shell.h"
#include "kestrane/shell_error.h"

namespace quarvel::shell {

template <typename Char>
SShellError deleteDirectory(platform::IShell& shell, const Char* path, bool toRecycleBin, bool showUi);

template <typename Char>
SShellError openFolder(platform::IShell& shell, const Char* path);

template <typename Char>
SShellError openFolderAndSelectItem(platform::IShell& shell, const Char* path);

SShellError createShellLink(platform::IShell& shell, const char16_t* targetPath, const char16_t* description,
    const char16_t* linkPath);
// Converts from the system code page; a text that does not convert reaches
// the shell as a null text.
SShellError createShellLink(platform::IShell& shell, const char* targetPath, const char* description,
    const char* linkPath);

} // namespace quarvel::shell
