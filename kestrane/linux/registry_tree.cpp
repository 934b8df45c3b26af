/*
 * Reads and edits the XML form of the registry: nested "key" elements, their "value" elements, and
 * a counter on the root that gives each new key its id. Names and data are written as readable
 * text where that restores them exactly, and as hexadecimal bytes otherwise; reading looks for the
 * hexadecimal form first. Searching and sorting go through one case folding, so they agree on
 * which names are equal. A stored name that is not valid UTF-8 is reported rather than skipped.
 */
#include "kestrane/linux/registry_tree.h"

#include "foundation/text/hex.h"
#include "foundation/text/strings.h"

#include <glib.h>

#include <cstdio>

namespace quarvel::shell::platform {

namespace {

// Maps one unit to one unit, so folding never changes a name's length. Surrogates stay as they
// are, and so does a character whose upper case does not fit in 16 bits.
char16_t folded(char16_t unit)
{
    if (unit < 0x80)
        return unit >= 'a' && unit <= 'z' ? static_cast<char16_t>(unit - 'a' + 'A') : unit;
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return unit;
    const gunichar upper = g_unichar_toupper(unit);
    return upper <= 0xFFFF ? static_cast<char16_t>(upper) : unit;
}

std::string hexOf(const std::vector<unsigned char>& bytes)
{
    return util::toHex(bytes.data(), bytes.size());
}

// The bytes of a hexadecimal text up to its first pair that is not one.
std::vector<unsigned char> bytesOfHex(const char* hex)
{
    std::vector<unsigned char> bytes;
    std::uint8_t byte = 0;
    // Testing hex[0] before hex[1] keeps the loop inside the text; a single digit at the end is
    // ignored, so 414 gives one byte.
    for (; hex[0] && hex[1] && util::hexByteValue(byte, hex[0], hex[1]); hex += 2)
        bytes.push_back(byte);
    return bytes;
}

// Readable text in the file when the bytes are exactly one terminated text of
// characters XML can hold; hex otherwise.
bool fitsAsText(const std::u16string& units)
{
    if (units.empty() || units.back() != 0)
        return false;
    // The terminator is no partner of a surrogate before it.
    const std::u16string text = units.substr(0, units.size() - 1);
    // Tab is the only control character let through. A zero inside the text fails here too, and so
    // do line breaks, which an XML parser may normalize.
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((text[i] < 0x20 && text[i] != '\t') || isLoneSurrogate(text, i))
            return false;
    return true;
}

// The first child of that kind and name.
NodeLookup findChild(const pugi::xml_node& parent, const char* kind, const std::u16string& name)
{
    // Stops at a name it cannot read, so "absent" means that every name was read and none matched.
    for (pugi::xml_node child : parent.children(kind)) {
        const std::optional<std::u16string> stored = nodeName(child);
        if (!stored)
            return NodeLookup::unreadable();
        if (sameName(*stored, name))
            return NodeLookup::found(child);
    }
    return NodeLookup::absent();
}

} // namespace

// `i` must be inside `units`. In D83D DE00 neither unit is lone; D83D before a letter or at the
// end is.
bool isLoneSurrogate(const std::u16string& units, std::size_t i)
{
    const auto high = [](char16_t u) { return u >= 0xD800 && u <= 0xDBFF; };
    const auto low = [](char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
    if (high(units[i]))
        return i + 1 >= units.size() || !low(units[i + 1]);
    if (low(units[i]))
        return i == 0 || !high(units[i - 1]);
    return false;
}

// Low byte first. An odd last byte is dropped: 41 00 42 gives just the letter A.
std::u16string unitsOf(const std::vector<unsigned char>& bytes)
{
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    return units;
}

std::vector<unsigned char> bytesOf(const std::u16string& units)
{
    std::vector<unsigned char> bytes;
    for (char16_t u : units) {
        bytes.push_back(static_cast<unsigned char>(u & 0xFF));
        bytes.push_back(static_cast<unsigned char>(u >> 8));
    }
    return bytes;
}

std::u16string foldName(const std::u16string& name)
{
    std::u16string result = name;
    for (auto& unit : result)
        unit = folded(unit);
    return result;
}

// Orders by folded units, and a name that is the start of another comes first: ab sorts before
// ABC. Folding is to upper case, so letters sort before an underscore.
int compareNames(const std::u16string& a, const std::u16string& b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t x = folded(a[i]);
        const char16_t y = folded(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool sameName(const std::u16string& a, const std::u16string& b)
{
    return compareNames(a, b) == 0;
}

std::optional<std::u16string> nodeName(const pugi::xml_node& node)
{
    if (const pugi::xml_attribute hex = node.attribute("hex-name")) {
        return unitsOf(bytesOfHex(hex.value()));
    }
    return util::utf8ToWide(node.attribute("name").value());
}

// For a new node only: it appends the name and does not remove an earlier one.
void setNodeName(pugi::xml_node node, const std::u16string& name)
{
    // XML cannot carry every character a registry name may hold.
    const std::u16string terminated = name + char16_t(0);
    if (fitsAsText(terminated)) {
        node.append_attribute("name") = util::wideToUtf8(name).c_str();
        return;
    }
    node.append_attribute("hex-name") = hexOf(bytesOf(name)).c_str();
}

NodeLookup findKey(const pugi::xml_node& parent, const std::u16string& name)
{
    return findChild(parent, "key", name);
}

// The caller must know that the name is not there yet; duplicates are not looked for. The key goes
// before the first sibling that sorts after it, which keeps sorted siblings sorted. An unreadable
// name on the way ends the call before the tree is touched.
std::optional<pugi::xml_node> addKey(pugi::xml_node root, pugi::xml_node parent, const std::u16string& name)
{
    pugi::xml_node before;
    for (pugi::xml_node key : parent.children("key")) {
        const std::optional<std::u16string> stored = nodeName(key);
        if (!stored)
            return std::nullopt;
        if (compareNames(name, *stored) < 0) {
            before = key;
            break;
        }
    }
    pugi::xml_node key = before ? parent.insert_child_before("key", before) : parent.append_child("key");
    // With next-id at 7 the key gets 7 and the root then holds 8; a missing counter starts at 1.
    // Ids are not reused, which is how a handle notices a key that was made again.
    const unsigned long long id = root.attribute("next-id").as_ullong(1);
    root.remove_attribute("next-id");
    root.append_attribute("next-id") = id + 1;
    setNodeName(key, name);
    key.append_attribute("id") = id;
    return key;
}

std::vector<pugi::xml_node> subkeys(const pugi::xml_node& key)
{
    std::vector<pugi::xml_node> keys;
    for (pugi::xml_node sub : key.children("key"))
        keys.push_back(sub);
    return keys;
}

NodeLookup findValue(const pugi::xml_node& key, const std::u16string& name)
{
    return findChild(key, "value", name);
}

// Types whose data is UTF-16 text; only these may be stored readably or converted for 8-bit
// callers.
bool isTextType(std::uint32_t type)
{
    return type == 1 || type == 2 || type == 7;
}

std::uint32_t valueType(const pugi::xml_node& value)
{
    return value.attribute("type").as_uint();
}

// The readable form is stored without its terminator, which is put back here: ab gives 61 00 62 00
// 00 00.
std::optional<std::vector<unsigned char>> valueBytes(const pugi::xml_node& value)
{
    if (const pugi::xml_attribute hex = value.attribute("hex"))
        return bytesOfHex(hex.value());
    const std::optional<std::u16string> text = util::utf8ToWide(value.text().get());
    if (!text)
        return std::nullopt;
    return bytesOf(*text + char16_t(0));
}

void setValueBytes(pugi::xml_node value, std::uint32_t type, const std::vector<unsigned char>& bytes)
{
    // Both old forms must go, since a hex attribute left behind would hide the new text from
    // valueBytes().
    value.remove_attribute("type");
    value.remove_attribute("hex");
    value.remove_children();
    value.append_attribute("type") = type;
    const std::u16string units = unitsOf(bytes);
    // Data of odd length stays hexadecimal because unitsOf() would lose its last byte. So does
    // empty data, which keeps it distinct from an empty text with its terminator.
    if (isTextType(type) && bytes.size() % 2 == 0 && fitsAsText(units))
        value.text().set(util::wideToUtf8(units.substr(0, units.size() - 1)).c_str());
    else
        value.append_attribute("hex") = hexOf(bytes).c_str();
}

// Ends at the first zero unit, or takes the whole data when there is none.
std::optional<std::u16string> valueText(const pugi::xml_node& value)
{
    const std::optional<std::vector<unsigned char>> bytes = valueBytes(value);
    if (!bytes)
        return std::nullopt;
    const std::u16string units = unitsOf(*bytes);
    return units.substr(0, units.find(char16_t(0)));
}

bool splitKeyPath(const std::u16string& path, std::vector<std::u16string>& parts)
{
    parts.clear();
    std::size_t start = 0;
    while (start < path.size()) {
        const std::size_t sep = path.find(u'\\', start);
        const std::size_t end = sep == std::u16string::npos ? path.size() : sep;
        if (end == start)
            return false;
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

} // namespace quarvel::shell::platform
