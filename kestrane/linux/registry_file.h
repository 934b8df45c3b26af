#pragma once
// The registry file $XDG_CONFIG_HOME/kestrane/registry.xml, shared by every
// process of the user. Each call reads and parses it once under the lock file
// beside it, beside the file a link at its name leads to where there is one
// (shared for a look, which needs only the right to read;
// exclusive for a change; waiters queue for it), and a change replaces it
// whole by a rename before the lock goes, so readers never see half a file
// and two writers never lose each other's changes. Only a regular file up to
// maxRegistryFileBytes, with keys nested at most maxKeyDepth deep, is read; a
// symbolic link at the file's name is written through to its target.

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <string>

namespace quarvel::shell::platform {

constexpr std::uint64_t maxRegistryFileBytes = 16u << 20;
// The depth of the Windows registry.
constexpr unsigned maxKeyDepth = 512;

std::string registryFilePath();

class RegistryFile {
public:
    explicit RegistryFile(std::string path);

    // `body` gets the root element; a missing file is an empty registry.
    std::uint32_t read(const std::function<std::uint32_t(pugi::xml_node root)>& body) const;

    // The file is saved when `body` returns 0 and sets `changed`. When
    // `body` returned 0 and the save (if any) succeeded, `then` runs on the
    // tree, still under the lock, and its result is the call's.
    std::uint32_t change(const std::function<std::uint32_t(pugi::xml_node root, bool& changed)>& body,
        const std::function<std::uint32_t(pugi::xml_node root)>& then) const;

private:
    std::uint32_t locked(bool exclusive,
        const std::function<std::uint32_t(pugi::xml_document&, const std::string& target)>& work) const;
    std::uint32_t load(const std::string& target, pugi::xml_document& document) const;
    std::uint32_t save(const std::string& target, const pugi::xml_document& document) const;

    std::string path_;
};

} // namespace quarvel::shell::platform
