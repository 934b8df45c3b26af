#pragma once
// The registry's tree as it stands in the XML file: <registry> is the current
// user's root, each <key name=".." id=".."> a key with its subkeys sorted as
// Windows enumerates them, each <value name=".." type=".."> a value whose
// bytes are those Windows would store (text types as UTF-16).

#include <pugixml.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarvel::shell::platform {

// Names compare the way the registry compares them: each UTF-16 unit folded
// to upper case, the case of the stored name kept.
// The name as the registry compares it.
std::u16string foldName(const std::u16string& name);
int compareNames(const std::u16string& a, const std::u16string& b);
bool sameName(const std::u16string& a, const std::u16string& b);

// Names and texts that the file holds as text but not in UTF-8 (another
// writer's, or a character reference to a surrogate) cannot be read: the
// functions below give none for them, and none for a lookup that meets such a
// name before it finds its key or value, as whether that one has the name
// cannot be told.

std::optional<std::u16string> nodeName(const pugi::xml_node& node);
void setNodeName(pugi::xml_node node, const std::u16string& name);

// What a lookup by name answers: the node of that name (found), no node of
// that name (absent), or no answer (unreadable), when a name met before the
// node was found cannot be read.
class NodeLookup {
public:
    enum class EResult { Found, Absent, Unreadable };

    static NodeLookup found(pugi::xml_node node) { return NodeLookup(EResult::Found, node); }
    static NodeLookup absent() { return NodeLookup(EResult::Absent, pugi::xml_node()); }
    static NodeLookup unreadable() { return NodeLookup(EResult::Unreadable, pugi::xml_node()); }

    EResult result() const { return result_; }
    bool isFound() const { return result_ == EResult::Found; }
    bool isAbsent() const { return result_ == EResult::Absent; }
    bool isUnreadable() const { return result_ == EResult::Unreadable; }
    // The node found; a null node for the other answers.
    pugi::xml_node node() const { return node_; }

private:
    NodeLookup(EResult result, pugi::xml_node node)
        : result_(result)
        , node_(node)
    {
    }

    EResult result_;
    pugi::xml_node node_;
};

// The subkey of that name.
NodeLookup findKey(const pugi::xml_node& parent, const std::u16string& name);
// Adds a key in enumeration order with a fresh id from the root's counter.
std::optional<pugi::xml_node> addKey(pugi::xml_node root, pugi::xml_node parent, const std::u16string& name);
std::vector<pugi::xml_node> subkeys(const pugi::xml_node& key);

// The value of that name.
NodeLookup findValue(const pugi::xml_node& key, const std::u16string& name);
std::optional<std::vector<unsigned char>> valueBytes(const pugi::xml_node& value);
void setValueBytes(pugi::xml_node value, std::uint32_t type, const std::vector<unsigned char>& bytes);
std::uint32_t valueType(const pugi::xml_node& value);

// The text of a text value (up to the first zero unit).
std::optional<std::u16string> valueText(const pugi::xml_node& value);

bool isTextType(std::uint32_t type);

// True when units[i] is a surrogate without its partner.
bool isLoneSurrogate(const std::u16string& units, std::size_t i);

// Stored bytes as UTF-16 units (little-endian; an odd last byte is dropped), and back.
std::u16string unitsOf(const std::vector<unsigned char>& bytes);
std::vector<unsigned char> bytesOf(const std::u16string& units);

// Splits a key path at "\"; one closing "\" is allowed. False for an empty
// part inside the path.
bool splitKeyPath(const std::u16string& path, std::vector<std::u16string>& parts);

} // namespace quarvel::shell::platform
