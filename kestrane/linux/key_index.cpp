#include "kestrane/linux/key_index.h"

#include "kestrane/linux/registry_tree.h"

#include <algorithm>

namespace quarvel::shell::platform {

KeyIndex::SListing& KeyIndex::listing(const pugi::xml_node& parent)
{
    const auto found = listings_.find(parent.internal_object());
    if (found != listings_.end())
        return found->second;
    // Built aside: a name that is not UTF-8 throws, and no half listing may stay.
    SListing made;
    made.keys = platform::subkeys(parent);
    for (const pugi::xml_node& key : made.keys)
        made.byName.emplace(foldName(nodeName(key)), key);
    return listings_.emplace(parent.internal_object(), std::move(made)).first->second;
}

pugi::xml_node KeyIndex::find(const pugi::xml_node& parent, const std::u16string& name)
{
    const SListing& known = listing(parent);
    const auto found = known.byName.find(foldName(name));
    return found == known.byName.end() ? pugi::xml_node() : found->second;
}

const std::vector<pugi::xml_node>& KeyIndex::subkeys(const pugi::xml_node& parent)
{
    return listing(parent).keys;
}

void KeyIndex::added(const pugi::xml_node& parent, const pugi::xml_node& key)
{
    const auto found = listings_.find(parent.internal_object());
    if (found == listings_.end())
        return;
    SListing& known = found->second;
    const pugi::xml_node next = key.next_sibling("key");
    known.keys.insert(next ? std::find(known.keys.begin(), known.keys.end(), next) : known.keys.end(), key);
    known.byName.emplace(foldName(nodeName(key)), key);
}

void KeyIndex::removing(const pugi::xml_node& parent, const pugi::xml_node& key)
{
    for (pugi::xml_node below = key.child("key"); below; below = below.next_sibling("key"))
        removing(key, below);
    listings_.erase(key.internal_object());
    const auto found = listings_.find(parent.internal_object());
    if (found == listings_.end())
        return;
    SListing& known = found->second;
    known.keys.erase(std::remove(known.keys.begin(), known.keys.end(), key), known.keys.end());
    const auto named = known.byName.find(foldName(nodeName(key)));
    if (named == known.byName.end() || named->second != key)
        return;
    known.byName.erase(named);
    // Another key of the same name (only a file written elsewhere has one)
    // is found from now on.
    for (const pugi::xml_node& other : known.keys)
        if (sameName(nodeName(other), nodeName(key))) {
            known.byName.emplace(foldName(nodeName(other)), other);
            break;
        }
}

} // namespace quarvel::shell::platform
