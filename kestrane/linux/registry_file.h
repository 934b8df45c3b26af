#pragma once
// The registry file $XDG_CONFIG_HOME/kestrane/registry.xml, shared by every
// process of the user: read fresh under a shared lock for each operation,
// changed under an exclusive lock and replaced whole by a rename, so readers
// never see half a file and two writers never lose each other's changes.

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace quarvel::shell::platform {

std::string registryFilePath();

class RegistryFile {
public:
    explicit RegistryFile(std::string path);

    // `body` gets the root element; a missing file is an empty registry.
    std::uint32_t read(const std::function<std::uint32_t(pugi::xml_node root)>& body) const;

    // The file is saved when `body` returns 0 and sets `changed`; `saved`
    // then runs on the new tree, still under the lock.
    std::uint32_t change(const std::function<std::uint32_t(pugi::xml_node root, bool& changed)>& body,
        const std::function<void(pugi::xml_node root)>& saved) const;

private:
    std::uint32_t locked(bool exclusive, const std::function<std::uint32_t(pugi::xml_document&)>& work) const;
    std::uint32_t load(pugi::xml_document& document) const;
    std::uint32_t save(const pugi::xml_document& document) const;

    std::string path_;
};

} // namespace quarvel::shell::platform
