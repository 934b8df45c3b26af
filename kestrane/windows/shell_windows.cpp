// The shell services of Windows: the shell's file operation, ShellExecute,
// item-identifier lists from shell32 by ordinal, SHOpenFolderAndSelectItems
// and the shell-link COM object.
#include "kestrane/delete_checks.h"
#include "kestrane/platform/shell.h"
#include "kestrane/text_forms.h"

#include <windows.h>

#include <io.h>
#include <objbase.h>
#include <objidl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace quarvel::shell::platform {

namespace {

constexpr std::size_t shellPathChars = MAX_PATH;

const wchar_t* w(const char16_t* text)
{
    return reinterpret_cast<const wchar_t*>(text);
}

using CreateItemA = LPITEMIDLIST(WINAPI*)(LPCSTR);
using CreateItemW = LPITEMIDLIST(WINAPI*)(LPCWSTR);
using FreeItem = void(WINAPI*)(LPITEMIDLIST);

// shell32's functions by the ordinals it has always exported them under.
void* shell32Ordinal(WORD ordinal)
{
    HMODULE shell32 = GetModuleHandleW(L"shell32.dll");
    if (!shell32)
        shell32 = LoadLibraryW(L"shell32.dll");
    return shell32 ? reinterpret_cast<void*>(GetProcAddress(shell32, MAKEINTRESOURCEA(ordinal))) : nullptr;
}

template <typename Char, typename Op>
int fileOperation(const std::basic_string<Char>& path, std::uint32_t flags, Op op)
{
    // A list of one path: the two characters behind it are zero.
    std::vector<Char> buffer(shellPathChars + 2, Char(0));
    std::copy(path.begin(), path.begin() + std::min(path.size(), shellPathChars), buffer.begin());
    return op(buffer.data(), static_cast<FILEOP_FLAGS>(flags));
}

std::uint32_t shellExecuteError(HINSTANCE result)
{
    const auto code = reinterpret_cast<INT_PTR>(result);
    if (code > 32)
        return 0;
    const DWORD last = GetLastError();
    return last ? last : static_cast<std::uint32_t>(code);
}

bool isDriveLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// "X:\" or "\\server\share" with the separator behind it. The device
// forms ("\\?\", "\\.\") skip the system's path rules and count as not absolute.
template <typename Char>
std::size_t rootLength(const std::basic_string<Char>& path)
{
    if (path.size() >= 3 && isDriveLetter(path[0]) && path[1] == Char(':') && path[2] == Char('\\'))
        return 3;
    if (path.size() < 2 || path[0] != Char('\\') || path[1] != Char('\\'))
        return 0;
    std::size_t start = 2;
    for (int name = 0; name < 2; ++name) {
        std::size_t end = path.find(Char('\\'), start);
        if (end == std::basic_string<Char>::npos)
            end = path.size();
        const std::basic_string<Char> part = path.substr(start, end - start);
        if (part.empty() || part.find_first_not_of(Char('.')) == std::basic_string<Char>::npos
            || part == std::basic_string<Char>(1, Char('?')))
            return 0;
        start = std::min(end + 1, path.size());
    }
    return start;
}

DWORD attributesOf(const std::string& path)
{
    return GetFileAttributesA(path.c_str());
}

DWORD attributesOf(const std::u16string& path)
{
    return GetFileAttributesW(w(path.c_str()));
}

BOOL removeLink(const std::string& path, bool folder)
{
    return folder ? RemoveDirectoryA(path.c_str()) : DeleteFileA(path.c_str());
}

BOOL removeLink(const std::u16string& path, bool folder)
{
    return folder ? RemoveDirectoryW(w(path.c_str())) : DeleteFileW(w(path.c_str()));
}

HANDLE findFirst(const std::string& pattern, WIN32_FIND_DATAA& data)
{
    return FindFirstFileA(pattern.c_str(), &data);
}

HANDLE findFirst(const std::u16string& pattern, WIN32_FIND_DATAW& data)
{
    return FindFirstFileW(w(pattern.c_str()), &data);
}

BOOL findNext(HANDLE find, WIN32_FIND_DATAA& data)
{
    return FindNextFileA(find, &data);
}

BOOL findNext(HANDLE find, WIN32_FIND_DATAW& data)
{
    return FindNextFileW(find, &data);
}

// 0 when nothing below `folder` is a reparse point, else ERROR_NOT_SUPPORTED
// or the error that kept a folder from being read. The file operation walks
// through a link inside the tree and deletes what it points to.
template <typename Char, typename FindData>
int checkTreeHoldsNoLink(const std::basic_string<Char>& folder)
{
    FindData data {};
    const HANDLE find = findFirst(folder + Char('\\') + Char('*'), data);
    if (find == INVALID_HANDLE_VALUE)
        return static_cast<int>(GetLastError());
    int rc = 0;
    do {
        const std::basic_string<Char> name(reinterpret_cast<const Char*>(data.cFileName));
        if (name == literal<Char>(".") || name == literal<Char>(".."))
            continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            rc = ERROR_NOT_SUPPORTED;
        else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            rc = checkTreeHoldsNoLink<Char, FindData>(folder + Char('\\') + name);
    } while (rc == 0 && findNext(find, data));
    FindClose(find);
    return rc;
}

int checkTreeHoldsNoLink(const std::string& folder)
{
    return checkTreeHoldsNoLink<char, WIN32_FIND_DATAA>(folder);
}

int checkTreeHoldsNoLink(const std::u16string& folder)
{
    return checkTreeHoldsNoLink<char16_t, WIN32_FIND_DATAW>(folder);
}

bool isMissing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Walks an absolute path that the library's checks let through. Every folder
// on the way must exist and be no reparse point (symbolic link or junction):
// else the path is invalid, as the file operation says of a path whose folder
// is missing. The item itself must exist; its attributes are handed back.
template <typename Char>
int checkWay(const std::basic_string<Char>& path, DWORD& itemAttributes)
{
    std::size_t start = rootLength(path);
    for (;;) {
        if (start >= path.size())
            return deleteRefusedRoot;
        std::size_t end = path.find(Char('\\'), start);
        const bool last = end == std::basic_string<Char>::npos
            || path.find_first_not_of(Char('\\'), end) == std::basic_string<Char>::npos;
        if (end == std::basic_string<Char>::npos)
            end = path.size();
        if (end == start) {
            ++start;
            continue;
        }
        // The system drops closing dots and blanks from a name: a part of
        // nothing else would name the folder it stands in, or its parent.
        if (path.substr(start, end - start).find_first_not_of(literal<Char>(". ")) == std::basic_string<Char>::npos)
            return deleteRefusedInvalid;
        const DWORD attributes = attributesOf(path.substr(0, end));
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = GetLastError();
            if (last)
                return static_cast<int>(isMissing(error) ? ERROR_FILE_NOT_FOUND : error);
            return isMissing(error) ? deleteRefusedInvalid : static_cast<int>(error);
        }
        if (last) {
            itemAttributes = attributes;
            return 0;
        }
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return deleteRefusedInvalid;
        start = end + 1;
    }
}

// A link is removed itself, never what it points to. The file operation is
// not trusted with one, on either road: it may walk through it (Wine's does,
// emptying the target), and when the recycle bin cannot take an item it
// deletes it for good. A folder that holds a link is refused whole, before
// anything of it is deleted.
//
// The file operation expands wildcards, and no name here holds one: a path
// with one is refused as one that names nothing. A closing separator is not
// handed on: the recycle bin answers success to it and keeps the folder.
template <typename Char, typename Op>
int deleteChecked(const std::basic_string<Char>& path, std::uint32_t flags, Op op)
{
    if (path.find_first_of(literal<Char>("*?")) != std::basic_string<Char>::npos)
        return deleteRefusedNoSuchFile;
    DWORD attributes = 0;
    if (const int rc = checkWay(path, attributes))
        return rc;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && (flags & FofAllowUndo))
        return ERROR_NOT_SUPPORTED;
    std::basic_string<Char> item = path;
    while (item.size() > 1 && item.back() == Char('\\'))
        item.pop_back();
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return removeLink(item, (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) ? 0 : static_cast<int>(GetLastError());
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        if (const int rc = checkTreeHoldsNoLink(item))
            return rc;
    return fileOperation(item, flags, op);
}

template <typename Release>
void release(Release* object)
{
    if (object)
        object->Release();
}

} // namespace

class WindowsShell : public IShell {
public:
    int deleteItem(const std::string& path, std::uint32_t flags) override
    {
        return deleteChecked(path, flags, [](char* from, FILEOP_FLAGS f) {
            SHFILEOPSTRUCTA op {};
            op.wFunc = FO_DELETE;
            op.pFrom = from;
            op.fFlags = f;
            return SHFileOperationA(&op);
        });
    }

    int deleteItem(const std::u16string& path, std::uint32_t flags) override
    {
        return deleteChecked(path, flags, [](char16_t* from, FILEOP_FLAGS f) {
            SHFILEOPSTRUCTW op {};
            op.wFunc = FO_DELETE;
            op.pFrom = reinterpret_cast<wchar_t*>(from);
            op.fFlags = f;
            return SHFileOperationW(&op);
        });
    }

    bool isExistingFolder(const std::string& path) override
    {
        struct _stat st {};
        return _access(path.c_str(), 0) == 0 && _stat(path.c_str(), &st) == 0 && (st.st_mode & _S_IFDIR);
    }

    bool isExistingFolder(const std::u16string& path) override
    {
        struct _stat st {};
        return _waccess(w(path.c_str()), 0) == 0 && _wstat(w(path.c_str()), &st) == 0 && (st.st_mode & _S_IFDIR);
    }

    std::uint32_t openFolder(const std::string& path) override
    {
        return shellExecuteError(ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWDEFAULT));
    }

    std::uint32_t openFolder(const std::u16string& path) override
    {
        return shellExecuteError(ShellExecuteW(nullptr, L"open", w(path.c_str()), nullptr, nullptr, SW_SHOWDEFAULT));
    }

    ShellItem createItem(const std::string& path) override
    {
        const auto create = reinterpret_cast<CreateItemA>(shell32Ordinal(189));
        return create ? reinterpret_cast<ShellItem>(create(path.c_str())) : nullptr;
    }

    ShellItem createItem(const std::u16string& path) override
    {
        const auto create = reinterpret_cast<CreateItemW>(shell32Ordinal(190));
        return create ? reinterpret_cast<ShellItem>(create(w(path.c_str()))) : nullptr;
    }

    void freeItem(ShellItem item) override
    {
        if (const auto free = reinterpret_cast<FreeItem>(shell32Ordinal(155)))
            free(reinterpret_cast<LPITEMIDLIST>(item));
    }

    std::uint32_t fileAttributes(const std::string& path) override { return GetFileAttributesA(path.c_str()); }

    std::uint32_t fileAttributes(const std::u16string& path) override
    {
        return GetFileAttributesW(w(path.c_str()));
    }

    std::int32_t showItemInFolder(ShellItem folder, ShellItem item) override
    {
        LPCITEMIDLIST items[] = {reinterpret_cast<LPCITEMIDLIST>(item)};
        return SHOpenFolderAndSelectItems(reinterpret_cast<LPCITEMIDLIST>(folder), 1, items, 0);
    }

    std::int32_t createShellLink(const char16_t* targetPath, const char16_t* description,
        const char16_t* linkPath) override
    {
        IShellLinkW* link = nullptr;
        IPersistFile* file = nullptr;
        HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
            reinterpret_cast<void**>(&link));
        if (SUCCEEDED(hr))
            hr = link->SetPath(w(targetPath));
        if (SUCCEEDED(hr))
            hr = link->SetDescription(w(description));
        if (SUCCEEDED(hr))
            hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
        if (SUCCEEDED(hr))
            hr = file->Save(w(linkPath), TRUE);
        release(file);
        release(link);
        return hr;
    }
};

std::unique_ptr<IShell> makeSystemShell()
{
    return std::make_unique<WindowsShell>();
}

std::size_t maxShellPathLength()
{
    return shellPathChars;
}

std::size_t absoluteRootLength(const std::string& path)
{
    return rootLength(path);
}

std::size_t absoluteRootLength(const std::u16string& path)
{
    return rootLength(path);
}

std::size_t keptRootLength(const std::string&)
{
    return 0;
}

std::size_t keptRootLength(const std::u16string&)
{
    return 0;
}

char shellSeparator()
{
    return '\\';
}

void toShellSeparators(std::string& path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
}

void toShellSeparators(std::u16string& path)
{
    std::replace(path.begin(), path.end(), u'/', u'\\');
}

bool systemTextToUtf16(const std::string& text, std::u16string& wide)
{
    // With its terminator, as the conversion is asked for by the callers.
    const int size = static_cast<int>(text.size()) + 1;
    const int units = MultiByteToWideChar(CP_THREAD_ACP, 0, text.c_str(), size, nullptr, 0);
    if (units <= 0 || units > 1073741823)
        return false;
    std::vector<wchar_t> buffer(static_cast<std::size_t>(units));
    if (MultiByteToWideChar(CP_THREAD_ACP, 0, text.c_str(), size, buffer.data(), units) != units)
        return false;
    wide.assign(reinterpret_cast<const char16_t*>(buffer.data()), static_cast<std::size_t>(units - 1));
    return true;
}

} // namespace quarvel::shell::platform
