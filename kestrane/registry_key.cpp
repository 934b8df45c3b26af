/*
 * Opens registry keys through IRegistry, lists their subkeys, reads and writes text values and
 * deletes whole subtrees, in 8-bit and UTF-16 form. RegistryKey owns one handle and passes reading
 * and deleting to the free functions, which need only a registry and an open key. Deletion is a
 * mutual recursion: deleteSubkeyTree finds the name, deleteWithSubkeys opens it,
 * deleteSubkeysRecursive empties it, and only then is the key itself deleted. The first error ends
 * a deletion, and what was deleted before it stays deleted.
 */
#include "kestrane/registry_key.h"

#include "foundation/text/strings.h"

namespace quarvel::shell {

using namespace platform;

namespace {

// In characters. Windows limits a key name to 255 characters, so a name fits with its terminator.
constexpr std::uint32_t nameBufferChars = 1024;
// In characters, not bytes; only a longer value costs readRegString a second query.
constexpr std::uint32_t firstReadChars = 1024;

// Ends at the first zero or at the end of the buffer, so "ab", zero, "cd" gives "ab".
template <typename Char>
Text<Char> textUpToZero(const std::vector<Char>& buffer)
{
    Text<Char> text;
    for (Char c : buffer) {
        if (c == Char(0))
            break;
        text += c;
    }
    return text;
}

// Fetches one subkey name by index; `name` keeps its old content when the call fails.
template <typename Char>
std::uint32_t enumName(IRegistry& registry, RegHandle key, std::uint32_t index, Text<Char>& name)
{
    std::vector<Char> buffer(nameBufferChars, Char(0));
    std::uint32_t length = nameBufferChars;
    const std::uint32_t rc = registry.enumKey(key, index, buffer.data(), length);
    // `length` went in as the capacity and came back as the name's length; the cap keeps the copy
    // inside the buffer.
    if (rc == RegOk)
        name.assign(buffer.data(), length < nameBufferChars ? length : nameBufferChars);
    return rc;
}

} // namespace

template <typename Char>
RegistryKey<Char>::RegistryKey(IRegistry& registry)
    : registry_(registry)
{
}

template <typename Char>
RegistryKey<Char>::~RegistryKey()
{
    close();
}

template <typename Char>
std::uint32_t RegistryKey<Char>::open(RegHandle parent, const String& path, bool readOnly)
{
    // The new key is opened before the old one is closed. A failed open therefore leaves the
    // previous handle and names in place, and `parent` may be this object's own handle.
    RegHandle opened = nullptr;
    const std::uint32_t rc = readOnly ? registry_.openKey(parent, path.c_str(), KeyRead, opened)
                                      : registry_.createKey(parent, path.c_str(), KeyAllAccess, opened);
    if (rc != RegOk)
        return rc;
    close();
    handle_ = opened;
    return RegOk;
}

// Without a handle nothing happens, so the destructor may follow an explicit close. The loaded
// names go too, since they belong to the closed key.
template <typename Char>
void RegistryKey<Char>::close()
{
    if (!handle_)
        return;
    subkeyNames_.clear();
    registry_.closeKey(handle_);
    handle_ = nullptr;
}

// Takes a snapshot: the count is read once, and later changes to the key show only after another
// call. An error midway keeps the names read so far.
template <typename Char>
std::uint32_t RegistryKey<Char>::loadSubkeyNames()
{
    subkeyNames_.clear();
    if (!handle_)
        return RegBadEnvironment;
    std::uint32_t count = 0;
    std::uint32_t rc = registry_.querySubkeyCount(handle_, count);
    if (rc != RegOk)
        return rc;
    for (std::uint32_t index = 0; index < count; ++index) {
        String name;
        rc = enumName(registry_, handle_, index, name);
        if (rc != RegOk)
            return rc;
        subkeyNames_.push_back(name);
    }
    return RegOk;
}

// An index outside the snapshot gives an empty text, as does any index before loading or after
// close.
template <typename Char>
typename RegistryKey<Char>::String RegistryKey<Char>::subkeyName(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= subkeyNames_.size())
        return String();
    return subkeyNames_[static_cast<std::size_t>(index)];
}

// Leaves the loaded names as they are; call loadSubkeyNames again to see the deletion there.
template <typename Char>
std::uint32_t RegistryKey<Char>::deleteSubkey(const String& name)
{
    if (!handle_)
        return RegBadEnvironment;
    return deleteSubkeyTree<Char>(registry_, handle_, name);
}

template <typename Char>
std::uint32_t RegistryKey<Char>::readString(const String& valueName, String& text)
{
    if (!handle_)
        return RegBadEnvironment;
    return readRegString<Char>(registry_, handle_, valueName, text);
}

template <typename Char>
std::uint32_t RegistryKey<Char>::writeString(const String& valueName, const String& text)
{
    if (!handle_)
        return RegBadEnvironment;
    // The size is in bytes and counts the terminator: "abc" takes 4 bytes as char and 8 as
    // char16_t.
    const auto bytes = static_cast<std::uint32_t>((text.size() + 1) * sizeof(Char));
    return registry_.setValue(handle_, valueName.c_str(), RegSz, text.c_str(), bytes);
}

// Tries a fixed buffer first and a fitted one when the value is longer. `text` changes only on
// success.
template <typename Char>
std::uint32_t readRegString(IRegistry& registry, RegHandle key, const Text<Char>& valueName, Text<Char>& text)
{
    // One terminator more than the size passed, so the text always ends.
    std::vector<Char> buffer(firstReadChars + 1, Char(0));
    std::uint32_t size = firstReadChars * sizeof(Char);
    std::uint32_t rc = registry.queryValue(key, valueName.c_str(), nullptr, buffer.data(), &size);
    if (rc == RegOk) {
        text = textUpToZero(buffer);
        return RegOk;
    }
    if (rc != RegMoreData)
        return rc;
    // With no size reported there is nothing to fit the second buffer to.
    if (size == 0)
        return RegInvalidParameter;
    // An odd byte count of a UTF-16 value still needs its last whole unit and
    // the terminator behind it.
    const std::size_t chars = (size + sizeof(Char) - 1) / sizeof(Char);
    // For UTF-16, 2049 bytes give (2049 + 1) / 2 = 1025 units, and the buffer gets 1026.
    std::vector<Char> larger(chars + 1, Char(0));
    rc = registry.queryValue(key, valueName.c_str(), nullptr, larger.data(), &size);
    if (rc == RegOk)
        text = textUpToZero(larger);
    return rc;
}

template <typename Char>
std::uint32_t deleteWithSubkeys(IRegistry& registry, RegHandle parent, const Text<Char>& name)
{
    RegHandle subkey = nullptr;
    std::uint32_t rc = registry.openKey(parent, name.c_str(), KeyAllAccess, subkey);
    if (rc != RegOk)
        return rc;
    rc = deleteSubkeysRecursive<Char>(registry, subkey);
    // Closed before the result is examined, so a failure below leaks no handle. It also comes
    // before deleteKey, because Windows removes a deleted key only once its last handle is closed.
    registry.closeKey(subkey);
    return rc != RegOk ? rc : registry.deleteKey(parent, name.c_str());
}

template <typename Char>
std::uint32_t deleteSubkeysRecursive(IRegistry& registry, RegHandle key)
{
    if (!key)
        return RegInvalidParameter;
    std::uint32_t count = 0;
    std::uint32_t rc = registry.querySubkeyCount(key, count);
    // A key without subkeys returns RegOk here, which ends the recursion.
    if (rc != RegOk || count == 0)
        return rc;
    // Each deletion moves the remaining subkeys down to index 0.
    for (std::uint32_t n = 0; n < count; ++n) {
        Text<Char> name;
        // With A, B and C, a running index would delete A, then find C at index 1 and miss B.
        rc = enumName(registry, key, 0, name);
        if (rc != RegOk)
            return rc;
        rc = deleteWithSubkeys(registry, key, name);
        if (rc != RegOk)
            return rc;
    }
    return RegOk;
}

template <typename Char>
std::uint32_t deleteSubkeyTree(IRegistry& registry, RegHandle parent, const Text<Char>& name)
{
    // Without this test an empty name would match no subkey and be reported as success.
    if (name.empty())
        return RegInvalidName;
    std::uint32_t count = 0;
    std::uint32_t rc = registry.querySubkeyCount(parent, count);
    if (rc != RegOk)
        return rc;
    for (std::uint32_t index = 0; index < count; ++index) {
        Text<Char> found;
        rc = enumName(registry, parent, index, found);
        if (rc != RegOk)
            return rc;
        if (!util::equalsNoCase(found, name))
            continue;
        // Leaves the loop at the first match, so no index is used after the deletion has shifted
        // them.
        return deleteWithSubkeys(registry, parent, found);
    }
    return RegOk;
}

// The template bodies are in this file, so other files can link only to the forms instantiated
// here; another character type needs its own lines.
template class RegistryKey<char>;
template class RegistryKey<char16_t>;
template std::uint32_t readRegString<char>(IRegistry&, RegHandle, const Text<char>&, Text<char>&);
template std::uint32_t readRegString<char16_t>(IRegistry&, RegHandle, const Text<char16_t>&, Text<char16_t>&);
template std::uint32_t deleteWithSubkeys<char>(IRegistry&, RegHandle, const Text<char>&);
template std::uint32_t deleteWithSubkeys<char16_t>(IRegistry&, RegHandle, const Text<char16_t>&);
template std::uint32_t deleteSubkeysRecursive<char>(IRegistry&, RegHandle);
template std::uint32_t deleteSubkeysRecursive<char16_t>(IRegistry&, RegHandle);
template std::uint32_t deleteSubkeyTree<char>(IRegistry&, RegHandle, const Text<char>&);
template std::uint32_t deleteSubkeyTree<char16_t>(IRegistry&, RegHandle, const Text<char16_t>&);

} // namespace quarvel::shell
