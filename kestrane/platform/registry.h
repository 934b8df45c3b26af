#pragma once
// The per-user registry as the library's logic uses it: the operations and
// error numbers of the Windows registry functions, one overload per text form
// (8-bit system code page and UTF-16). Each system has its own implementation;
// tests may hand the logic any other.

#include <cstdint>
#include <functional>
#include <memory>

namespace quarvel::shell::platform {

// Opaque: what a key handle points to belongs to the implementation.
struct RegistryKeyObject;
using RegHandle = RegistryKeyObject*;

// Access masks and value types with their Windows numbers.
constexpr std::uint32_t KeyRead = 0x20019;
constexpr std::uint32_t KeyWrite = 0x20006;
constexpr std::uint32_t KeyAllAccess = 0xF003F;
constexpr std::uint32_t RegSz = 1;

// Error numbers the callers rely on.
constexpr std::uint32_t RegOk = 0;
constexpr std::uint32_t RegFileNotFound = 2;
constexpr std::uint32_t RegAccessDenied = 5;
constexpr std::uint32_t RegInvalidHandle = 6;
constexpr std::uint32_t RegBadEnvironment = 10;
constexpr std::uint32_t RegInvalidParameter = 87;
constexpr std::uint32_t RegInvalidName = 123;
constexpr std::uint32_t RegMoreData = 234;
constexpr std::uint32_t RegNoMoreItems = 259;
constexpr std::uint32_t RegKeyDeleted = 1018;

class IRegistry {
public:
    virtual ~IRegistry() = default;

    // The current user's root key; closing it does nothing.
    virtual RegHandle currentUser() = 0;

    // Opens `path` below `parent`, creating every missing key on the way.
    virtual std::uint32_t createKey(RegHandle parent, const char* path, std::uint32_t access, RegHandle& key) = 0;
    virtual std::uint32_t createKey(RegHandle parent, const char16_t* path, std::uint32_t access, RegHandle& key) = 0;
    virtual std::uint32_t openKey(RegHandle parent, const char* path, std::uint32_t access, RegHandle& key) = 0;
    virtual std::uint32_t openKey(RegHandle parent, const char16_t* path, std::uint32_t access, RegHandle& key) = 0;

    // `size` in bytes. The 8-bit form converts text types from the system code page.
    virtual std::uint32_t setValue(RegHandle key, const char* name, std::uint32_t type, const void* data,
        std::uint32_t size) = 0;
    virtual std::uint32_t setValue(RegHandle key, const char16_t* name, std::uint32_t type, const void* data,
        std::uint32_t size) = 0;

    // `size` in: the buffer's bytes; out: the value's bytes (also on 234).
    // A null `data` only asks for the size.
    virtual std::uint32_t queryValue(RegHandle key, const char* name, std::uint32_t* type, void* data,
        std::uint32_t* size) = 0;
    virtual std::uint32_t queryValue(RegHandle key, const char16_t* name, std::uint32_t* type, void* data,
        std::uint32_t* size) = 0;

    virtual std::uint32_t querySubkeyCount(RegHandle key, std::uint32_t& count) = 0;

    // `length` in: the buffer's characters with the terminator; out: the name's
    // characters without it. 259 past the last subkey.
    virtual std::uint32_t enumKey(RegHandle key, std::uint32_t index, char* name, std::uint32_t& length) = 0;
    virtual std::uint32_t enumKey(RegHandle key, std::uint32_t index, char16_t* name, std::uint32_t& length) = 0;

    // Deletes a subkey that has no subkeys of its own (5 otherwise).
    virtual std::uint32_t deleteKey(RegHandle key, const char* name) = 0;
    virtual std::uint32_t deleteKey(RegHandle key, const char16_t* name) = 0;

    virtual std::uint32_t closeKey(RegHandle key) = 0;

    // Runs `body`, whose calls on this registry make one operation of the
    // library, as one step of the registry. Where the registry is a file that
    // processes share, it is read once for all of them under one lock
    // (exclusive when `changes`) and saved once when `body` returns 0; when
    // `body` fails, none of its changes is kept. Where the system keeps the
    // registry, each call stands alone. 0, `body`'s error, or the error of
    // reading or saving the registry.
    virtual std::uint32_t transact(bool changes, const std::function<std::uint32_t()>& body)
    {
        (void)changes;
        return body();
    }
};

// The system's registry of the current user.
std::unique_ptr<IRegistry> makeSystemRegistry();

} // namespace quarvel::shell::platform
