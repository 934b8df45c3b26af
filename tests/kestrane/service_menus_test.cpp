// Verbs of all files and of folders that carry an application id appear as
// the file manager's per-user service menus, and go with them. The Exec lines
// are read back with GLib's own desktop-entry and shell-quoting parsers.
#include "desktop_session.h"
#include "verb_forms.h"

#include "kestrane/linux/command_line.h"
#include "kestrane/linux/registry_file.h"
#include "kestrane/testing/menu_files.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <map>
#include <set>
#include <sys/stat.h>

using namespace kestrane_test;
using quarvel::shell::platform::desktopExecLine;
using quarvel::shell::platform::splitWindowsCommandLine;

namespace {

struct SMenu {
    std::string file;
    std::string mimeType;
    std::string name;
    std::vector<std::string> exec;
    bool executable = false;
};

// Every generated menu whose action is named `verb`.
std::vector<SMenu> menusFor(const std::string& verb)
{
    std::vector<SMenu> menus;
    for (const auto& [fileName, content] : menuFiles()) {
        const std::string path = menuFolder() + "/" + fileName;
        GKeyFile* file = g_key_file_new();
        if (g_key_file_load_from_data(file, content.data(), content.size(), G_KEY_FILE_NONE, nullptr)) {
            gchar* name = g_key_file_get_string(file, "Desktop Action kestraneVerb", "Name", nullptr);
            if (name && verb == name) {
                SMenu menu;
                menu.file = fileName;
                menu.name = name;
                gchar* mime = g_key_file_get_string(file, "Desktop Entry", "MimeType", nullptr);
                gchar* exec = g_key_file_get_string(file, "Desktop Action kestraneVerb", "Exec", nullptr);
                menu.mimeType = mime ? mime : "";
                menu.exec = launcherArguments(exec ? exec : "");
                struct stat st {};
                menu.executable = stat(path.c_str(), &st) == 0 && (st.st_mode & S_IXUSR);
                g_free(mime);
                g_free(exec);
                menus.push_back(menu);
            }
            g_free(name);
        }
        g_key_file_free(file);
    }
    return menus;
}

// The registry and the menus of a test of its own.
class PrivateFolders {
public:
    PrivateFolders()
    {
        const std::string folder = makeTempFolder("menus");
        environment_.set("XDG_CONFIG_HOME", folder + "/config");
        environment_.set("XDG_DATA_HOME", folder + "/data");
    }
    std::string registryPath() const { return quarvel::shell::platform::registryFilePath(); }

private:
    brevinor::test::ScopedEnvironment environment_;
};

SShellError createWide(const std::u16string& verb, const std::u16string& command)
{
    SShellError out = untouched();
    kestrane().createVerbW(&out, u"*", verb.c_str(), command.c_str(), u"{wide}");
    return out;
}

} // namespace

TEST(ServiceMenus, TaggedVerbsOfFilesAndFoldersBecomeMenus)
{
    struct Case {
        const char* fileClass;
        const char* verb;
        const char* command;
        const char* applicationId;
        const char* mimeType; // null: no menu
        std::vector<std::string> exec;
    };
    const Case cases[] = {
        {"*", "Send To Brevinor", "\"/opt/my apps/brevinor\" -ifile \"%L\"", "{3C9D5E71}", "all/allfiles;",
            {"/opt/my apps/brevinor", "-ifile", "%f"}},
        {"Directory", "Hash folder", "/usr/bin/hasher \"%1\" --mode=\"a b\" 100%", "{dir}", "inode/directory;",
            {"/usr/bin/hasher", "%f", "--mode=a b", "100%"}},
        {"*", "Untagged", "/usr/bin/x \"%1\"", "", nullptr, {}},
        {"txtfile", "Other class", "/usr/bin/x \"%1\"", "{other}", nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verb);
        ASSERT_EQ(createVerb(Form::Wide, c.fileClass, c.verb, c.command, c.applicationId), SShellError({0, 0}));
        const auto menus = menusFor(c.verb);
        if (!c.mimeType) {
            EXPECT_TRUE(menus.empty());
            continue;
        }
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_EQ(menus[0].mimeType, c.mimeType);
        EXPECT_EQ(menus[0].exec, c.exec);
        EXPECT_TRUE(menus[0].executable);
        EXPECT_EQ(readFile(menuFolder() + "/" + menus[0].file).find("X-Kestrane-Generated=true\n") != std::string::npos,
            true);

        // A changed command replaces the menu; removal takes it away.
        ASSERT_EQ(createVerb(Form::Narrow, c.fileClass, c.verb, "/bin/changed \"%L\"", c.applicationId),
            SShellError({0, 0}));
        ASSERT_EQ(menusFor(c.verb).size(), 1u);
        EXPECT_EQ(menusFor(c.verb)[0].exec, (std::vector<std::string>{"/bin/changed", "%f"}));
        EXPECT_EQ(removeVerb(Form::Narrow, c.fileClass, "renamed", c.applicationId), SShellError({0, 0}));
        EXPECT_TRUE(menusFor(c.verb).empty());
    }
    for (const auto& c : cases)
        removeVerb(Form::Narrow, c.fileClass, c.verb, "");
}

TEST(ServiceMenus, FilesNotMarkedAsGeneratedStay)
{
    makeTempFolder("touch"); // the data folder exists
    const std::string mine = menuFolder() + "/kestrane-allfiles-0000000000000000.desktop";
    ASSERT_EQ(createVerb(Form::Narrow, "*", "marker", "/bin/true", "{marker}"), SShellError({0, 0}));
    writeFile(mine, "[Desktop Entry]\nType=Service\n", 0755);
    ASSERT_EQ(removeVerb(Form::Narrow, "*", "marker", ""), SShellError({1, 0}));
    EXPECT_EQ(readFile(mine), "[Desktop Entry]\nType=Service\n");
    std::remove(mine.c_str());
}

// Expected splits: the examples of Microsoft's documentation of how C programs
// parse their command line (arguments after the program name).
TEST(ServiceMenus, WindowsCommandLineSplitting)
{
    struct Case {
        const char* line;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"prog \"a b c\" d e", {"prog", "a b c", "d", "e"}},
        {"prog \"ab\\\"c\" \"\\\\\" d", {"prog", "ab\"c", "\\", "d"}},
        {"prog a\\\\\\b d\"e f\"g h", {"prog", "a\\\\\\b", "de fg", "h"}},
        {"prog a\\\\\\\"b c d", {"prog", "a\\\"b", "c", "d"}},
        {"prog a\\\\\\\\\"b c\" d e", {"prog", "a\\\\b c", "d", "e"}},
        {"prog a\"b\"\" c d", {"prog", "ab\" c d"}},
        {"\"C:\\Program Files\\x.exe\" /ifile \"%L\"", {"C:\\Program Files\\x.exe", "/ifile", "%L"}},
        {"prog\targ", {"prog", "arg"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitWindowsCommandLine(c.line), c.arguments) << c.line;
}

TEST(ServiceMenus, ExecLinesParseBackToTheArguments)
{
    const std::vector<std::vector<std::string>> cases = {
        {"/usr/bin/prog", "plain", "%1"},
        {"/opt/a b/prog", "quote\"d", "dollar$HOME", "back\\slash", "tick`x`", "50%", "%L"},
        {"/usr/bin/prog", "", "semi;colon", "star*", "~tilde"},
    };
    for (const auto& arguments : cases) {
        std::vector<std::string> expected;
        for (const auto& a : arguments) {
            if (a == "%1" || a == "%L")
                expected.push_back("%f");
            else
                expected.push_back(a);
        }
        const std::string line = desktopExecLine(arguments);
        EXPECT_EQ(launcherArguments(line), expected) << line;
    }
}

TEST(ServiceMenus, EveryMenuIsAValidDesktopEntryOrNoneIsMade)
{
    struct Case {
        const char* what;
        std::u16string verb;
        std::u16string command;
        SShellError expected;
        const char* name; // null: neither verb nor menu
        std::vector<std::string> exec;
    };
    const Case cases[] = {
        {"a lone surrogate in the name", u"Hash \xD800 it", u"/usr/bin/x \"%1\"", {0, 0}, "Hash \xEF\xBF\xBD it",
            {"/usr/bin/x", "%f"}},
        {"a control character in the name", u"Hash\x01" u"it", u"/usr/bin/x %1", {0, 0}, "Hash\xEF\xBF\xBDit",
            {"/usr/bin/x", "%f"}},
        {"line breaks and tabs in the name and a quoted argument", u"two\nlines\tand tab",
            u"/usr/bin/x \"a\nb\" %1", {0, 0}, "two\nlines\tand tab", {"/usr/bin/x", "a\nb", "%f"}},
        {"a lone surrogate in the command", u"Bad path", u"/usr/bin/x \"\xDC00\" %1", {1, 1113}, nullptr, {}},
        {"a control character in the command", u"Bad argument", u"/usr/bin/x \x01 %1", {1, 13}, nullptr, {}},
    };
    const PrivateFolders folders;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto filesBefore = generatedMenus();
        EXPECT_EQ(createWide(c.verb, c.command), c.expected);
        for (const auto& [file, content] : generatedMenus())
            EXPECT_TRUE(isValidDesktopEntry(content)) << file;
        if (!c.name) {
            EXPECT_EQ(generatedMenus(), filesBefore);
            bool exists = kestrane().existsVerbW(u"*", c.verb.c_str());
            EXPECT_FALSE(exists) << "a refused verb is not saved either";
            continue;
        }
        const auto menus = menusFor(c.name);
        ASSERT_EQ(menus.size(), 1u);
        EXPECT_EQ(menus[0].exec, c.exec);
    }
}

TEST(ServiceMenus, AVerbTheFileHoldsBadlyIsReportedAndTheOthersStillGetMenus)
{
    const PrivateFolders folders;
    ASSERT_EQ(createVerb(Form::Narrow, "*", "planted", "PLANTED-COMMAND", "{planted}"), SShellError({0, 0}));
    ASSERT_EQ(menusFor("planted").size(), 1u);
    std::string text = readFile(folders.registryPath());
    text.replace(text.find("PLANTED-COMMAND"), 15, "bad \xff text");
    writeFile(folders.registryPath(), text, 0600);

    // The new verb is made whole and gets its menu; the call says that one
    // verb has none.
    EXPECT_EQ(createVerb(Form::Narrow, "*", "good", "/usr/bin/good %1", "{good}"), SShellError({1, 1113}));
    EXPECT_EQ(readValue("Software\\Classes\\*\\shell\\good\\command", "", false).text, "/usr/bin/good %1");
    EXPECT_EQ(readValue("Software\\Classes\\*\\shell\\good", "ApplicationId", false).text, "{good}");
    ASSERT_EQ(menusFor("good").size(), 1u);
    EXPECT_EQ(menusFor("good")[0].exec, (std::vector<std::string>{"/usr/bin/good", "%f"}));
    EXPECT_TRUE(menusFor("planted").empty()) << "no menu with a command the registry does not hold";

    EXPECT_EQ(removeVerb(Form::Narrow, "*", "planted", ""), SShellError({1, 0}));
    EXPECT_EQ(createVerb(Form::Narrow, "*", "after", "/usr/bin/after", "{after}"), SShellError({0, 0}));
    EXPECT_EQ(generatedMenus().size(), 2u);
}

TEST(ServiceMenus, AMenuThatCannotBeWrittenIsReported)
{
    const PrivateFolders folders;
    const std::string data = std::getenv("XDG_DATA_HOME");
    ASSERT_EQ(createVerb(Form::Narrow, "*", "first", "/usr/bin/first", ""), SShellError({0, 0}));
    ASSERT_EQ(mkdir(data.c_str(), 0700), 0);
    writeFile(data + "/kio", "a file where the folder belongs");
    const SShellError blocked = createVerb(Form::Narrow, "*", "menu", "/usr/bin/menu %1", "{menu}");
    EXPECT_EQ(blocked.category, 1u);
    EXPECT_NE(blocked.code, 0u);

    ASSERT_EQ(std::remove((data + "/kio").c_str()), 0);
    EXPECT_EQ(removeVerb(Form::Narrow, "*", "first", ""), SShellError({1, 0}));
    ASSERT_EQ(menusFor("menu").size(), 1u) << "a call that succeeds brings the menus in line";
}

// A writer killed between making a menu's temporary file and its rename
// leaves the temporary behind. Every menu is written under the registry's
// lock, so the next change, which holds it, removes such files; others that
// only look alike stay.
TEST(ServiceMenus, TheNextChangeRemovesTheTemporariesOfAKilledWriter)
{
    const PrivateFolders folders;
    ASSERT_EQ(createVerb(Form::Narrow, "*", "first", "/usr/bin/first %1", "{first}"), SShellError({0, 0}));
    const auto before = generatedMenus();
    ASSERT_EQ(before.size(), 1u);
    const std::vector<std::string> leftovers = {
        before.begin()->first + ".kestrane-new-Ab12Cd",
        "kestrane-directory-0123456789abcdef-fedcba9876543210.desktop.kestrane-new-x9Y8z7",
    };
    const std::vector<std::string> others = {
        "kestrane-allfiles-1.desktop.kestrane-new-toolong",
        "kestrane-allfiles-2.desktop.kestrane-new-",
        "someone-else.desktop.kestrane-new-Ab12Cd",
        "kestrane-notes.txt.kestrane-new-Ab12Cd",
    };
    for (const auto& name : leftovers)
        writeFile(menuFolder() + "/" + name, "[Desktop Entry]\nType=Ser", 0600);
    for (const auto& name : others)
        writeFile(menuFolder() + "/" + name, "kept", 0600);

    ASSERT_EQ(createVerb(Form::Narrow, "*", "second", "/usr/bin/second %1", "{second}"), SShellError({0, 0}));
    std::set<std::string> names;
    for (const auto& [file, content] : menuFiles())
        names.insert(file);
    std::set<std::string> expected(others.begin(), others.end());
    for (const auto& [file, content] : generatedMenus())
        if (file.size() > 8 && file.compare(file.size() - 8, 8, ".desktop") == 0)
            expected.insert(file);
    EXPECT_EQ(expected.size(), others.size() + 2) << "the menus of both verbs";
    EXPECT_EQ(names, expected);
    for (const auto& name : others)
        EXPECT_EQ(readFile(menuFolder() + "/" + name), "kept") << name;
}
