// Opening folders for real: through the default folder handler the test
// installed, and showing an item through a stand-in of the file manager's
// D-Bus service on the test's private session bus.
#include "desktop_session.h"
#include "fake_file_manager.h"
#include "kestrane_library.h"

#include <gtest/gtest.h>

#include <gio/gio.h>

#include <filesystem>

using namespace kestrane_test;

namespace {

std::string uriOf(const std::string& path)
{
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string text = uri ? uri : "";
    g_free(uri);
    return text;
}

} // namespace

TEST(OpenDir, TheDefaultHandlerOpensTheFolder)
{
    const std::string folder = makeTempFolder("open me");
    writeFile(folder + "/file.txt", "x");
    clearOpened();
    SShellError out = untouched();
    kestrane().openDir(&out, (folder + "/ \n").c_str());
    EXPECT_EQ(out, SShellError({0, 0}));
    EXPECT_EQ(waitForOpened(1), std::vector<std::string>{folder});
    out = untouched();
    kestrane().openDir(&out, "/ ");
    EXPECT_EQ(out, SShellError({0, 0})) << "the root stays \"/\"";
    EXPECT_EQ(waitForOpened(2), (std::vector<std::string>{folder, "/"}));

    const std::u16string wide = std::u16string(folder.begin(), folder.end()) + u"/file.txt";
    out = untouched();
    kestrane().openDirW(&out, wide.c_str());
    EXPECT_EQ(out, SShellError({1, 3})) << "a file is no folder";
    out = untouched();
    kestrane().openDirT(&out, u"/no/such/folder");
    EXPECT_EQ(out, SShellError({1, 3}));
    EXPECT_EQ(openedByHandler().size(), 2u);
}

TEST(OpenDirAndSelectItem, TheFileManagerShowsTheItem)
{
    FakeFileManager fileManager;
    ASSERT_TRUE(fileManager.start());
    const std::string folder = makeTempFolder("select");
    const std::string file = folder + "/chosen file.txt";
    writeFile(file, "x");
    clearOpened();

    SShellError out = untouched();
    kestrane().openDirAndSelect(&out, file.c_str());
    EXPECT_EQ(out, SShellError({0, 0}));
    out = untouched();
    const std::u16string wideFolder(folder.begin(), folder.end());
    kestrane().openDirAndSelectW(&out, wideFolder.c_str());
    EXPECT_EQ(out, SShellError({0, 0}));
    out = untouched();
    kestrane().openDirAndSelectT(&out, u"/no/such/item");
    EXPECT_EQ(out, SShellError({5, 5}));

    const auto shown = fileManager.shownItems();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], std::vector<std::string>{uriOf(file)});
    EXPECT_EQ(shown[1], std::vector<std::string>{uriOf(folder)});
    EXPECT_TRUE(openedByHandler().empty()) << "the folder handler is not needed";
}

TEST(OpenDirAndSelectItem, WithoutAFileManagerServiceTheFolderOpens)
{
    const std::string folder = makeTempFolder("fallback");
    const std::string file = folder + "/item.txt";
    writeFile(file, "x");
    clearOpened();
    SShellError out = untouched();
    kestrane().openDirAndSelect(&out, file.c_str());
    EXPECT_EQ(out, SShellError({0, 0}));
    EXPECT_EQ(waitForOpened(1), std::vector<std::string>{folder});
}
