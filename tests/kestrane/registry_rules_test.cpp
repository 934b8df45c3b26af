// The Windows registry rules that the Linux registry layer keeps, below a key
// of the test's own (on Linux in a registry file of the test's own); expected
// numbers are the Win32 error codes the Windows registry functions give in the
// same situations, and the same tables run against the real registry of Windows.
#include "test_files.h"
#include "test_platform.h"

#include "kestrane/registry_key.h"

#ifndef _WIN32
#include "kestrane/linux/registry_linux.h"
#endif

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quarvel::shell;
using namespace quarvel::shell::platform;

namespace {

// Picks the registry the fixture works on: the system's own on Windows, elsewhere a LinuxRegistry
// over registry.xml in a folder from makeTempFolder. Keys in the system registry outlive the
// object returned here, so the fixture has to delete what its tests made.
std::unique_ptr<IRegistry> makeTestRegistry()
{
#ifdef _WIN32
    return makeSystemRegistry();
#else
    return std::make_unique<LinuxRegistry>(kestrane_test::makeTempFolder("registry") + "/registry.xml");
#endif
}

// Googletest builds a new fixture for each test, so every test gets its own registry object and
// its own root handle. The tests name their keys relative to root and close the handles they open;
// the fixture closes only root.
class RegistryRules : public ::testing::Test {
protected:
    RegistryRules()
        : registryOwner(makeTestRegistry())
        , registry(*registryOwner)
    {
        // An EXPECT, because the ASSERT macros return from the enclosing function and cannot be
        // used in a constructor. If this fails, the test body still runs, with whatever root then
        // holds.
        EXPECT_EQ(registry.createKey(registry.currentUser(), u"Software\\KestraneTests\\Rules", KeyAllAccess, root), 0u);
    }

    // Runs after a failed ASSERT as well, so a test that stopped early does not leave its keys to
    // the next one.
    ~RegistryRules() override
    {
        registry.closeKey(root);
        // deleteSubkeyTree takes a parent handle and a name, so the key above Rules is opened
        // first. Only Rules goes; KestraneTests itself stays.
        RegistryKey<char16_t> tests(registry);
        if (tests.open(registry.currentUser(), u"Software\\KestraneTests", false) == 0)
            deleteSubkeyTree<char16_t>(registry, tests.handle(), u"Rules");
    }

    // Also opens a key that is already there, which the tests use to get a second handle, and
    // makes missing parents on the way, as for Tree\Branch\Leaf. A failure is recorded but does
    // not stop the test. The caller closes the handle.
    RegHandle create(const char16_t* path, std::uint32_t access = KeyAllAccess)
    {
        RegHandle key = nullptr;
        EXPECT_EQ(registry.createKey(root, path, access, key), 0u);
        return key;
    }

    // Asks for index 0, 1, 2 and so on until RegNoMoreItems, so the result keeps the registry's
    // own order. The keys must not change during the loop, or indexes would shift.
    std::vector<std::u16string> names(RegHandle key)
    {
        std::vector<std::u16string> found;
        for (std::uint32_t i = 0;; ++i) {
            char16_t name[256];
            // Set anew on each turn, since enumKey takes the buffer's capacity here and puts the
            // length of the name, without terminator, in its place.
            std::uint32_t length = 256;
            const std::uint32_t rc = registry.enumKey(key, i, name, length);
            if (rc == RegNoMoreItems)
                break;
            EXPECT_EQ(rc, 0u);
            // Any other error would probably repeat for every later index, so the loop must end
            // here rather than run on.
            if (rc)
                break;
            found.emplace_back(name, length);
        }
        return found;
    }

    // Must stay declared before registry: members are initialised in order of declaration, and the
    // reference is bound to the object this one owns.
    std::unique_ptr<IRegistry> registryOwner;
    IRegistry& registry;
    RegHandle root = nullptr;
};

} // namespace

TEST_F(RegistryRules, NamesIgnoreCaseAndKeepIt)
{
    // The backslash at the end adds no unnamed level: the enumeration below finds just MixedCase,
    // in the spelling it was created with.
    RegHandle key = create(u"Software\\MixedCase\\");
    RegHandle again = nullptr;
    EXPECT_EQ(registry.openKey(root, u"SOFTWARE\\mixedcase", KeyRead, again), 0u);
    RegHandle software = nullptr;
    // The 8-bit overload reaches the same key as the UTF-16 one.
    EXPECT_EQ(registry.openKey(root, "software", KeyRead, software), 0u);
    EXPECT_EQ(names(software), std::vector<std::u16string>{u"MixedCase"});
    // Case folding goes beyond ASCII, as the registry's does.
    RegHandle accented = create(u"Software\\\u00c9T\u00c9");
    RegHandle folded = nullptr;
    EXPECT_EQ(registry.openKey(software, u"\u00e9t\u00e9", KeyRead, folded), 0u);
    for (RegHandle h : {key, again, software, accented, folded})
        registry.closeKey(h);
}

TEST_F(RegistryRules, EnumerationIsSortedAndEndsWith259)
{
    RegHandle parent = create(u"Sorted");
    // Created out of order on purpose. Names compare character by character and not as numbers, so
    // "10" comes before "9".
    for (const char16_t* name : {u"delta", u"Bravo", u"alpha", u"Charlie", u"10", u"9"})
        registry.closeKey(create((std::u16string(u"Sorted\\") + name).c_str()));
    EXPECT_EQ(names(parent), (std::vector<std::u16string>{u"10", u"9", u"alpha", u"Bravo", u"Charlie", u"delta"}));
    std::uint32_t count = 0;
    EXPECT_EQ(registry.querySubkeyCount(parent, count), 0u);
    EXPECT_EQ(count, 6u);
    char name[16];
    std::uint32_t length = 16;
    // Six subkeys have the indexes 0 to 5, so 6 is the first one past the end.
    EXPECT_EQ(registry.enumKey(parent, 6, name, length), RegNoMoreItems);
#ifndef _WIN32
    // Windows compares names in upper case, so "_" sorts behind the letters.
    // Skipped on Wine, whose registry compares them in lower case.
    registry.closeKey(create(u"Sorted\\_under"));
    // "_" is 0x5F, between "Z" (0x5A) and "a" (0x61): behind every letter in upper case, before
    // them all in lower case.
    EXPECT_EQ(names(parent).back(), u"_under");
#else
    kestrane_test::noteSkippedRow("the place of \"_\" among the letters (Wine's registry sorts in lower case)");
#endif
    registry.closeKey(parent);
}

TEST_F(RegistryRules, MissingThingsGive2)
{
    RegHandle key = nullptr;
    EXPECT_EQ(registry.openKey(root, u"No\\Such\\Key", KeyRead, key), RegFileNotFound);
    RegHandle existing = create(u"Exists");
    std::uint32_t size = 0;
    EXPECT_EQ(registry.queryValue(existing, u"missing", nullptr, nullptr, &size), RegFileNotFound);
    EXPECT_EQ(registry.deleteKey(existing, u"missing"), RegFileNotFound);
    registry.closeKey(existing);
}

TEST_F(RegistryRules, NamesWithControlCharactersKeepThem)
{
    // One string serves as key name and as value name. XML 1.0 cannot hold U+0001 as a plain
    // character, and blanks at the end are easily trimmed, so these are the hard cases for a
    // registry kept in an XML file.
    const std::u16string name = u"line\nbreak\ttab\x01 end ";
    RegHandle key = create((u"Odd\\" + name).c_str());
    ASSERT_EQ(registry.setValue(key, name.c_str(), RegSz, u"x", 4), 0u);
    std::uint32_t size = 0;
    EXPECT_EQ(registry.queryValue(key, name.c_str(), nullptr, nullptr, &size), 0u);
    RegHandle parent = create(u"Odd");
    EXPECT_EQ(names(parent), std::vector<std::u16string>{name});
    for (RegHandle h : {key, parent})
        registry.closeKey(h);
}

TEST_F(RegistryRules, SmallBuffersGive234WithTheSizeNeeded)
{
    RegHandle key = create(u"Values");
    const std::u16string text = u"twelve chars";
    // Sizes are in bytes: 12 characters and a terminator, at two bytes each, make 26.
    ASSERT_EQ(registry.setValue(key, u"v", RegSz, text.c_str(), 26), 0u);
    char16_t buffer[8] = {};
    std::uint32_t size = sizeof buffer;
    std::uint32_t type = 0;
    EXPECT_EQ(registry.queryValue(key, u"v", &type, buffer, &size), RegMoreData);
    EXPECT_EQ(size, 26u);
    EXPECT_EQ(type, RegSz);
    char narrow[8] = {};
    // The call before left 26 in size, so the real capacity has to be set again. The 8-bit form
    // counts 12 characters and a terminator, 13 bytes.
    size = sizeof narrow;
    EXPECT_EQ(registry.queryValue(key, "V", nullptr, narrow, &size), RegMoreData);
    EXPECT_EQ(size, 13u);
    size = 0;
    EXPECT_EQ(registry.queryValue(key, "v", nullptr, nullptr, &size), 0u) << "a null buffer asks for the size";
    EXPECT_EQ(size, 13u);

    RegHandle parent = create(u"Names\\a-rather-long-name");
    registry.closeKey(parent);
    // Hides the fixture's names() for the rest of this test. The one subkey has 18 characters, too
    // many for the buffer of 4.
    RegHandle names = create(u"Names");
    char16_t shortName[4];
    std::uint32_t length = 4;
    EXPECT_EQ(registry.enumKey(names, 0, shortName, length), RegMoreData);
    for (RegHandle h : {key, names})
        registry.closeKey(h);
}

TEST_F(RegistryRules, AKeyWithSubkeysCannotBeDeleted)
{
    registry.closeKey(create(u"Tree\\Branch\\Leaf"));
    RegHandle tree = create(u"Tree");
    // Refused while Leaf exists. The next call removes Leaf through a path in other case, and only
    // then can Branch go.
    EXPECT_EQ(registry.deleteKey(tree, u"Branch"), RegAccessDenied);
    EXPECT_EQ(registry.deleteKey(tree, u"branch\\LEAF"), 0u);
    EXPECT_EQ(registry.deleteKey(tree, u"Branch"), 0u);
    registry.closeKey(tree);
}

TEST_F(RegistryRules, AHandleToADeletedKeyFailsCleanly)
{
    RegHandle doomed = create(u"Doomed\\Key");
    RegHandle parent = create(u"Doomed");
    ASSERT_EQ(registry.deleteKey(parent, u"Key"), 0u);
    std::uint32_t count = 0;
    EXPECT_EQ(registry.querySubkeyCount(doomed, count), RegKeyDeleted);
    EXPECT_EQ(registry.setValue(doomed, u"v", RegSz, u"x", 4), RegKeyDeleted);
    // A new key under the old name is another key.
    registry.closeKey(create(u"Doomed\\Key"));
    // The handle belongs to the deleted key and not to its path, so it must not come back to life
    // or write into the new key.
    EXPECT_EQ(registry.setValue(doomed, u"v", RegSz, u"x", 4), RegKeyDeleted);
    RegHandle child = nullptr;
    EXPECT_EQ(registry.createKey(doomed, u"child", KeyAllAccess, child), RegKeyDeleted);
    // A handle to a deleted key still has to be closed, and closing it succeeds.
    EXPECT_EQ(registry.closeKey(doomed), 0u);
    registry.closeKey(parent);
}

TEST_F(RegistryRules, AccessRightsOfTheHandleCount)
{
    registry.closeKey(create(u"Rights"));
    RegHandle reading = nullptr;
    ASSERT_EQ(registry.openKey(root, u"Rights", KeyRead, reading), 0u);
    EXPECT_EQ(registry.setValue(reading, u"v", RegSz, u"x", 4), RegAccessDenied);
    // The rights of the parent handle do not matter for making a subkey under
    // it (Windows checks the key's own security only); the new handle has the
    // rights asked for.
    RegHandle child = nullptr;
    ASSERT_EQ(registry.createKey(reading, u"child", KeyAllAccess, child), 0u);
    EXPECT_EQ(registry.setValue(child, u"v", RegSz, u"x", 4), 0u);
    registry.closeKey(child);
    // Opens the existing key with write access alone, so setting v works while querying it through
    // this handle is denied.
    RegHandle writing = create(u"Rights", KeyWrite);
    EXPECT_EQ(registry.setValue(writing, u"v", RegSz, u"x", 4), 0u);
    std::uint32_t size = 0;
    EXPECT_EQ(registry.queryValue(writing, u"v", nullptr, nullptr, &size), RegAccessDenied);
    EXPECT_EQ(registry.queryValue(reading, u"v", nullptr, nullptr, &size), 0u);
    EXPECT_EQ(registry.closeKey(nullptr), RegInvalidHandle);
    registry.closeKey(reading);
    registry.closeKey(writing);
}

TEST_F(RegistryRules, ValuesKeepTheirBytes)
{
    RegHandle key = create(u"Bytes");
    struct Case {
        const char16_t* name;
        std::vector<unsigned char> bytes;
    };
    // Byte counts that do not fit a terminated UTF-16 string must survive too: 4 bytes without a
    // terminator, 3 bytes, none at all. The bytes 00 D8 are U+D800, half of a surrogate pair,
    // which is not valid text.
    const Case cases[] = {
        {u"plain", {'a', 0, 'b', 0, 0, 0}},
        {u"no terminator", {'a', 0, 'b', 0}},
        {u"odd", {'a', 0, 'b'}},
        {u"line break", {'a', 0, '\n', 0, 0, 0}},
        {u"lone surrogate", {0x00, 0xD8, 0, 0}},
        {u"blank", {' ', 0, 0, 0}},
        {u"empty", {}},
    };
    for (const auto& c : cases) {
        // More text behind the bytes given: Windows counts a terminator the
        // caller left out when one follows in memory; the Linux layer never
        // reads beyond the size it is given.
        std::vector<unsigned char> buffer = c.bytes;
        buffer.insert(buffer.end(), {'x', 'x', 'x', 'x'});
        ASSERT_EQ(registry.setValue(key, c.name, RegSz, buffer.data(), static_cast<std::uint32_t>(c.bytes.size())), 0u);
    }
    // Read back only after all values are written, so one that disturbed another would show.
    for (const auto& c : cases) {
        // The longest case has 6 bytes, so 16 always suffice. The 0xEE filling makes bytes that
        // were counted but never written stand out.
        std::vector<unsigned char> data(16, 0xEE);
        std::uint32_t size = 16;
        EXPECT_EQ(registry.queryValue(key, c.name, nullptr, data.data(), &size), 0u);
        data.resize(size);
        EXPECT_EQ(data, c.bytes) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    }
    registry.closeKey(key);
}

TEST_F(RegistryRules, ReadingALongValueWithAnOddByteCount)
{
    RegHandle key = create(u"Long");
    // 1025 whole UTF-16 units and one byte more: past the first 2048-byte
    // read, and odd.
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 1025; ++i) {
        bytes.push_back(static_cast<unsigned char>('A' + i % 26));
        bytes.push_back(0);
    }
    // Brings the value to 2 * 1025 + 1 = 2051 bytes.
    bytes.push_back('!');
    ASSERT_EQ(registry.setValue(key, u"odd", RegSz, bytes.data(), static_cast<std::uint32_t>(bytes.size())), 0u);
    std::u16string text;
    EXPECT_EQ(readRegString<char16_t>(registry, key, u"odd", text), 0u);
    std::u16string expected;
    for (int i = 0; i < 1025; ++i)
        expected += static_cast<char16_t>('A' + i % 26);
    // The single byte at the end becomes a unit of its own with a zero high byte: 0x21 gives
    // U+0021. The 8-bit read below drops it and ends at 1025 characters.
    expected += u'!';
    EXPECT_EQ(text, expected);

    std::string narrowText;
    EXPECT_EQ(readRegString<char>(registry, key, "odd", narrowText), 0u);
    EXPECT_EQ(narrowText.size(), 1025u) << "the 8-bit form sees whole units only";
    registry.closeKey(key);
}

TEST_F(RegistryRules, DeleteSubkeyTreeIgnoresTheCaseOfTheName)
{
    registry.closeKey(create(u"Case\\Verb Key\\command"));
    RegHandle parent = create(u"Case");
    // Takes the command subkey along, where deleteKey would refuse a key that has subkeys.
    EXPECT_EQ(deleteSubkeyTree<char16_t>(registry, parent, u"VERB key"), 0u);
    EXPECT_TRUE(names(parent).empty());
    // An empty name is refused and does not stand for the parent itself. An absent key counts as
    // success here, unlike with deleteKey, which gives RegFileNotFound.
    EXPECT_EQ(deleteSubkeyTree<char16_t>(registry, parent, u""), RegInvalidName);
    EXPECT_EQ(deleteSubkeyTree<char>(registry, parent, "absent"), 0u);
    EXPECT_EQ(deleteSubkeysRecursive<char>(registry, nullptr), RegInvalidParameter);
    registry.closeKey(parent);
}

TEST_F(RegistryRules, AClosedRegistryKeyAnswers10)
{
    // Never opened, so each call that needs a handle must answer with an error code, and
    // subkeyName, which has none to return, with an empty string.
    RegistryKey<char> key(registry);
    std::string text;
    EXPECT_EQ(key.loadSubkeyNames(), RegBadEnvironment);
    EXPECT_EQ(key.readString("v", text), RegBadEnvironment);
    EXPECT_EQ(key.writeString("v", "x"), RegBadEnvironment);
    EXPECT_EQ(key.deleteSubkey("v"), RegBadEnvironment);
    EXPECT_EQ(key.subkeyName(0), "");
    // A failed open must leave the object closed, with a null handle.
    EXPECT_EQ(key.open(root, "Absent", true), RegFileNotFound);
    EXPECT_EQ(key.handle(), nullptr);
}
