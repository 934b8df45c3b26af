#pragma once
// The shell services on a freedesktop desktop: the Trash for "to the recycle
// bin" (trash.h), and through GIO the default handler for opening a folder
// and the file manager's org.freedesktop.FileManager1 service for showing an
// item (else the folder opens); a desktop entry for a shell link.

#include "kestrane/platform/shell.h"

namespace quarvel::shell::platform {

class LinuxShell : public IShell {
public:
    int deleteItem(const std::string& path, std::uint32_t flags) override;
    int deleteItem(const std::u16string& path, std::uint32_t flags) override;
    bool isExistingFolder(const std::string& path) override;
    bool isExistingFolder(const std::u16string& path) override;
    std::uint32_t openFolder(const std::string& path) override;
    std::uint32_t openFolder(const std::u16string& path) override;
    ShellItem createItem(const std::string& path) override;
    ShellItem createItem(const std::u16string& path) override;
    void freeItem(ShellItem item) override;
    std::uint32_t fileAttributes(const std::string& path) override;
    std::uint32_t fileAttributes(const std::u16string& path) override;
    std::int32_t showItemInFolder(ShellItem folder, ShellItem item) override;
    std::int32_t createShellLink(const char16_t* targetPath, const char16_t* description,
        const char16_t* linkPath) override;
};

} // namespace quarvel::shell::platform
