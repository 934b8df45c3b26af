#include "shell_fixture.h"

#include "app/settings/settings_keys.h"
#include "app/shell/shell_appliers.h"
#include "app/shell/shell_integration.h"

#include "support/library_probe.h"

#include <QCoreApplication>

#include <climits>

using namespace shelltest;
using brevinor::test::isLibraryMapped;
using quarvel::settings::keyAddToSendMenu;
using quarvel::settings::keyIntegrateToShellContextMenu;
using Calls = std::vector<std::string>;

namespace {

std::string removal(const char* fileClass, const std::string& verb)
{
    return std::string("kestr_removeShellContextMenuForUserT|") + fileClass + "|" + verb + "|" + productGuid;
}

// The four removals: both classes, the given caption and the untranslated one.
Calls removals(const std::string& caption)
{
    return {removal("Directory", caption), removal("Directory", "Send To Brevinor"), removal("*", caption),
            removal("*", "Send To Brevinor")};
}

Calls operator+(Calls a, const Calls& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

using ShellBinding = ShellTest;

TEST_F(ShellBinding, BindsTheLibraryOfTheProgramFolderOnceAndFreesItWhenDestroyed)
{
    installLibrary(BREVINOR_TEST_KESTRANE_FAKE);
    {
        CShellIntegration shell(programPath);
        shell.init();
        EXPECT_TRUE(shell.isBound());
        EXPECT_TRUE(isLibraryMapped(programDir + "/libKestrane.so"));
        EXPECT_EQ(shell.loadLibrary(programDir), SErrorCode{});
        EXPECT_EQ(calls(true), Calls{"load"});
    }
    EXPECT_EQ(calls(true), (Calls{"load", "unload"}));
    EXPECT_FALSE(isLibraryMapped(programDir + "/libKestrane.so"));
}

TEST_F(ShellBinding, AFailedBindLeavesTheClientUnboundAndNothingLoaded)
{
    struct Case {
        const char* what;
        const char* library; // copied into the program folder; null for none
        std::string folder;  // handed to loadLibrary
        SErrorCode expected;
    };
    const std::string textFile = programDir + "/not-a-library.so";
    std::ofstream(textFile) << "text\n";
    const Case cases[] = {
        {"no library in the folder", nullptr, "*", {1, 126}},
        {"unknown program folder", BREVINOR_TEST_KESTRANE_FAKE, "", {5, 5}},
        {"one entry point missing", BREVINOR_TEST_KESTRANE_INCOMPLETE, "*", {1, 127}},
        {"no library in the file", nullptr, "text", {1, 193}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(programDir + "/libKestrane.so");
        if (c.library)
            installLibrary(c.library);
        if (c.folder == "text")
            fs::copy_file(textFile, programDir + "/libKestrane.so");
        forgetCalls();
        CShellIntegration shell(programPath);
        EXPECT_EQ(shell.loadLibrary(c.folder == "" ? "" : programDir), c.expected);
        EXPECT_FALSE(shell.isBound());
        EXPECT_FALSE(isLibraryMapped(programDir + "/libKestrane.so"));
        // Unbound, neither integration is made, and nothing reaches a library.
        EXPECT_EQ(shell.createContextMenuEntry(), (SErrorCode{5, 90}));
        EXPECT_EQ(shell.removeContextMenuEntries(), SErrorCode{});
        EXPECT_EQ(shell.createSendToShortcut(), (SErrorCode{5, 90}));
        EXPECT_FALSE(fs::exists(sendToShortcut()));
        EXPECT_EQ(calls(), Calls{});
    }
    // The incomplete library was loaded for its lookups and let go at once.
    installLibrary(BREVINOR_TEST_KESTRANE_INCOMPLETE);
    forgetCalls();
    CShellIntegration shell(programPath);
    shell.init();
    EXPECT_FALSE(shell.isBound());
    EXPECT_EQ(calls(true), (Calls{"load", "unload"}));
}

using ShellContextMenu = ShellTest;

TEST_F(ShellContextMenu, TheAppliersRemoveUnderBothCaptionsAndClassesThenMakeTheEntryForEveryFile)
{
    installLibrary(BREVINOR_TEST_KESTRANE_FAKE);
    CShellIntegration shell(programPath);
    shell.init();
    quarvel::shell::applyContextMenuSetting(shell);
    const std::string create = "kestr_createShellContextMenuForUserT|*|Send To Brevinor|\"" + programPath
        + "\" -ifile \"%L\"|" + productGuid;
    EXPECT_EQ(calls(), removals("Send To Brevinor") + Calls{create});

    forgetCalls();
    storeSetting(keyIntegrateToShellContextMenu, false);
    quarvel::shell::applyContextMenuSetting(shell);
    EXPECT_EQ(calls(), removals("Send To Brevinor"));
}

TEST_F(ShellContextMenu, ALanguageChangeMovesTheEntryToTheNewCaptionOnlyWhenTheSettingIsOn)
{
    installLibrary(BREVINOR_TEST_KESTRANE_FAKE);
    for (const bool setting : {true, false}) {
        SCOPED_TRACE(setting);
        storeSetting(keyIntegrateToShellContextMenu, setting);
        CShellIntegration shell(programPath);
        shell.init();
        ASSERT_EQ(shell.createContextMenuEntry(), SErrorCode{});
        forgetCalls();
        CaptionTranslator german(QString::fromUtf8("An %1 senden \xc3\xbc"));
        QCoreApplication::installTranslator(&german);
        shell.onLanguageChanged();
        QCoreApplication::removeTranslator(&german);
        const Calls create = {"kestr_createShellContextMenuForUserT|*|An Brevinor senden \xc3\xbc|\"" + programPath
                              + "\" -ifile \"%L\"|" + productGuid};
        // The old caption goes under both classes before the new one is made.
        EXPECT_EQ(calls(), removals("Send To Brevinor") + (setting ? create : Calls{}));
    }
}

TEST_F(ShellContextMenu, CaptionsNeverReachIntoSubkeysAndAreCutToTheLongestKeyName)
{
    struct Case {
        const char* what;
        QString translation;
        QString caption;
    };
    const QString pair = QString::fromUtf8("\xf0\x9f\x94\x91"); // one character, two UTF-16 units
    const Case cases[] = {
        {"backslashes", QStringLiteral("Send\\To\\%1"), QStringLiteral("Send/To/Brevinor")},
        {"too long", QString(250, QLatin1Char('x')) + QStringLiteral(" %1"),
         QString(250, QLatin1Char('x')) + QStringLiteral(" Brev")},
        {"a pair across the limit", QString(254, QLatin1Char('x')) + pair + QStringLiteral("%1"),
         QString(254, QLatin1Char('x'))},
        {"exactly the limit", QString(247, QLatin1Char('x')) + QStringLiteral("%1"),
         QString(247, QLatin1Char('x')) + QStringLiteral("Brevinor")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CaptionTranslator translator(c.translation);
        QCoreApplication::installTranslator(&translator);
        CShellIntegration shell(programPath);
        shell.init();
        QCoreApplication::removeTranslator(&translator);
        EXPECT_EQ(QString::fromStdU16String(shell.contextMenuCaption()), c.caption);
    }
}

TEST_F(ShellContextMenu, AProgramPathThatCannotStartAnythingMakesNeitherEntryNorShortcut)
{
    installLibrary(BREVINOR_TEST_KESTRANE_FAKE);
    for (const std::string& program : {std::string(), programDir + "/bre\"vinor"}) {
        SCOPED_TRACE(program);
        CShellIntegration shell(program);
        shell.init();
        ASSERT_EQ(shell.loadLibrary(programDir), SErrorCode{});
        EXPECT_EQ(shell.createContextMenuEntry(), (SErrorCode{5, 40}));
        EXPECT_EQ(shell.createSendToShortcut(), (SErrorCode{5, 40}));
        EXPECT_EQ(calls(), Calls{});
    }
}

TEST_F(ShellContextMenu, FailuresOfTheAppliersAreLoggedAtDebugWithTheirCode)
{
    senderWithRecorder(quarvel::logger::Debug);
    installLibrary(BREVINOR_TEST_KESTRANE_FAKE);
    failCallsWith(1, 5);
    CShellIntegration shell(programPath);
    shell.init();
    quarvel::shell::applyContextMenuSetting(shell);
    quarvel::shell::applySendToSetting(shell);
    const auto lines = recorder.lines();
    ASSERT_EQ(lines.size(), 6u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.level, quarvel::logger::Debug);
        EXPECT_EQ(line.tag, "mainwindow");
        EXPECT_NE(line.text.find("failed: 1/5"), std::string::npos) << line.text;
    }
    EXPECT_NE(lines[4].text.find("context-menu"), std::string::npos);
    EXPECT_NE(lines[5].text.find("Send To"), std::string::npos);

    // Unbound, the missing library is what the log tells.
    recorder.clear();
    CShellIntegration unbound(std::string{});
    quarvel::shell::applyContextMenuSetting(unbound);
    ASSERT_EQ(recorder.texts().size(), 1u);
    EXPECT_NE(recorder.texts()[0].find("failed: 5/90"), std::string::npos);
}

using ShellSendTo = ShellTest;

TEST_F(ShellSendTo, TheShortcutIsADesktopEntryInTheFileManagersSendToFolder)
{
    installLibrary(BREVINOR_TEST_KESTRANE_FAKE);
    CShellIntegration shell(programPath);
    shell.init();
    EXPECT_EQ(QString::fromStdU16String(shell.sendToShortcutPath()), QString::fromStdString(sendToShortcut()));
    quarvel::shell::applySendToSetting(shell);
    EXPECT_EQ(calls(), Calls{"kestr_createShellLinkW|" + programPath + "|Brevinor|" + sendToShortcut()});
    EXPECT_TRUE(fs::is_directory(dataDir + "/Thunar/sendto"));

    // A file already there is kept when making it, and replaced by the applier.
    std::ofstream(sendToShortcut()) << "old";
    forgetCalls();
    EXPECT_EQ(shell.createSendToShortcut(), SErrorCode{});
    EXPECT_EQ(calls(), Calls{});
    quarvel::shell::applySendToSetting(shell);
    EXPECT_FALSE(fs::exists(sendToShortcut()));
    EXPECT_EQ(calls().size(), 1u);

    // Off: an existing shortcut goes and none is made.
    std::ofstream(sendToShortcut()) << "old";
    forgetCalls();
    storeSetting(keyAddToSendMenu, false);
    quarvel::shell::applySendToSetting(shell);
    EXPECT_FALSE(fs::exists(sendToShortcut()));
    EXPECT_EQ(calls(), Calls{});
}

TEST_F(ShellSendTo, DeletingNeedsNoLibraryAndLeavesAFolderOfThatNameAlone)
{
    CShellIntegration shell(programPath);
    shell.init();
    ASSERT_FALSE(shell.isBound());
    fs::create_directories(dataDir + "/Thunar/sendto");
    std::ofstream(sendToShortcut()) << "old";
    EXPECT_EQ(shell.deleteSendToShortcut(), SErrorCode{});
    EXPECT_FALSE(fs::exists(sendToShortcut()));
    EXPECT_EQ(shell.deleteSendToShortcut(), SErrorCode{});

    fs::create_directories(sendToShortcut() + "/inside");
    EXPECT_EQ(shell.deleteSendToShortcut(), SErrorCode{});
    EXPECT_TRUE(fs::exists(sendToShortcut() + "/inside"));
}

TEST_F(ShellSendTo, ASendToPathTheSystemCannotTakeIsUnavailable)
{
    installLibrary(BREVINOR_TEST_KESTRANE_FAKE);
    CShellIntegration shell(programPath);
    shell.init();
    // The data folder exists; the shortcut's path would pass the system's limit.
    const std::string deep = dataDir + "/" + std::string(PATH_MAX - dataDir.size() - 20, 'd');
    environment.set("XDG_DATA_HOME", deep);
    EXPECT_EQ(shell.sendToShortcutPath(), std::u16string());
    EXPECT_EQ(shell.createSendToShortcut(), (SErrorCode{5, 1300}));
    EXPECT_EQ(shell.deleteSendToShortcut(), (SErrorCode{5, 1300}));
    EXPECT_EQ(calls(), Calls{});
}
