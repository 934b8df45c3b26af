// The built library as a program loads it: exactly the 22 names, read from
// its dynamic symbol table with nm, each T name at its W name's address, and
// every entry point survives a null result record.
#include "desktop_session.h"
#include "kestrane_library.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

using namespace kestrane_test;

namespace {

// name -> address of every defined dynamic symbol.
std::map<std::string, std::string> dynamicSymbols()
{
    std::map<std::string, std::string> symbols;
    // The single quotes keep the shell from splitting a path that holds spaces.
    const std::string command = "nm -D --defined-only '" + kestranePath() + "'";
    // pclose is the deleter, so every return path closes the pipe; unique_ptr does not call it for
    // a null pointer, so a failed popen needs no extra care.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return symbols;
    char line[1024];
    while (fgets(line, sizeof line, pipe.get())) {
        std::istringstream fields(line);
        std::string address;
        std::string type;
        std::string name;
        // A line such as "0000000000001230 T kestr_openDir" yields the address, the type letter
        // and the name. The letter is read only to get past it, and a line with fewer than three
        // fields is dropped.
        if (fields >> address >> type >> name)
            symbols[name] = address;
    }
    return symbols;
}

// Serves both as the full list of allowed exports and as the source of the T/W pairs, so a new
// entry point has to be added here or the comparison fails.
const char* const exportedNames[] = {
    "kestr_createShellContextMenuForUser",
    "kestr_createShellContextMenuForUserT",
    "kestr_createShellContextMenuForUserW",
    "kestr_createShellLink",
    "kestr_createShellLinkT",
    "kestr_createShellLinkW",
    "kestr_deleteDir",
    "kestr_deleteDirT",
    "kestr_deleteDirW",
    "kestr_existsShellContextMenuForUser",
    "kestr_existsShellContextMenuForUserT",
    "kestr_existsShellContextMenuForUserW",
    "kestr_openDir",
    "kestr_openDirAndSelectItem",
    "kestr_openDirAndSelectItemT",
    "kestr_openDirAndSelectItemW",
    "kestr_openDirT",
    "kestr_openDirW",
    "kestr_removeShellContextMenuForUser",
    "kestr_removeShellContextMenuForUserT",
    "kestr_removeShellContextMenuForUserW",
    "kestr_resolveShellError",
};

} // namespace

TEST(Exports, ExactlyTheEntryPointsWithTAtTheAddressOfW)
{
    const auto symbols = dynamicSymbols();
    std::map<std::string, std::string> expected;
    // The expected addresses come from the library itself, so comparing the maps tests the names
    // alone. A name that is not exported gets "missing" here and has no entry in symbols; an extra
    // export has no entry here. Either one makes the maps differ, and so does the empty map after
    // a failed popen.
    for (const char* name : exportedNames)
        expected[name] = symbols.count(name) ? symbols.at(name) : "missing";
    EXPECT_EQ(symbols, expected);

    for (const char* name : exportedNames) {
        const std::string text = name;
        if (text.back() != 'T')
            continue;
        // "kestr_openDirT" becomes "kestr_openDirW".
        const std::string wide = text.substr(0, text.size() - 1) + "W";
        // Stops the test here, because at() would throw for an absent name.
        ASSERT_TRUE(symbols.count(text) && symbols.count(wide)) << text;
        EXPECT_EQ(symbols.at(text), symbols.at(wide)) << text;
        // nm read the file; this asks the dynamic loader the same question about the loaded copy.
        EXPECT_EQ(dlsym(kestraneHandle(), text.c_str()), dlsym(kestraneHandle(), wide.c_str())) << text;
    }
}

TEST(Exports, EveryEntryPointTakesANullResult)
{
    const auto& k = kestrane();
    const std::string folder = makeTempFolder("null-out");
    const std::string missing = folder + "/missing";
    // Widens char by char, which is right only for an ASCII path.
    const std::u16string missing16(missing.begin(), missing.end());

    // Each variant creates a verb of its own name, so the checks below show that each call did its
    // work without a record to report into.
    k.createVerb(nullptr, "NullOut", "verb", "cmd", "id");
    k.createVerbW(nullptr, u"NullOut", u"verbW", u"cmd", u"id");
    k.createVerbT(nullptr, u"NullOut", u"verbT", u"cmd", u"");
    EXPECT_TRUE(k.existsVerb("NullOut", "verb"));
    EXPECT_TRUE(k.existsVerbW(u"NullOut", u"verbW"));
    EXPECT_TRUE(k.existsVerbT(u"NullOut", u"verbT"));
    k.removeVerb(nullptr, "NullOut", "verb", "id");
    k.removeVerbW(nullptr, u"NullOut", u"verbW", u"");
    k.removeVerbT(nullptr, u"NullOut", u"verbT", u"");
    EXPECT_FALSE(k.existsVerbW(u"NullOut", u"verbT"));

    k.createLink(nullptr, "/bin/true", "d", (folder + "/a.desktop").c_str());
    const std::u16string link16 = std::u16string(folder.begin(), folder.end()) + u"/b.desktop";
    k.createLinkW(nullptr, u"/bin/true", u"d", link16.c_str());
    // Same target file as the call before, so this one meets a link that is already there.
    k.createLinkT(nullptr, u"/bin/true", u"d", link16.c_str());
    k.deleteDir(nullptr, missing.c_str(), 0, 0);
    k.deleteDirW(nullptr, missing16.c_str(), 0, 0);
    k.deleteDirT(nullptr, nullptr, 1, 1);
    k.openDir(nullptr, missing.c_str());
    k.openDirW(nullptr, missing16.c_str());
    k.openDirT(nullptr, u"");
    k.openDirAndSelect(nullptr, missing.c_str());
    k.openDirAndSelectW(nullptr, missing16.c_str());
    k.openDirAndSelectT(nullptr, u"");
    k.resolveShellError(nullptr, 0x74);
}
