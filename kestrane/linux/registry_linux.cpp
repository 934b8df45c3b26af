/*
 * Answers registry calls from the XML tree of the registry file. Each public overload hands its
 * arguments to a template on the character type, which turns names into UTF-16 and runs its work
 * through inSession(), by way of onKey() when it acts on an open key. Without a running
 * transaction inSession() opens one with transact(), which loads the tree and points session_ at a
 * Session on the stack; calls made meanwhile share that tree. Tree nodes do not outlive the
 * transaction, so a handle is resolved from its path and id again in each call. A successful
 * change plans the menus before the save and writes them after it.
 */
#include "kestrane/linux/registry_linux.h"

#include "foundation/text/strings.h"
#include "kestrane/linux/key_index.h"
#include "kestrane/linux/registry_tree.h"
#include "kestrane/linux/service_menus.h"
#include "kestrane/platform/shell.h"
#include "kestrane/text_forms.h"

#include <cstring>
#include <optional>
#include <set>
#include <vector>

namespace quarvel::shell::platform {

// A handle names its key by path and by the key's id, so a key that was
// deleted (and perhaps made anew under the same name) is noticed.
struct RegistryKeyObject {
    // The names from the root down, spelled as the file stores them; empty for the root.
    std::vector<std::u16string> path;
    // The key's "id" attribute when the handle was made; resolve() compares it, except for the
    // root.
    std::string id;
    // The rights asked for when the handle was made, kept as given and tested in onKey().
    std::uint32_t access = 0;
    bool isRoot = false;
};

// The tree of the file for the calls of one transaction.
struct LinuxRegistry::Session {
    pugi::xml_node root;
    // Set when the file is held for a change; without it, changes inside the transaction are
    // denied.
    bool exclusive = false;
    // Tells RegistryFile::change() to save the tree; it stays false when a create finds that the
    // whole path exists.
    bool changed = false;
    // Finds subkeys by name. Whoever adds or removes a key node must tell the index too.
    KeyIndex keys;
    // The verbs with a menu (menuVerbOf) that the calls changed.
    std::set<std::string> changedVerbs;

    // Takes a node that is still in the tree, because menuVerbOf() is asked about it there.
    void changedBelow(const pugi::xml_node& node)
    {
        changed = true;
        if (std::string verb = menuVerbOf(node); !verb.empty())
            changedVerbs.insert(std::move(verb));
    }
};

namespace {

// Bits of a handle's access mask that the calls below require.
constexpr std::uint32_t keyQueryValue = 0x1;
constexpr std::uint32_t keySetValue = 0x2;
constexpr std::uint32_t keyEnumerateSubKeys = 0x8;
// For a key path with an empty part, such as a\\b with two separators in a row.
constexpr std::uint32_t errorBadPathname = 161;
// Also the answer to a call that meets a name or text in the file that is not UTF-8.
constexpr std::uint32_t errorBadDatabase = 1009;

// A null text counts as an empty one, so a null value name means the value with the empty name.
// False when the text cannot be converted.
bool toWide(const char* text, std::u16string& wide)
{
    return systemTextToUtf16(text ? std::string(text) : std::string(), wide);
}

// Nothing to convert, so this cannot fail; it lets the templates treat both character types alike.
bool toWide(const char16_t* text, std::u16string& wide)
{
    wide = text ? std::u16string(text) : std::u16string();
    return true;
}

// A null or empty path gives no parts and RegOk, so it stands for the parent key itself.
template <typename Char>
std::uint32_t keyPathParts(const Char* path, std::vector<std::u16string>& parts)
{
    std::u16string widePath;
    if (!toWide(path, widePath))
        return RegInvalidParameter;
    return splitKeyPath(widePath, parts) ? RegOk : errorBadPathname;
}

// Stored text values reach the 8-bit form in the system code page (UTF-8).
std::vector<unsigned char> toNarrowData(const std::vector<unsigned char>& bytes)
{
    const std::string narrow = util::wideToUtf8(unitsOf(bytes));
    return std::vector<unsigned char>(narrow.begin(), narrow.end());
}

// Converts exactly `size` bytes and adds no terminator: the stored value ends in one only if the
// caller counted it.
bool toWideData(const void* data, std::uint32_t size, std::vector<unsigned char>& bytes)
{
    std::u16string units;
    if (!systemTextToUtf16(std::string(static_cast<const char*>(data), size), units))
        return false;
    bytes = bytesOf(units);
    return true;
}

// The value's bytes as the caller's character type expects them. Only text types are converted for
// 8-bit callers; other data passes unchanged. Empty when the stored text cannot be read.
std::optional<std::vector<unsigned char>> dataFor(const pugi::xml_node& value, bool narrow)
{
    const std::optional<std::vector<unsigned char>> bytes = valueBytes(value);
    if (!bytes || !narrow || !isTextType(valueType(value)))
        return bytes;
    return toNarrowData(*bytes);
}

// The error of the first verb of `changed` that can have no menu; 0 when
// every one can.
std::uint32_t refusalAmong(const SMenuPlan& plan, const std::set<std::string>& changed)
{
    for (const auto& verb : changed)
        if (const auto refused = plan.refusedVerbs.find(verb); refused != plan.refusedVerbs.end())
            return refused->second;
    return 0;
}

// Points the registry at a transaction's tree while it runs.
template <typename Session>
class SessionScope {
public:
    // A template because Session is a private type of LinuxRegistry, which code out here cannot
    // name.
    SessionScope(Session*& slot, Session& session)
        : slot_(slot)
    {
        slot_ = &session;
    }
    // Runs on an exception too, so session_ is never left pointing at a Session that is gone.
    ~SessionScope() { slot_ = nullptr; }
    SessionScope(const SessionScope&) = delete;
    SessionScope& operator=(const SessionScope&) = delete;

private:
    Session*& slot_;
};

} // namespace

// Walks the handle's path down from the root and compares the id at the end. A key with id 7 that
// was deleted and made again has a newer id, say 9, so the old handle gets RegKeyDeleted although
// the path still leads somewhere. `node` is set only on success.
std::uint32_t LinuxRegistry::resolve(Session& session, const RegistryKeyObject& handle, pugi::xml_node& node)
{
    pugi::xml_node found = session.root;
    for (const auto& name : handle.path) {
        const NodeLookup next = session.keys.find(found, name);
        if (next.isUnreadable())
            return errorBadDatabase;
        if (next.isAbsent())
            return RegKeyDeleted;
        found = next.node();
    }
    if (!handle.isRoot && handle.id != found.attribute("id").value())
        return RegKeyDeleted;
    node = found;
    return RegOk;
}

// A call inside a running transaction just joins it: nothing is saved and no menus are written
// until the outermost body returns 0, so a nested success is lost when the outer body fails. A
// change cannot join a transaction opened for reading, whose tree is never saved.
std::uint32_t LinuxRegistry::transact(bool changes, const std::function<std::uint32_t()>& body)
{
    if (session_)
        return changes && !session_->exclusive ? RegAccessDenied : body();
    if (!changes)
        return file_.read([&](pugi::xml_node root) {
            Session session;
            session.root = root;
            const SessionScope scope(session_, session);
            return body();
        });
    // Lives outside both callbacks because the first one plans the menus and the second writes
    // them after the save.
    SMenuPlan menus;
    return file_.change(
        [&](pugi::xml_node root, bool& changed) -> std::uint32_t {
            Session session;
            session.root = root;
            session.exclusive = true;
            const SessionScope scope(session_, session);
            const std::uint32_t rc = body();
            // Leaves `changed` unset, so edits already made to the tree are dropped with it.
            if (rc != RegOk)
                return rc;
            // A verb this call changed that can have no menu is refused
            // before anything is saved; another one is reported after.
            menus = planServiceMenus(root);
            if (const std::uint32_t refusal = refusalAmong(menus, session.changedVerbs))
                return refusal;
            // Passed on only after the body and the menu check succeeded, since this flag triggers
            // the save.
            changed = session.changed;
            return RegOk;
        },
        // Also when nothing changed: a call that answers success leaves the
        // menus in line with the registry.
        [&](pugi::xml_node) { return writeServiceMenus(menus, serviceMenuFolder()); });
}

// Calls itself at most once: transact() sets session_ before it runs the inner call, which then
// goes on to `work`.
std::uint32_t LinuxRegistry::inSession(bool changes, const std::function<std::uint32_t(Session& session)>& work)
{
    if (!session_)
        return transact(changes, [&] { return inSession(changes, work); });
    // Covers a single changing call made inside a transaction that was opened for reading.
    if (changes && !session_->exclusive)
        return RegAccessDenied;
    return work(*session_);
}

LinuxRegistry::LinuxRegistry()
    : LinuxRegistry(registryFilePath())
{
}

LinuxRegistry::LinuxRegistry(std::string filePath)
    : file_(std::move(filePath))
    , root_(std::make_unique<RegistryKeyObject>(RegistryKeyObject{{}, {}, KeyAllAccess, true}))
{
}

// Here, where a key object is a complete type.
LinuxRegistry::~LinuxRegistry() = default;

// The registry owns this handle. It stays valid as long as the registry object does, and closing
// it does nothing.
RegHandle LinuxRegistry::currentUser()
{
    return root_.get();
}

// Follows the path one name at a time from the parent. With `create` it adds only the parts that
// are missing: for a\b\c where a exists, b and c are added. Without it, the first missing part
// ends the call with RegFileNotFound. `key` is set only on success.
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
    // Creating takes the file for a change from the start, since only the loaded tree shows
    // whether a part is missing.
    const std::uint32_t rc = inSession(create, [&](Session& session) -> std::uint32_t {
        pugi::xml_node node;
        if (const std::uint32_t resolved = resolve(session, *parent, node))
            return resolved;
        handle->path = parent->path;
        for (const auto& name : parts) {
            const NodeLookup next = session.keys.find(node, name);
            if (next.isUnreadable())
                return errorBadDatabase;
            if (next.isFound()) {
                node = next.node();
            } else {
                if (!create)
                    return RegFileNotFound;
                const std::optional<pugi::xml_node> added = addKey(session.root, node, name);
                if (!added)
                    return errorBadDatabase;
                // The index learns of the key at once, because later lookups in this session go
                // through it.
                session.keys.added(node, *added);
                session.changedBelow(*added);
                node = *added;
            }
            // The handle keeps the stored spelling, not the caller's: opening SOFTWARE where the
            // file has Software records Software.
            const std::optional<std::u16string> stored = nodeName(node);
            if (!stored)
                return errorBadDatabase;
            handle->path.push_back(*stored);
        }
        // An empty path from the root gives another root handle, which must skip the id check like
        // root_ does.
        handle->isRoot = handle->path.empty();
        handle->id = node.attribute("id").value();
        return RegOk;
    });
    // From here the caller owns the handle and gives it back through closeKey(). On failure the
    // unique_ptr frees it.
    if (rc == RegOk)
        key = handle.release();
    return rc;
}

// Adds the value or replaces its type and data. Arguments are checked and converted before the
// file is touched, so bad input never takes the lock.
template <typename Char>
std::uint32_t LinuxRegistry::setValueT(RegHandle key, const Char* name, std::uint32_t type, const void* data,
    std::uint32_t size)
{
    if (!key)
        return RegInvalidHandle;
    std::u16string valueName;
    std::vector<unsigned char> bytes;
    // Null data is accepted only with size 0, which stores an empty value.
    if (!toWide(name, valueName) || (size && !data))
        return RegInvalidParameter;
    // Text from 8-bit callers is stored as UTF-16 so that both kinds of caller read the same
    // value. Other bytes are kept as given.
    if (sizeof(Char) == 1 && isTextType(type)) {
        if (!toWideData(data, size, bytes))
            return RegInvalidParameter;
    } else if (size) {
        bytes.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    }
    return changeKey(key, keySetValue, [&](pugi::xml_node, pugi::xml_node node) -> std::uint32_t {
        const NodeLookup found = findValue(node, valueName);
        if (found.isUnreadable())
            return errorBadDatabase;
        pugi::xml_node value = found.node();
        if (found.isAbsent()) {
            // A new value goes after the existing values and ahead of the first subkey.
            pugi::xml_node firstKey = node.child("key");
            value = firstKey ? node.insert_child_before("value", firstKey) : node.append_child("value");
            setNodeName(value, valueName);
        }
        setValueBytes(value, type, bytes);
        return RegOk;
    });
}

// `size` holds the buffer's bytes on entry and the value's bytes on return. With null `data` only
// the size is reported, and with both null only the type. The text ab with its terminator takes 6
// bytes for a 16-bit caller, so a 4-byte buffer gets RegMoreData and a size of 6.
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
        const NodeLookup value = findValue(node, valueName);
        if (value.isUnreadable())
            return errorBadDatabase;
        if (value.isAbsent())
            return RegFileNotFound;
        const std::optional<std::vector<unsigned char>> bytes = dataFor(value.node(), sizeof(Char) == 1);
        if (!bytes)
            return errorBadDatabase;
        // Set before the buffer is checked, so a caller told RegMoreData knows the type as well.
        if (type)
            *type = valueType(value.node());
        const auto needed = static_cast<std::uint32_t>(bytes->size());
        if (!size)
            return RegOk;
        if (data && *size < needed) {
            *size = needed;
            return RegMoreData;
        }
        // An empty value has no bytes to copy, and its data() may be null, which memcpy must not
        // get.
        if (data && needed)
            std::memcpy(data, bytes->data(), needed);
        *size = needed;
        return RegOk;
    });
}

// `length` counts characters: room including the terminator on entry, the name without it on
// return. The name Shell needs a length of 6 and returns 5; on RegMoreData `length` is left as it
// was. Outside a transaction each call reads the file anew, so an index may mean another key the
// next time.
template <typename Char>
std::uint32_t LinuxRegistry::enumKeyT(RegHandle key, std::uint32_t index, Char* name, std::uint32_t& length)
{
    if (!key)
        return RegInvalidHandle;
    if (!name)
        return RegInvalidParameter;
    return readKey(key, keyEnumerateSubKeys, [&](pugi::xml_node node) -> std::uint32_t {
        // session_ is set here even for a call on its own, because onKey() runs this body inside a
        // session.
        const std::vector<pugi::xml_node>* keys = session_->keys.subkeys(node);
        if (!keys)
            return errorBadDatabase;
        if (index >= keys->size())
            return RegNoMoreItems;
        const std::optional<std::u16string> stored = nodeName((*keys)[index]);
        if (!stored)
            return errorBadDatabase;
        Text<Char> found;
        if constexpr (sizeof(Char) == 1)
            found = util::wideToUtf8(*stored);
        else
            found = *stored;
        if (found.size() + 1 > length)
            return RegMoreData;
        std::copy(found.begin(), found.end(), name);
        name[found.size()] = Char(0);
        length = static_cast<std::uint32_t>(found.size());
        return RegOk;
    });
}

// Deletes a single key with its values, never a tree: the key must have no subkeys left.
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
            const NodeLookup next = session_->keys.find(node, part);
            if (next.isUnreadable())
                return errorBadDatabase;
            if (next.isAbsent())
                return RegFileNotFound;
            node = next.node();
        }
        if (node == root || node.child("key"))
            return RegAccessDenied;
        // The index must be told first, while the node is still in the tree; remove_child()
        // destroys it.
        session_->keys.removing(node.parent(), node);
        node.parent().remove_child(node);
        return RegOk;
    });
}

std::uint32_t LinuxRegistry::readKey(RegHandle key, std::uint32_t rights,
    const std::function<std::uint32_t(pugi::xml_node node)>& body)
{
    return onKey(key, rights, false, [&](pugi::xml_node, pugi::xml_node node) { return body(node); });
}

std::uint32_t LinuxRegistry::changeKey(RegHandle key, std::uint32_t rights,
    const std::function<std::uint32_t(pugi::xml_node root, pugi::xml_node node)>& body)
{
    return onKey(key, rights, true, body);
}

// Finds the key before it looks at the rights, so a deleted key answers RegKeyDeleted even to a
// handle that lacks them.
std::uint32_t LinuxRegistry::onKey(RegHandle key, std::uint32_t rights, bool changes,
    const std::function<std::uint32_t(pugi::xml_node root, pugi::xml_node node)>& body)
{
    if (!key)
        return RegInvalidHandle;
    return inSession(changes, [&](Session& session) -> std::uint32_t {
        pugi::xml_node node;
        if (const std::uint32_t resolved = resolve(session, *key, node))
            return resolved;
        // Every bit asked for must be there; rights of 0 pass with any handle.
        if ((key->access & rights) != rights)
            return RegAccessDenied;
        const std::uint32_t rc = body(session.root, node);
        if (changes && rc == RegOk)
            session.changedBelow(node);
        return rc;
    });
}

// Both character types share one template; the last argument separates creating from opening.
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

// Asks for the query right, not the enumerate right that enumKey() needs. `count` is left alone on
// failure.
std::uint32_t LinuxRegistry::querySubkeyCount(RegHandle key, std::uint32_t& count)
{
    return readKey(key, keyQueryValue, [&](pugi::xml_node node) -> std::uint32_t {
        const std::vector<pugi::xml_node>* keys = session_->keys.subkeys(node);
        if (!keys)
            return errorBadDatabase;
        count = static_cast<std::uint32_t>(keys->size());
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

// Frees the handle without reading the file, so it works whatever state the file is in. The handle
// must not be used afterwards, except the one from currentUser(), which is kept.
std::uint32_t LinuxRegistry::closeKey(RegHandle key)
{
    if (!key)
        return RegInvalidHandle;
    if (key != root_.get())
        delete key;
    return RegOk;
}

std::unique_ptr<IRegistry> makeSystemRegistry()
{
    return std::make_unique<LinuxRegistry>();
}

} // namespace quarvel::shell::platform
