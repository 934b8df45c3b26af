// The registry of the current user through the Win32 registry functions; a
// handle is the HKEY itself.
#include "kestrane/platform/registry.h"

#include <windows.h>

namespace quarvel::shell::platform {

namespace {

// A plain cast that opens nothing, so the result needs no closing of its own.
HKEY hkey(RegHandle key)
{
    return reinterpret_cast<HKEY>(key);
}

// On Windows both types are 16 bits wide but distinct to the compiler, so the text is passed on
// without a copy.
const wchar_t* w(const char16_t* text)
{
    return reinterpret_cast<const wchar_t*>(text);
}

// Holds no state: the overloads choose between the A and W functions, and the system's result
// number is returned unchanged as unsigned. Outputs are written only on success, except in
// queryValue, whose size matters on failure too.
class WindowsRegistry : public IRegistry {
public:
    // A predefined handle that is available without opening it and need not be closed.
    RegHandle currentUser() override { return reinterpret_cast<RegHandle>(HKEY_CURRENT_USER); }

    // Opens the key when it exists and otherwise creates it, with missing keys along the path. The
    // disposition is not requested, so a caller cannot tell the two cases apart. Non-volatile keys
    // survive a restart.
    std::uint32_t createKey(RegHandle parent, const char* path, std::uint32_t access, RegHandle& key) override
    {
        HKEY created = nullptr;
        const LSTATUS rc = RegCreateKeyExA(hkey(parent), path, 0, nullptr, REG_OPTION_NON_VOLATILE, access,
            nullptr, &created, nullptr);
        if (rc == ERROR_SUCCESS)
            key = reinterpret_cast<RegHandle>(created);
        return static_cast<std::uint32_t>(rc);
    }

    std::uint32_t createKey(RegHandle parent, const char16_t* path, std::uint32_t access, RegHandle& key) override
    {
        HKEY created = nullptr;
        const LSTATUS rc = RegCreateKeyExW(hkey(parent), w(path), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
            nullptr, &created, nullptr);
        if (rc == ERROR_SUCCESS)
            key = reinterpret_cast<RegHandle>(created);
        return static_cast<std::uint32_t>(rc);
    }

    // Never creates: a missing key comes back as the system's error. `access` is handed on as it
    // is, so the caller's constants must carry the Windows numbers.
    std::uint32_t openKey(RegHandle parent, const char* path, std::uint32_t access, RegHandle& key) override
    {
        HKEY opened = nullptr;
        const LSTATUS rc = RegOpenKeyExA(hkey(parent), path, 0, access, &opened);
        if (rc == ERROR_SUCCESS)
            key = reinterpret_cast<RegHandle>(opened);
        return static_cast<std::uint32_t>(rc);
    }

    std::uint32_t openKey(RegHandle parent, const char16_t* path, std::uint32_t access, RegHandle& key) override
    {
        HKEY opened = nullptr;
        const LSTATUS rc = RegOpenKeyExW(hkey(parent), w(path), 0, access, &opened);
        if (rc == ERROR_SUCCESS)
            key = reinterpret_cast<RegHandle>(opened);
        return static_cast<std::uint32_t>(rc);
    }

    // `size` is in bytes and, for text, must include the terminator. Windows stores registry text
    // as Unicode, so the A form converts it from the system code page.
    std::uint32_t setValue(RegHandle key, const char* name, std::uint32_t type, const void* data,
        std::uint32_t size) override
    {
        return static_cast<std::uint32_t>(
            RegSetValueExA(hkey(key), name, 0, type, static_cast<const BYTE*>(data), size));
    }

    std::uint32_t setValue(RegHandle key, const char16_t* name, std::uint32_t type, const void* data,
        std::uint32_t size) override
    {
        return static_cast<std::uint32_t>(
            RegSetValueExW(hkey(key), w(name), 0, type, static_cast<const BYTE*>(data), size));
    }

    // The A form hands stored text back in the system code page. `type` and `size` may each be
    // null.
    std::uint32_t queryValue(RegHandle key, const char* name, std::uint32_t* type, void* data,
        std::uint32_t* size) override
    {
        // DWORD and std::uint32_t are different types here, so locals stand between the caller's
        // pointers and the call.
        DWORD t = 0;
        DWORD s = size ? *size : 0;
        const LSTATUS rc
            = RegQueryValueExA(hkey(key), name, nullptr, &t, static_cast<BYTE*>(data), size ? &s : nullptr);
        if (type)
            *type = t;
        // Copied back whatever the result: on ERROR_MORE_DATA it holds the bytes needed, from
        // which readRegString sizes its second buffer.
        if (size)
            *size = s;
        return static_cast<std::uint32_t>(rc);
    }

    // The size counts bytes here too, not UTF-16 units: room for 1024 units is passed as 2048.
    std::uint32_t queryValue(RegHandle key, const char16_t* name, std::uint32_t* type, void* data,
        std::uint32_t* size) override
    {
        DWORD t = 0;
        DWORD s = size ? *size : 0;
        const LSTATUS rc
            = RegQueryValueExW(hkey(key), w(name), nullptr, &t, static_cast<BYTE*>(data), size ? &s : nullptr);
        if (type)
            *type = t;
        if (size)
            *size = s;
        return static_cast<std::uint32_t>(rc);
    }

    // The count involves no text, so the W function serves both forms.
    std::uint32_t querySubkeyCount(RegHandle key, std::uint32_t& count) override
    {
        wchar_t className[MAX_PATH] = {};
        // Goes in as the buffer's capacity in characters, terminator included.
        DWORD classLength = MAX_PATH;
        DWORD subkeys = 0;
        const LSTATUS rc = RegQueryInfoKeyW(hkey(key), className, &classLength, nullptr, &subkeys, nullptr,
            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_SUCCESS)
            count = subkeys;
        return static_cast<std::uint32_t>(rc);
    }

    // `length` counts characters. It goes in as the capacity with the terminator and comes back
    // without it: for "Run", 1024 becomes 3.
    std::uint32_t enumKey(RegHandle key, std::uint32_t index, char* name, std::uint32_t& length) override
    {
        DWORD l = length;
        const LSTATUS rc = RegEnumKeyExA(hkey(key), index, name, &l, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_SUCCESS)
            length = l;
        return static_cast<std::uint32_t>(rc);
    }

    std::uint32_t enumKey(RegHandle key, std::uint32_t index, char16_t* name, std::uint32_t& length) override
    {
        // A local copy keeps the caller's `length` unchanged when the call fails.
        DWORD l = length;
        const LSTATUS rc = RegEnumKeyExW(
            hkey(key), index, reinterpret_cast<wchar_t*>(name), &l, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_SUCCESS)
            length = l;
        return static_cast<std::uint32_t>(rc);
    }

    // Windows refuses to delete a key that still has subkeys, which is why deleteWithSubkeys
    // empties it first.
    std::uint32_t deleteKey(RegHandle key, const char* name) override
    {
        return static_cast<std::uint32_t>(RegDeleteKeyA(hkey(key), name));
    }

    std::uint32_t deleteKey(RegHandle key, const char16_t* name) override
    {
        return static_cast<std::uint32_t>(RegDeleteKeyW(hkey(key), w(name)));
    }

    // Every handle from createKey or openKey needs one call of this; the handle must not be used
    // afterwards.
    std::uint32_t closeKey(RegHandle key) override { return static_cast<std::uint32_t>(RegCloseKey(hkey(key))); }
};

} // namespace

// The caller owns the result and must keep it alive longer than any RegistryKey built on it, since
// those hold only a reference.
std::unique_ptr<IRegistry> makeSystemRegistry()
{
    return std::make_unique<WindowsRegistry>();
}

} // namespace quarvel::shell::platform
