// Shell links are desktop entries written at exactly the path given; they are
// checked with desktop-file-validate and by launching them through GIO,
// which must start the target with the file it is given.
#include "desktop_session.h"
#include "kestrane_library.h"

#include <gtest/gtest.h>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <chrono>
#include <filesystem>
#include <thread>

using namespace kestrane_test;
namespace fs = std::filesystem;

namespace {

std::string keyOf(const std::string& linkPath, const char* key)
{
    GKeyFile* file = g_key_file_new();
    std::string value = "<unreadable>";
    if (g_key_file_load_from_file(file, linkPath.c_str(), G_KEY_FILE_NONE, nullptr)) {
        gchar* text = g_key_file_get_string(file, "Desktop Entry", key, nullptr);
        value = text ? text : "<missing>";
        g_free(text);
    }
    g_key_file_free(file);
    return value;
}

int validate(const std::string& linkPath)
{
    const std::string command = "desktop-file-validate '" + linkPath + "' >/dev/null 2>&1";
    return std::system(command.c_str());
}

// Launches the link with one file, as a file manager's Send To would.
bool launch(const std::string& linkPath, const std::string& file)
{
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(linkPath.c_str());
    if (!info)
        return false;
    GFile* argument = g_file_new_for_path(file.c_str());
    GList* files = g_list_append(nullptr, argument);
    const gboolean launched = g_app_info_launch(G_APP_INFO(info), files, nullptr, nullptr);
    g_list_free(files);
    g_object_unref(argument);
    g_object_unref(info);
    return launched;
}

std::string waitForContent(const std::string& path)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string content = readFile(path);
    while (content.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        content = readFile(path);
    }
    return content;
}

} // namespace

TEST(ShellLink, TargetsWithAwkwardCharactersLaunch)
{
    const std::string base = makeTempFolder("links");
    const std::string record = base + "/launched.txt";
    struct Case {
        std::string name;
        // GLib checks the program of an entry before it expands "%%", so it
        // refuses to load one whose program path holds a "%".
        bool launchThroughGio;
    };
    const Case cases[] = {
        {"plain", true},
        {"with blanks", true},
        {"quote\"and'apostrophe", true},
        {"dollar$HOME and `tick`", true},
        {"back\\slash", true},
        {"100% %F %u", false},
    };
    int n = 0;
    for (const auto& [name, launchThroughGio] : cases) {
        SCOPED_TRACE(name);
        const std::string folder = base + "/" + name;
        fs::create_directories(folder);
        const std::string target = folder + "/tool";
        writeFile(target, "#!/bin/sh\nprintf '%s|%s\\n' \"$0\" \"$*\" >> '" + record + "'\n", 0755);
        const std::string link = base + "/link" + std::to_string(n++) + ".desktop";
        SShellError out = untouched();
        kestrane().createLink(&out, target.c_str(), ("Runs " + name).c_str(), link.c_str());
        ASSERT_EQ(out, SShellError({0, 0}));
        EXPECT_EQ(validate(link), 0);
        EXPECT_EQ(keyOf(link, "Type"), "Application");
        EXPECT_EQ(keyOf(link, "Comment"), "Runs " + name);
        EXPECT_EQ(launcherArguments(keyOf(link, "Exec")), (std::vector<std::string>{target, "%F"}));
        if (!launchThroughGio)
            continue;

        std::remove(record.c_str());
        const std::string chosen = base + "/chosen file.txt";
        writeFile(chosen, "x");
        ASSERT_TRUE(launch(link, chosen));
        EXPECT_EQ(waitForContent(record), target + "|" + chosen + "\n");
    }
}

TEST(ShellLink, WrittenAtThePathGivenAndOverwritten)
{
    const std::string base = makeTempFolder("sendto");
    const std::string link = base + "/Brevinor.desktop";
    writeFile(link, "old content");
    SShellError out = untouched();
    kestrane().createLinkW(&out, u"/usr/bin/brevinor", u"Brevinor\nline two \\ end", std::u16string(link.begin(), link.end()).c_str());
    EXPECT_EQ(out, SShellError({0, 0}));
    EXPECT_EQ(keyOf(link, "Name"), "Brevinor");
    EXPECT_EQ(keyOf(link, "Comment"), "Brevinor\nline two \\ end");
    EXPECT_EQ(validate(link), 0);
    EXPECT_EQ(fs::directory_iterator(base)->path().string(), link) << "no temporary file is left";

    out = untouched();
    kestrane().createLink(&out, "/usr/bin/brevinor", "d", (base + "/missing/Brevinor.desktop").c_str());
    EXPECT_EQ(out, SShellError({1, 3}));
    EXPECT_FALSE(fs::exists(base + "/missing"));

    out = untouched();
    kestrane().createLink(&out, "/usr/bin/\xff", "d", (base + "/bad.desktop").c_str());
    EXPECT_EQ(out, SShellError({1, 87})) << "a target that is not UTF-8";
    EXPECT_FALSE(fs::exists(base + "/bad.desktop"));
}
