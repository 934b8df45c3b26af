#pragma once
// A registry key that one operation opens, uses and closes, and the helpers
// that read a text value and delete a key with everything below it.

#include "kestrane/platform/registry.h"
#include "kestrane/text_forms.h"

#include <cstdint>
#include <vector>

namespace quarvel::shell {

using platform::IRegistry;
using platform::RegHandle;

template <typename Char>
class RegistryKey {
public:
    using String = Text<Char>;

    explicit RegistryKey(IRegistry& registry);
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Read-only opens an existing key; otherwise the key is created when missing.
    std::uint32_t open(RegHandle parent, const String& path, bool readOnly);
    void close();

    std::uint32_t loadSubkeyNames();
    String subkeyName(int index) const;
    const std::vector<String>& subkeyNames() const { return subkeyNames_; }

    std::uint32_t deleteSubkey(const String& name);
    std::uint32_t readString(const String& valueName, String& text);
    std::uint32_t writeString(const String& valueName, const String& text);

    RegHandle handle() const { return handle_; }

private:
    IRegistry& registry_;
    RegHandle handle_ = nullptr;
    std::vector<String> subkeyNames_;
};

// Reads a value as text up to its first zero; the value's type is not tested.
template <typename Char>
std::uint32_t readRegString(IRegistry& registry, RegHandle key, const Text<Char>& valueName, Text<Char>& text);

// Opens the subkey `name` as the registry finds it, empties it depth first and
// deletes it.
template <typename Char>
std::uint32_t deleteWithSubkeys(IRegistry& registry, RegHandle parent, const Text<Char>& name);

// Deletes every subkey of an open key, depth first; the key itself stays.
template <typename Char>
std::uint32_t deleteSubkeysRecursive(IRegistry& registry, RegHandle key);

// Deletes the subkey `name` (ASCII letters compared without case) with
// everything below it; 0 also when there is no such subkey.
template <typename Char>
std::uint32_t deleteSubkeyTree(IRegistry& registry, RegHandle parent, const Text<Char>& name);

} // namespace quarvel::shell
