/*
 * Caches the subkeys of each parent on first use, under the address of its pugixml node, as a list
 * in file order and a map by folded name. Lookups go through listing, which fills the cache. The
 * cache does not watch the tree, so a caller that changes it must report each key, with added
 * after the insertion and removing before the removal.
 */
#include "kestrane/linux/key_index.h"

#include "kestrane/linux/registry_tree.h"

#include <algorithm>

namespace quarvel::shell::platform {

KeyIndex::SListing* KeyIndex::listing(const pugi::xml_node& parent)
{
    const auto found = listings_.find(parent.internal_object());
    if (found != listings_.end())
        return &found->second;
    // Built aside: no half listing may stay.
    SListing made;
    made.keys = platform::subkeys(parent);
    for (const pugi::xml_node& key : made.keys) {
        const std::optional<std::u16string> name = nodeName(key);
        // Nothing is stored on this path, so the next call scans the parent again.
        if (!name)
            return nullptr;
        // emplace keeps an entry that is already there, so of two keys with the same folded name
        // the first in the file wins.
        made.byName.emplace(foldName(*name), key);
    }
    return &listings_.emplace(parent.internal_object(), std::move(made)).first->second;
}

NodeLookup KeyIndex::find(const pugi::xml_node& parent, const std::u16string& name)
{
    const SListing* known = listing(parent);
    if (!known)
        return NodeLookup::unreadable();
    const auto found = known->byName.find(foldName(name));
    return found == known->byName.end() ? NodeLookup::absent() : NodeLookup::found(found->second);
}

// The pointer leads into the cache: added and removing change that vector, so a loop over it must
// not call them for this parent.
const std::vector<pugi::xml_node>* KeyIndex::subkeys(const pugi::xml_node& parent)
{
    const SListing* known = listing(parent);
    return known ? &known->keys : nullptr;
}

void KeyIndex::added(const pugi::xml_node& parent, const pugi::xml_node& key)
{
    const auto found = listings_.find(parent.internal_object());
    // With no listing there is nothing to update; the first lookup will read the new key from the
    // tree.
    if (found == listings_.end())
        return;
    const std::optional<std::u16string> name = nodeName(key);
    if (!name) {
        // Listed again when next asked, and refused then.
        listings_.erase(found);
        return;
    }
    SListing& known = found->second;
    // The following sibling gives the place in the list: with A and C listed, a B added between
    // them goes in before C.
    const pugi::xml_node next = key.next_sibling("key");
    known.keys.insert(next ? std::find(known.keys.begin(), known.keys.end(), next) : known.keys.end(), key);
    known.byName.emplace(foldName(*name), key);
}

void KeyIndex::removing(const pugi::xml_node& parent, const pugi::xml_node& key)
{
    // Goes through the subtree first, while its nodes can still be read, so that listings of
    // deeper keys go too.
    for (pugi::xml_node below = key.child("key"); below; below = below.next_sibling("key"))
        removing(key, below);
    listings_.erase(key.internal_object());
    const auto found = listings_.find(parent.internal_object());
    if (found == listings_.end())
        return;
    SListing& known = found->second;
    known.keys.erase(std::remove(known.keys.begin(), known.keys.end(), key), known.keys.end());
    // Every name of a listing can be read: one that cannot was never listed.
    const std::optional<std::u16string> name = nodeName(key);
    const auto named = name ? known.byName.find(foldName(*name)) : known.byName.end();
    // A later duplicate was never in the map, so its removal leaves the entry of the first one
    // alone.
    if (named == known.byName.end() || named->second != key)
        return;
    known.byName.erase(named);
    // Another key of the same name (only a file written elsewhere has one)
    // is found from now on.
    for (const pugi::xml_node& other : known.keys) {
        const std::optional<std::u16string> otherName = nodeName(other);
        if (otherName && sameName(*otherName, *name)) {
            known.byName.emplace(foldName(*otherName), other);
            break;
        }
    }
}

} // namespace quarvel::shell::platform
