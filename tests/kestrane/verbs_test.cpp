// Context-menu verbs through the exported entry points, each table run in the
// 8-bit, W and T forms; what they leave in the registry is read back through
// the registry layer.
#include "test_platform.h"
#include "verb_forms.h"

#include <gtest/gtest.h>

using namespace kestrane_test;

namespace {

const char guid[] = "{3C9D5E71-0B28-4F6A-9E14-C7A28D63B05F}"; // 38 characters

std::string classKey(const std::string& fileClass)
{
    return "Software\\Classes\\" + fileClass + "\\shell";
}

// Each form gets a class of its own, so the tables do not see each other.
std::string formClass(const char* base, Form form)
{
    return std::string(base) + "." + formName(form);
}

} // namespace

TEST(Verbs, CreatedValuesReadBackWithTheirByteCounts)
{
    struct Case {
        const char* command;
        const char* applicationId;
        std::uint32_t narrowBytes; // UTF-8 with the terminating zero
        std::uint32_t wideBytes; // UTF-16 units times 2 with the terminator
    };
    const Case cases[] = {
        {"12345678", guid, 9, 18},
        {"Pr\xc3\xbc" "fsumme", "", 11, 20}, // "ü" is 2 bytes in UTF-8, 1 unit in UTF-16
        {"", "", 1, 2},
        {"\xf0\x9f\x94\x91 key", "id", 9, 14}, // a character outside the BMP: 4 bytes, 2 units
    };
    for (Form form : allForms) {
        int n = 0;
        for (const auto& c : cases) {
            const std::string fileClass = formClass("bytes", form);
            const std::string verb = "verb" + std::to_string(n++);
            SCOPED_TRACE(std::string(formName(form)) + " " + verb);
            if (form == Form::Narrow && !narrowTextIsUtf8 && !isAscii(c.command)) {
                noteSkippedRow("8-bit verb texts beyond ASCII (the 8-bit form takes the ANSI code page, not UTF-8)");
                continue;
            }
            EXPECT_EQ(createVerb(form, fileClass.c_str(), verb.c_str(), c.command, c.applicationId),
                SShellError({0, 0}));
            const std::string verbKey = classKey(fileClass) + "\\" + verb;
            const auto narrow = readValue(verbKey + "\\command", "", false);
            const auto wide16 = readValue(verbKey + "\\command", "", true);
            EXPECT_EQ(narrow.rc, 0u);
            EXPECT_EQ(narrow.type, 1u); // REG_SZ
            if (narrowTextIsUtf8 || isAscii(c.command)) {
                EXPECT_EQ(narrow.text, c.command);
                EXPECT_EQ(narrow.bytes, c.narrowBytes);
            } else {
                noteSkippedRow("8-bit reads of texts beyond ASCII (they come back in the ANSI code page)");
            }
            EXPECT_EQ(wide16.text, c.command);
            EXPECT_EQ(wide16.bytes, c.wideBytes);
            const auto id = readValue(verbKey, "ApplicationId", false);
            if (*c.applicationId) {
                EXPECT_EQ(id.text, c.applicationId);
                EXPECT_EQ(id.bytes, std::string(c.applicationId).size() + 1);
                EXPECT_EQ(readValue(verbKey, "ApplicationId", true).bytes, 2 * (std::string(c.applicationId).size() + 1));
            } else {
                EXPECT_EQ(id.rc, 2u) << "no ApplicationId for an empty id";
            }
            // Nothing but ApplicationId on the verb key: no default value.
            EXPECT_EQ(readValue(verbKey, "", false).rc, 2u);
        }
    }
}

TEST(Verbs, CreatingTwiceOverwritesAndKeepsOneKey)
{
    for (Form form : allForms) {
        SCOPED_TRACE(formName(form));
        const std::string fileClass = formClass("twice", form);
        EXPECT_EQ(createVerb(form, fileClass.c_str(), "Hash it", "first", "id-1"), SShellError({0, 0}));
        EXPECT_EQ(createVerb(form, fileClass.c_str(), "HASH IT", "second", "id-2"), SShellError({0, 0}));
        EXPECT_EQ(subkeysOf(classKey(fileClass)), std::vector<std::string>{"Hash it"});
        EXPECT_EQ(readValue(classKey(fileClass) + "\\Hash it\\command", "", false).text, "second");
        EXPECT_EQ(readValue(classKey(fileClass) + "\\Hash it", "ApplicationId", false).text, "id-2");
    }
}

TEST(Verbs, ExistsLooksAtTheVerbKeyOnly)
{
    for (Form form : allForms) {
        SCOPED_TRACE(formName(form));
        const std::string fileClass = formClass("exists", form);
        EXPECT_FALSE(existsVerb(form, fileClass.c_str(), "open")) << "class without a shell key";
        ASSERT_EQ(createVerb(form, fileClass.c_str(), "open", "cmd", ""), SShellError({0, 0}));
        EXPECT_TRUE(existsVerb(form, fileClass.c_str(), "open"));
        EXPECT_TRUE(existsVerb(form, fileClass.c_str(), "OPEN"));
        EXPECT_FALSE(existsVerb(form, fileClass.c_str(), "other"));
        ASSERT_EQ(deleteKeyTree(classKey(fileClass) + "\\open", "command"), 0u);
        EXPECT_TRUE(existsVerb(form, fileClass.c_str(), "open")) << "a verb without its command key";
    }
}

TEST(Verbs, RemovalByApplicationIdAndByName)
{
    for (Form form : allForms) {
        SCOPED_TRACE(formName(form));
        const std::string fileClass = formClass("remove", form);
        const std::string shellKey = classKey(fileClass);
        // Tagged under the old menu text; removed under the new text, id in another case.
        ASSERT_EQ(createVerb(form, fileClass.c_str(), "Send To Old", "cmd", "{abc-DEF}"), SShellError({0, 0}));
        ASSERT_EQ(createVerb(form, fileClass.c_str(), "Keep", "cmd", "{other}"), SShellError({0, 0}));
        EXPECT_EQ(removeVerb(form, fileClass.c_str(), "Send To New", "{ABC-def}"), SShellError({0, 0}));
        EXPECT_EQ(subkeysOf(shellKey), std::vector<std::string>{"Keep"});

        // Both the tagged verb and the named one go in one call.
        ASSERT_EQ(createVerb(form, fileClass.c_str(), "Tagged", "cmd", "{abc-def}"), SShellError({0, 0}));
        ASSERT_EQ(createVerb(form, fileClass.c_str(), "Named", "cmd", ""), SShellError({0, 0}));
        EXPECT_EQ(removeVerb(form, fileClass.c_str(), "named", "{abc-def}"), SShellError({1, 0}));
        EXPECT_EQ(subkeysOf(shellKey), std::vector<std::string>{"Keep"});

        // Two verbs with one id: only the first in enumeration order goes.
        ASSERT_EQ(createVerb(form, fileClass.c_str(), "b-second", "cmd", "{twin}"), SShellError({0, 0}));
        ASSERT_EQ(createVerb(form, fileClass.c_str(), "A-first", "cmd", "{twin}"), SShellError({0, 0}));
        EXPECT_EQ(removeVerb(form, fileClass.c_str(), "absent", "{twin}"), SShellError({0, 0}));
        EXPECT_EQ(subkeysOf(shellKey), (std::vector<std::string>{"b-second", "Keep"}));

        // An empty id removes by name only.
        EXPECT_EQ(removeVerb(form, fileClass.c_str(), "absent", ""), SShellError({0, 0}));
        EXPECT_EQ(removeVerb(form, fileClass.c_str(), "KEEP", ""), SShellError({1, 0}));
        EXPECT_EQ(subkeysOf(shellKey), std::vector<std::string>{"b-second"});
    }
}

TEST(Verbs, RemovalByANameThatDiffersInTheCaseOfALetterBeyondAscii)
{
    // The registry finds "PR\u00dcFEN" under "Pr\u00fcfen"; the verb it finds is the one removed.
    for (Form form : allForms) {
        SCOPED_TRACE(formName(form));
        if (form == Form::Narrow && !narrowTextIsUtf8) {
            noteSkippedRow("8-bit names beyond ASCII (the 8-bit form takes the ANSI code page, not UTF-8)");
            continue;
        }
        const std::string fileClass = formClass("case", form);
        ASSERT_EQ(createVerb(form, fileClass.c_str(), "Pr\xc3\xbc" "fen", "cmd", ""), SShellError({0, 0}));
        EXPECT_TRUE(existsVerb(form, fileClass.c_str(), "PR\xc3\x9c" "FEN"));
        EXPECT_EQ(removeVerb(form, fileClass.c_str(), "PR\xc3\x9c" "FEN", ""), SShellError({1, 0}));
        EXPECT_TRUE(subkeysOf(classKey(fileClass)).empty());
        EXPECT_FALSE(existsVerb(form, fileClass.c_str(), "Pr\xc3\xbc" "fen"));
    }
}

TEST(Verbs, RemovingFromAMissingClassCreatesNothing)
{
    for (Form form : allForms) {
        SCOPED_TRACE(formName(form));
        const std::string fileClass = formClass("nothing-here", form);
        EXPECT_EQ(removeVerb(form, fileClass.c_str(), "verb", "{id}"), SShellError({0, 0}));
        EXPECT_FALSE(keyExists("Software\\Classes\\" + fileClass));
        ASSERT_EQ(createKey(classKey(fileClass)), 0u);
        EXPECT_EQ(removeVerb(form, fileClass.c_str(), "verb", "{id}"), SShellError({0, 0})) << "missing verb";
    }
}

TEST(Verbs, AThreeLevelTreeGoesWhole)
{
    for (Form form : allForms) {
        SCOPED_TRACE(formName(form));
        const std::string fileClass = formClass("tree", form);
        ASSERT_EQ(createVerb(form, fileClass.c_str(), "deep", "cmd", "{tree}"), SShellError({0, 0}));
        const std::string verbKey = classKey(fileClass) + "\\deep";
        for (const char* sub : {"one", "two", "three"})
            for (const char* leaf : {"x", "y"})
                ASSERT_EQ(createKey(verbKey + "\\" + sub + "\\" + leaf + "\\z"), 0u);
        EXPECT_EQ(removeVerb(form, fileClass.c_str(), "DEEP", ""), SShellError({1, 0}));
        EXPECT_FALSE(keyExists(verbKey));
        EXPECT_TRUE(subkeysOf(classKey(fileClass)).empty());
    }
}

TEST(Verbs, NamesAreChecked)
{
    const std::string longest(255, 'v');
    const std::string tooLong(256, 'v');
    const std::string longestWide = [] {
        std::string text;
        for (int i = 0; i < 255; ++i)
            text += "\xc3\xa9"; // 255 characters, 510 bytes of UTF-8
        return text;
    }();
    struct Case {
        const char* fileClass;
        const char* verb;
        bool accepted;
    };
    const Case cases[] = {
        {"", "verb", false},
        {"names", "", false},
        {"na\\mes", "verb", false},
        {"names", "a\\b", false},
        {"names", "..\\..\\Other", false},
        {"names", tooLong.c_str(), false},
        {nullptr, "verb", false},
        {"names", nullptr, false},
        {"names", longest.c_str(), true},
        {"names", longestWide.c_str(), true},
        {"names", "a/b", true}, // "/" is an ordinary character of a key name
    };
    for (Form form : allForms) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(formName(form)) + " class " + (c.fileClass ? c.fileClass : "null") + " verb "
                + (c.verb ? std::string(c.verb).substr(0, 12) : "null"));
            // Skipped on Windows: the 8-bit form's code page is not UTF-8; and
            // Wine's 8-bit registry functions fail a key path of more than 255
            // characters with 234, as the command key's path of a 255-character verb is.
            if (form == Form::Narrow && !narrowTextIsUtf8 && (!isAscii(c.verb) || (c.verb && c.verb == longest))) {
                noteSkippedRow("8-bit names beyond ASCII, and the 8-bit 255-character verb (Wine's 8-bit registry "
                               "functions fail a key path of more than 255 characters with 234)");
                continue;
            }
            const SShellError expected = c.accepted ? SShellError{0, 0} : SShellError{5, 5};
            EXPECT_EQ(createVerb(form, c.fileClass, c.verb, "cmd", "{n}"), expected);
            EXPECT_EQ(existsVerb(form, c.fileClass, c.verb), c.accepted);
            EXPECT_EQ(removeVerb(form, c.fileClass, c.verb, ""), (c.accepted ? SShellError{1, 0} : expected));
        }
        EXPECT_EQ(createVerb(form, "names", "v", nullptr, ""), SShellError({5, 5}));
        EXPECT_EQ(createVerb(form, "names", "v", "cmd", nullptr), SShellError({5, 5}));
        EXPECT_EQ(removeVerb(form, "names", "v", nullptr), SShellError({5, 5}));
    }
    EXPECT_FALSE(keyExists("Software\\Classes\\na"));
    EXPECT_FALSE(keyExists("Software\\Other"));
}
