// The shell services of Windows: the shell's file operation, ShellExecute,
// item-identifier lists from shell32 by ordinal, SHOpenFolderAndSelectItems
// and the shell-link COM object.
#include "kestrane/platform/shell.h"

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
        return fileOperation(path, flags, [](char* from, FILEOP_FLAGS f) {
            SHFILEOPSTRUCTA op {};
            op.wFunc = FO_DELETE;
            op.pFrom = from;
            op.fFlags = f;
            return SHFileOperationA(&op);
        });
    }

    int deleteItem(const std::u16string& path, std::uint32_t flags) override
    {
        return fileOperation(path, flags, [](char16_t* from, FILEOP_FLAGS f) {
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
