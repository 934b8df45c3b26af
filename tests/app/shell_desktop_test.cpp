// The shell integration with the real Kestrane library: what a file manager
// finds in the test's own data folder, read back with GLib's desktop-entry
// and shell-quoting parsers.
#include "shell_fixture.h"

#include "app/settings/settings_keys.h"
#include "app/shell/shell_appliers.h"
#include "app/shell/shell_integration.h"
#include "kestrane/testing/menu_files.h"

#include <QCoreApplication>

#include <glib.h>

using namespace shelltest;
using Args = std::vector<std::string>;

namespace {

struct SEntry {
    std::string name;
    std::string mimeType;
    Args exec;
};

std::string keyOf(GKeyFile* file, const char* group, const char* key)
{
    gchar* value = g_key_file_get_string(file, group, key, nullptr);
    std::string text = value ? value : "";
    g_free(value);
    return text;
}

Args argumentsOf(const std::string& exec)
{
    Args argv;
    gchar** parts = nullptr;
    if (g_shell_parse_argv(exec.c_str(), nullptr, &parts, nullptr)) {
        for (gchar** p = parts; *p; ++p)
            argv.emplace_back(*p);
        g_strfreev(parts);
    }
    return argv;
}

// Reads the named group of a desktop entry; the name is empty when the file
// cannot be read.
SEntry readEntry(const std::string& path, const char* group)
{
    SEntry entry;
    GKeyFile* file = g_key_file_new();
    if (g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr)) {
        entry.name = keyOf(file, group, "Name");
        entry.mimeType = keyOf(file, "Desktop Entry", "MimeType");
        entry.exec = argumentsOf(keyOf(file, group, "Exec"));
    }
    g_key_file_free(file);
    return entry;
}

class ShellDesktop : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Kestrane keeps its registry below the configuration folder.
        configDir = makeTempFolder("brevinor-config");
        environment.set("XDG_CONFIG_HOME", configDir);
        installLibrary(BREVINOR_TEST_KESTRANE);
    }
    // The base clears the settings store, which makes its folder again below
    // the configuration folder: that goes after it.
    void TearDown() override
    {
        ShellTest::TearDown();
        std::error_code ec;
        fs::remove_all(configDir, ec);
    }

    // The file manager's service menus, each by the name of its action.
    std::vector<SEntry> serviceMenus() const
    {
        std::vector<SEntry> menus;
        for (const auto& [file, content] : kestrane_test::menuFiles())
            menus.push_back(readEntry(kestrane_test::menuFolder() + "/" + file, "Desktop Action kestraneVerb"));
        return menus;
    }
    SEntry sendToEntry() const { return readEntry(sendToShortcut(), "Desktop Entry"); }

    // What the main window's first show does.
    static void applyBoth(CShellIntegration& shell)
    {
        quarvel::shell::applyContextMenuSetting(shell);
        quarvel::shell::applySendToSetting(shell);
    }

    Args menuCommand() const { return {programPath, "-ifile", "%f"}; }

    std::string configDir;
};

} // namespace

TEST_F(ShellDesktop, TheFirstShowWithBothSettingsOnMakesTheServiceMenuAndTheSendToEntry)
{
    CShellIntegration shell(programPath);
    shell.init();
    ASSERT_TRUE(shell.isBound());
    applyBoth(shell);

    const auto menus = serviceMenus();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].name, "Send To Brevinor");
    EXPECT_EQ(menus[0].mimeType, "all/allfiles;");
    EXPECT_EQ(menus[0].exec, menuCommand());

    const SEntry sendTo = sendToEntry();
    EXPECT_EQ(sendTo.name, "Brevinor");
    EXPECT_EQ(sendTo.exec, (Args{programPath, "%F"}));

    // Again, as at the next start: still one of each.
    applyBoth(shell);
    EXPECT_EQ(serviceMenus().size(), 1u);
    EXPECT_EQ(sendToEntry().exec, (Args{programPath, "%F"}));
}

TEST_F(ShellDesktop, ALanguageChangeLeavesOneEntryUnderTheNewCaptionAndNoneWithTheSettingOff)
{
    for (const bool setting : {true, false}) {
        SCOPED_TRACE(setting);
        CShellIntegration shell(programPath);
        shell.init();
        CAppSettings().setValue(quarvel::settings::keyIntegrateToShellContextMenu, true);
        quarvel::shell::applyContextMenuSetting(shell);
        ASSERT_EQ(serviceMenus().size(), 1u);

        CAppSettings().setValue(quarvel::settings::keyIntegrateToShellContextMenu, setting);
        CaptionTranslator russian(QString::fromUtf8("\xd0\x9e\xd1\x82\xd0\xbf\xd1\x80\xd0\xb0\xd0\xb2\xd0\xb8\xd1\x82\xd1\x8c \xd0\xb2 %1"));
        QCoreApplication::installTranslator(&russian);
        shell.onLanguageChanged();
        QCoreApplication::removeTranslator(&russian);

        const auto menus = serviceMenus();
        ASSERT_EQ(menus.size(), setting ? 1u : 0u);
        if (setting) {
            EXPECT_EQ(menus[0].name, "\xd0\x9e\xd1\x82\xd0\xbf\xd1\x80\xd0\xb0\xd0\xb2\xd0\xb8\xd1\x82\xd1\x8c \xd0\xb2 Brevinor");
            EXPECT_EQ(menus[0].exec, menuCommand());
        }
        // The next start, in English again, finds the entry of the other
        // language by the product GUID.
        CShellIntegration next(programPath);
        next.init();
        CAppSettings().setValue(quarvel::settings::keyIntegrateToShellContextMenu, false);
        quarvel::shell::applyContextMenuSetting(next);
        EXPECT_EQ(serviceMenus().size(), 0u);
    }
}

TEST_F(ShellDesktop, AFolderNamedLikeTheShortcutIsLeftAloneAndTheFailureLogged)
{
    senderWithRecorder(quarvel::logger::Debug);
    fs::create_directories(sendToShortcut() + "/kept");
    CShellIntegration shell(programPath);
    shell.init();
    quarvel::shell::applySendToSetting(shell);
    EXPECT_TRUE(fs::is_directory(sendToShortcut() + "/kept"));
    const auto texts = recorder.texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("making the Send To shortcut failed: 1/"), std::string::npos) << texts[0];
}

TEST_F(ShellDesktop, WithoutTheLibraryTheEntryStaysAndTheShortcutIsDeleted)
{
    {
        CShellIntegration shell(programPath);
        shell.init();
        applyBoth(shell);
    }
    ASSERT_TRUE(fs::exists(sendToShortcut()));
    fs::remove(programDir + "/libKestrane.so");

    CShellIntegration shell(programPath);
    shell.init();
    EXPECT_FALSE(shell.isBound());
    applyBoth(shell);
    const auto menus = serviceMenus();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].name, "Send To Brevinor");
    EXPECT_FALSE(fs::exists(sendToShortcut()));
}
