#pragma once
// The registry of the current user in the registry file, with the rules of
// the Windows registry that callers rely on: names compare without case and
// keep it, subkeys enumerate sorted, a key with subkeys cannot be deleted (5),
// a handle to a key deleted meanwhile fails with 1018. Every change under the
// class registrations is also projected into the file manager's menus. Calls
// inside transact() share one reading of the file; any other call is a step
// of its own.

#include "kestrane/linux/registry_file.h"
#include "kestrane/platform/registry.h"

#include <functional>
#include <memory>

namespace quarvel::shell::platform {

class LinuxRegistry : public IRegistry {
public:
    // The user's registry file, or another one (tests).
    LinuxRegistry();
    explicit LinuxRegistry(std::string filePath);
    ~LinuxRegistry() override;

    RegHandle currentUser() override;
    std::uint32_t createKey(RegHandle parent, const char* path, std::uint32_t access, RegHandle& key) override;
    std::uint32_t createKey(RegHandle parent, const char16_t* path, std::uint32_t access, RegHandle& key) override;
    std::uint32_t openKey(RegHandle parent, const char* path, std::uint32_t access, RegHandle& key) override;
    std::uint32_t openKey(RegHandle parent, const char16_t* path, std::uint32_t access, RegHandle& key) override;
    std::uint32_t setValue(RegHandle key, const char* name, std::uint32_t type, const void* data,
        std::uint32_t size) override;
    std::uint32_t setValue(RegHandle key, const char16_t* name, std::uint32_t type, const void* data,
        std::uint32_t size) override;
    std::uint32_t queryValue(RegHandle key, const char* name, std::uint32_t* type, void* data,
        std::uint32_t* size) override;
    std::uint32_t queryValue(RegHandle key, const char16_t* name, std::uint32_t* type, void* data,
        std::uint32_t* size) override;
    std::uint32_t querySubkeyCount(RegHandle key, std::uint32_t& count) override;
    std::uint32_t enumKey(RegHandle key, std::uint32_t index, char* name, std::uint32_t& length) override;
    std::uint32_t enumKey(RegHandle key, std::uint32_t index, char16_t* name, std::uint32_t& length) override;
    std::uint32_t deleteKey(RegHandle key, const char* name) override;
    std::uint32_t deleteKey(RegHandle key, const char16_t* name) override;
    std::uint32_t closeKey(RegHandle key) override;
    std::uint32_t transact(bool changes, const std::function<std::uint32_t()>& body) override;

private:
    struct Session;
    // Runs `work` in the open transaction, or in one of its own.
    std::uint32_t inSession(bool changes, const std::function<std::uint32_t(Session& session)>& work);
    // The key a handle stands for in this tree: 0, RegKeyDeleted when it is
    // gone, or 1009 when a name on the way cannot be read.
    std::uint32_t resolve(Session& session, const RegistryKeyObject& handle, pugi::xml_node& node);

    // Runs `body` on the handle's key when the key still exists and the
    // handle has `rights`; a change is saved when `body` gives 0.
    std::uint32_t readKey(RegHandle key, std::uint32_t rights,
        const std::function<std::uint32_t(pugi::xml_node node)>& body);
    std::uint32_t changeKey(RegHandle key, std::uint32_t rights,
        const std::function<std::uint32_t(pugi::xml_node root, pugi::xml_node node)>& body);
    std::uint32_t onKey(RegHandle key, std::uint32_t rights, bool changes,
        const std::function<std::uint32_t(pugi::xml_node root, pugi::xml_node node)>& body);
    template <typename Char>
    std::uint32_t createOrOpen(RegHandle parent, const Char* path, std::uint32_t access, RegHandle& key, bool create);
    template <typename Char>
    std::uint32_t setValueT(RegHandle key, const Char* name, std::uint32_t type, const void* data, std::uint32_t size);
    template <typename Char>
    std::uint32_t queryValueT(RegHandle key, const Char* name, std::uint32_t* type, void* data, std::uint32_t* size);
    template <typename Char>
    std::uint32_t enumKeyT(RegHandle key, std::uint32_t index, Char* name, std::uint32_t& length);
    template <typename Char>
    std::uint32_t deleteKeyT(RegHandle key, const Char* name);

    RegistryFile file_;
    // The current user's key, which no closeKey frees.
    std::unique_ptr<RegistryKeyObject> root_;
    Session* session_ = nullptr; // the transaction that runs, if any
};

} // namespace quarvel::shell::platform
