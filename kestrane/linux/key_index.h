#pragma once
// Subkeys looked up by name in a tree that stays in memory for one call:
// each parent's subkeys are listed and indexed by their folded names once,
// so a call that walks every verb of a class costs in proportion to the verbs.

#include "kestrane/linux/registry_tree.h"

#include <pugixml.hpp>

#include <string>
#include <unordered_map>
#include <vector>

namespace quarvel::shell::platform {

// A parent with a subkey whose name is not UTF-8 gets no listing: find
// answers unreadable and subkeys null, whatever name is asked for.
class KeyIndex {
public:
    // The first subkey of that name in the file's order, as findKey finds it.
    NodeLookup find(const pugi::xml_node& parent, const std::u16string& name);
    const std::vector<pugi::xml_node>* subkeys(const pugi::xml_node& parent);

    // `key` was just added below `parent` (by addKey, which names it so that
    // the name can be read).
    void added(const pugi::xml_node& parent, const pugi::xml_node& key);
    // `key` is about to be removed from below `parent`. The memory of its
    // nodes may come back as new nodes, so what was listed for them goes.
    void removing(const pugi::xml_node& parent, const pugi::xml_node& key);

private:
    struct SListing {
        std::vector<pugi::xml_node> keys;
        std::unordered_map<std::u16string, pugi::xml_node> byName;
    };
    SListing* listing(const pugi::xml_node& parent);

    std::unordered_map<pugi::xml_node_struct*, SListing> listings_;
};

} // namespace quarvel::shell::platform
