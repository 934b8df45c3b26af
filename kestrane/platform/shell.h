#pragma once
// The shell services the library's logic hands paths to: the file operation
// that deletes, opening a folder, showing an item in its folder and writing a
// shell link. One implementation per system; tests may record instead.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quarvel::shell::platform {

// What an item handle points to belongs to the implementation.
struct ShellItemObject;
using ShellItem = ShellItemObject*;

// File-operation flags with their Windows numbers.
constexpr std::uint32_t FofSilent = 0x4;
constexpr std::uint32_t FofNoConfirmation = 0x10;
constexpr std::uint32_t FofAllowUndo = 0x40;
constexpr std::uint32_t FofNoConfirmMkdir = 0x200;
constexpr std::uint32_t FofNoErrorUi = 0x400;

constexpr std::uint32_t InvalidFileAttributes = 0xFFFFFFFF;
constexpr std::uint32_t FileAttributeDirectory = 0x10;

class IShell {
public:
    virtual ~IShell() = default;

    // Deletes what `path` names (to the recycle bin with FofAllowUndo); the
    // file operation's own result number, 0 for success.
    virtual int deleteItem(const std::string& path, std::uint32_t flags) = 0;
    virtual int deleteItem(const std::u16string& path, std::uint32_t flags) = 0;

    // True when the path exists, its status can be read and it is a folder.
    virtual bool isExistingFolder(const std::string& path) = 0;
    virtual bool isExistingFolder(const std::u16string& path) = 0;

    // Opens the folder in the default way; 0 or the system's error number.
    virtual std::uint32_t openFolder(const std::string& path) = 0;
    virtual std::uint32_t openFolder(const std::u16string& path) = 0;

    // The shell's item for a path, null when it has none.
    virtual ShellItem createItem(const std::string& path) = 0;
    virtual ShellItem createItem(const std::u16string& path) = 0;
    virtual void freeItem(ShellItem item) = 0;

    virtual std::uint32_t fileAttributes(const std::string& path) = 0;
    virtual std::uint32_t fileAttributes(const std::u16string& path) = 0;

    // Opens `folder` with `item` selected; an HRESULT.
    virtual std::int32_t showItemInFolder(ShellItem folder, ShellItem item) = 0;

    // Writes a shell link; a null text is handed on as the system would get
    // it. An HRESULT.
    virtual std::int32_t createShellLink(const char16_t* targetPath, const char16_t* description,
        const char16_t* linkPath) = 0;
};

std::unique_ptr<IShell> makeSystemShell();

// The longest path the file operation takes, in characters of either form.
std::size_t maxShellPathLength();

// Puts the system's separator into a path handed to the file operation.
void toShellSeparators(std::string& path);
void toShellSeparators(std::u16string& path);

// The length of the part that makes `path` absolute ("/" on Linux; a drive
// with its separator or a network share with the separator behind it on
// Windows), 0 when the path is not absolute. Paths carry the system's
// separators.
std::size_t absoluteRootLength(const std::string& path);
std::size_t absoluteRootLength(const std::u16string& path);

// How much of a folder path opening it keeps however many closing separators
// it trims: the "/" that names the root on Linux; nothing on Windows, where a
// drive root loses its separator and so names the drive's current folder.
std::size_t keptRootLength(const std::string& path);
std::size_t keptRootLength(const std::u16string& path);

// The separator between the parts of a path handed to the file operation.
char shellSeparator();

// The 8-bit text of the system code page as UTF-16; false when it does not convert.
bool systemTextToUtf16(const std::string& text, std::u16string& wide);

} // namespace quarvel::shell::platform
