#include "kestrane/linux/registry_linux.h"

#include "foundation/text/strings.h"
#include "kestrane/linux/registry_tree.h"
#include "kestrane/linux/service_menus.h"
#include "kestrane/platform/shell.h"
#include "kestrane/text_forms.h"

#include <cstring>
#include <vector>

namespace quarvel::shell::platform {

// A handle names its key by path and by the key's id, so a key that was
// deleted (and perhaps made anew under the same name) is noticed.
struct RegistryKeyObject {
    std::vector<std::u16string> path;
    std::string id;
    std::uint32_t access = 0;
    bool isRoot = false;
};

namespace {

constexpr std::uint32_t keyQueryValue = 0x1;
constexpr std::uint32_t keySetValue = 0x2;
constexpr std::uint32_t keyEnumerateSubKeys = 0x8;
constexpr std::uint32_t errorBadPathname = 161;

bool toWide(const char* text, std::u16string& wide)
{
    return systemTextToUtf16(text ? std::string(text) : std::string(), wide);
}

bool toWide(const char16_t* text, std::u16string& wide)
{
    wide = text ? std::u16string(text) : std::u16string();
    return true;
}

template <typename Char>
std::uint32_t keyPathParts(const Char* path, std::vector<std::u16string>& parts)
{
    std::u16string widePath;
    if (!toWide(path, widePath))
        return RegInvalidParameter;
    return splitKeyPath(widePath, parts) ? RegOk : errorBadPathname;
}

// The key a handle stands for in this tree; null when it is gone.
pugi::xml_node resolve(pugi::xml_node root, const RegistryKeyObject& handle)
{
    pugi::xml_node node = root;
    for (const auto& name : handle.path) {
        node = findKey(node, name);
        if (!node)
            return {};
    }
    if (!handle.isRoot && handle.id != node.attribute("id").value())
        return {};
    return node;
}

// Stored text values reach the 8-bit form in the system code page (UTF-8).
std::vector<unsigned char> toNarrowData(const std::vector<unsigned char>& bytes)
{
    const std::string narrow = util::wideToUtf8(unitsOf(bytes));
    return std::vector<unsigned char>(narrow.begin(), narrow.end());
}

bool toWideData(const void* data, std::uint32_t size, std::vector<unsigned char>& bytes)
{
    std::u16string units;
    if (!systemTextToUtf16(std::string(static_cast<const char*>(data), size), units))
        return false;
    bytes = bytesOf(units);
    return true;
}

std::vector<unsigned char> dataFor(const pugi::xml_node& value, bool narrow)
{
    const std::vector<unsigned char> bytes = valueBytes(value);
    return narrow && isTextType(valueType(value)) ? toNarrowData(bytes) : bytes;
}

void projectMenus(pugi::xml_node root)
{
    writeServiceMenus(root, serviceMenuFolder());
}

} // namespace

LinuxRegistry::LinuxRegistry()
    : LinuxRegistry(registryFilePath())
{
}

LinuxRegistry::LinuxRegistry(std::string filePath)
    : file_(std::move(filePath))
    , root_(new RegistryKeyObject{{}, {}, KeyAllAccess, true})
{
}

LinuxRegistry::~LinuxRegistry()
{
    delete root_;
}

RegHandle LinuxRegistry::currentUser()
{
    return root_;
}

template <typename Char>
std::uint32_t LinuxRegistry::createOrOpen(RegHandle parent, const Char* path, std::uint32_t access,
    RegHandle& key, bool create)
{
    if (!parent)
        return RegInvalidHandle;
    std::vector<std::u16string> parts;
    if (const std::uint32_t rc = keyPathParts(path, parts))
        return rc;
    auto handle = std::make_unique<RegistryKeyObject>();
    handle->access = access;
    auto walk = [&](pugi::xml_node root, bool& changed) -> std::uint32_t {
        pugi::xml_node node = resolve(root, *parent);
        if (!node)
            return RegKeyDeleted;
        handle->path = parent->path;
        for (const auto& name : parts) {
            pugi::xml_node next = findKey(node, name);
            if (!next) {
                if (!create)
                    return RegFileNotFound;
                next = addKey(root, node, name);
                changed = true;
            }
            node = next;
            handle->path.push_back(nodeName(node));
        }
        handle->isRoot = handle->path.empty();
        handle->id = node.attribute("id").value();
        return RegOk;
    };
    const std::uint32_t rc = create ? file_.change(walk, projectMenus) : file_.read([&](pugi::xml_node root) {
        bool unused = false;
        return walk(root, unused);
    });
    if (rc == RegOk)
        key = handle.release();
    return rc;
}

template <typename Char>
std::uint32_t LinuxRegistry::setValueT(RegHandle key, const Char* name, std::uint32_t type, const void* data,
    std::uint32_t size)
{
    if (!key)
        return RegInvalidHandle;
    std::u16string valueName;
    std::vector<unsigned char> bytes;
    if (!toWide(name, valueName) || (size && !data))
        return RegInvalidParameter;
    if (sizeof(Char) == 1 && isTextType(type)) {
        if (!toWideData(data, size, bytes))
            return RegInvalidParameter;
    } else if (size) {
        bytes.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    }
    return changeKey(key, keySetValue, [&](pugi::xml_node, pugi::xml_node node) -> std::uint32_t {
        pugi::xml_node value = findValue(node, valueName);
        if (!value) {
            pugi::xml_node firstKey = node.child("key");
            value = firstKey ? node.insert_child_before("value", firstKey) : node.append_child("value");
            setNodeName(value, valueName);
        }
        setValueBytes(value, type, bytes);
        return RegOk;
    });
}

template <typename Char>
std::uint32_t LinuxRegistry::queryValueT(RegHandle key, const Char* name, std::uint32_t* type, void* data,
    std::uint32_t* size)
{
    if (!key)
        return RegInvalidHandle;
    std::u16string valueName;
    if (!toWide(name, valueName) || (data && !size))
        return RegInvalidParameter;
    return readKey(key, keyQueryValue, [&](pugi::xml_node node) -> std::uint32_t {
        const pugi::xml_node value = findValue(node, valueName);
        if (!value)
            return RegFileNotFound;
        const std::vector<unsigned char> bytes = dataFor(value, sizeof(Char) == 1);
        if (type)
            *type = valueType(value);
        const auto needed = static_cast<std::uint32_t>(bytes.size());
        if (!size)
            return RegOk;
        if (data && *size < needed) {
            *size = needed;
            return RegMoreData;
        }
        if (data && needed)
            std::memcpy(data, bytes.data(), needed);
        *size = needed;
        return RegOk;
    });
}

template <typename Char>
std::uint32_t LinuxRegistry::enumKeyT(RegHandle key, std::uint32_t index, Char* name, std::uint32_t& length)
{
    if (!key)
        return RegInvalidHandle;
    if (!name)
        return RegInvalidParameter;
    return readKey(key, keyEnumerateSubKeys, [&](pugi::xml_node node) -> std::uint32_t {
        const auto keys = subkeys(node);
        if (index >= keys.size())
            return RegNoMoreItems;
        Text<Char> found;
        if constexpr (sizeof(Char) == 1)
            found = util::wideToUtf8(nodeName(keys[index]));
        else
            found = nodeName(keys[index]);
        if (found.size() + 1 > length)
            return RegMoreData;
        std::copy(found.begin(), found.end(), name);
        name[found.size()] = Char(0);
        length = static_cast<std::uint32_t>(found.size());
        return RegOk;
    });
}

template <typename Char>
std::uint32_t LinuxRegistry::deleteKeyT(RegHandle key, const Char* name)
{
    if (!key)
        return RegInvalidHandle;
    std::vector<std::u16string> parts;
    if (const std::uint32_t rc = keyPathParts(name, parts))
        return rc;
    // The rights of the handle do not matter: deleting needs its own on the subkey.
    return changeKey(key, 0, [&](pugi::xml_node root, pugi::xml_node node) -> std::uint32_t {
        for (const auto& part : parts) {
            node = findKey(node, part);
            if (!node)
                return RegFileNotFound;
        }
        if (node == root || node.child("key"))
            return RegAccessDenied;
        node.parent().remove_child(node);
        return RegOk;
    });
}

std::uint32_t LinuxRegistry::readKey(RegHandle key, std::uint32_t rights,
    const std::function<std::uint32_t(pugi::xml_node node)>& body)
{
    if (!key)
        return RegInvalidHandle;
    return file_.read([&](pugi::xml_node root) -> std::uint32_t {
        const pugi::xml_node node = resolve(root, *key);
        if (!node)
            return RegKeyDeleted;
        if ((key->access & rights) != rights)
            return RegAccessDenied;
        return body(node);
    });
}

std::uint32_t LinuxRegistry::changeKey(RegHandle key, std::uint32_t rights,
    const std::function<std::uint32_t(pugi::xml_node root, pugi::xml_node node)>& body)
{
    if (!key)
        return RegInvalidHandle;
    return file_.change(
        [&](pugi::xml_node root, bool& changed) -> std::uint32_t {
            const pugi::xml_node node = resolve(root, *key);
            if (!node)
                return RegKeyDeleted;
            if ((key->access & rights) != rights)
                return RegAccessDenied;
            const std::uint32_t rc = body(root, node);
            changed = rc == RegOk;
            return rc;
        },
        projectMenus);
}

std::uint32_t LinuxRegistry::createKey(RegHandle parent, const char* path, std::uint32_t access, RegHandle& key)
{
    return createOrOpen(parent, path, access, key, true);
}

std::uint32_t LinuxRegistry::createKey(RegHandle parent, const char16_t* path, std::uint32_t access,
    RegHandle& key)
{
    return createOrOpen(parent, path, access, key, true);
}

std::uint32_t LinuxRegistry::openKey(RegHandle parent, const char* path, std::uint32_t access, RegHandle& key)
{
    return createOrOpen(parent, path, access, key, false);
}

std::uint32_t LinuxRegistry::openKey(RegHandle parent, const char16_t* path, std::uint32_t access, RegHandle& key)
{
    return createOrOpen(parent, path, access, key, false);
}

std::uint32_t LinuxRegistry::setValue(RegHandle key, const char* name, std::uint32_t type, const void* data,
    std::uint32_t size)
{
    return setValueT(key, name, type, data, size);
}

std::uint32_t LinuxRegistry::setValue(RegHandle key, const char16_t* name, std::uint32_t type, const void* data,
    std::uint32_t size)
{
    return setValueT(key, name, type, data, size);
}

std::uint32_t LinuxRegistry::queryValue(RegHandle key, const char* name, std::uint32_t* type, void* data,
    std::uint32_t* size)
{
    return queryValueT(key, name, type, data, size);
}

std::uint32_t LinuxRegistry::queryValue(RegHandle key, const char16_t* name, std::uint32_t* type, void* data,
    std::uint32_t* size)
{
    return queryValueT(key, name, type, data, size);
}

std::uint32_t LinuxRegistry::querySubkeyCount(RegHandle key, std::uint32_t& count)
{
    return readKey(key, keyQueryValue, [&](pugi::xml_node node) -> std::uint32_t {
        count = static_cast<std::uint32_t>(subkeys(node).size());
        return RegOk;
    });
}

std::uint32_t LinuxRegistry::enumKey(RegHandle key, std::uint32_t index, char* name, std::uint32_t& length)
{
    return enumKeyT(key, index, name, length);
}

std::uint32_t LinuxRegistry::enumKey(RegHandle key, std::uint32_t index, char16_t* name, std::uint32_t& length)
{
    return enumKeyT(key, index, name, length);
}

std::uint32_t LinuxRegistry::deleteKey(RegHandle key, const char* name)
{
    return deleteKeyT(key, name);
}

std::uint32_t LinuxRegistry::deleteKey(RegHandle key, const char16_t* name)
{
    return deleteKeyT(key, name);
}

std::uint32_t LinuxRegistry::closeKey(RegHandle key)
{
    if (!key)
        return RegInvalidHandle;
    if (key != root_)
        delete key;
    return RegOk;
}

std::unique_ptr<IRegistry> makeSystemRegistry()
{
    return std::make_unique<LinuxRegistry>();
}

} // namespace quarvel::shell::platform
