// An item held by its path: the steps after the check work on exactly the
// item that was checked, although a writer of its folder may give its name to
// another item at any time.
#include "test_files.h"

#include "kestrane/linux/safe_delete.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>

using namespace quarvel::shell;
using namespace quarvel::shell::platform;
using kestrane_test::makeTempFolder;
namespace fs = std::filesystem;

namespace {

// What a writer of the folder does with the name "item" after the check; the
// checked folder, if it moves, goes to "kept".
struct SReplacement {
    const char* what;
    std::function<void(const std::string& folder)> make;
};

const SReplacement replacements[] = {
    {"another folder",
        [](const std::string& folder) {
            fs::rename(folder + "/item", folder + "/kept");
            fs::create_directory(folder + "/item");
        }},
    {"a file",
        [](const std::string& folder) {
            fs::rename(folder + "/item", folder + "/kept");
            kestrane_test::writeFile(folder + "/item", "a file");
        }},
    {"a link to the checked folder",
        [](const std::string& folder) {
            fs::rename(folder + "/item", folder + "/kept");
            fs::create_directory_symlink("kept", folder + "/item");
        }},
};

} // namespace

// The Trash's mount check opens the folder by its name again: a name that
// holds another item now, of whatever kind, is refused as one that no longer
// holds what was checked, and one that holds nothing as a missing item.
TEST(HeldItem, TheMountCheckRefusesANameGivenToAnotherItem)
{
    for (const auto& replacement : replacements) {
        SCOPED_TRACE(replacement.what);
        const std::string base = makeTempFolder("held-check");
        fs::create_directory(base + "/item");
        HeldItem held;
        ASSERT_EQ(holdItem(base + "/item", held), 0);
        replacement.make(base);
        EXPECT_EQ(refuseMountsBelow(held), deleteRefusedInvalid);
    }
    const std::string base = makeTempFolder("held-check");
    fs::create_directory(base + "/item");
    HeldItem held;
    ASSERT_EQ(holdItem(base + "/item", held), 0);
    fs::rename(base + "/item", base + "/kept");
    EXPECT_EQ(refuseMountsBelow(held), deleteRefusedNoSuchFile) << "a name that holds nothing";
    fs::rename(base + "/kept", base + "/item");
    EXPECT_EQ(refuseMountsBelow(held), 0) << "the checked folder back at its name";
}

// The move into the Trash goes by the item's name too: when the name holds
// another item now, the move takes that one, finds it is not what was
// checked, and puts it back where it was.
TEST(HeldItem, AMoveThatTookAnotherItemPutsItBack)
{
    for (const auto& replacement : replacements) {
        SCOPED_TRACE(replacement.what);
        const std::string base = makeTempFolder("held-move");
        fs::create_directories(base + "/item/inner");
        fs::create_directory(base + "/to");
        HeldItem held;
        ASSERT_EQ(holdItem(base + "/item", held), 0);
        replacement.make(base);
        const auto before = fs::symlink_status(base + "/item").type();
        const Fd to(::open((base + "/to").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        EXPECT_EQ(moveHeldItem(held, to.get(), "moved"), ESTALE);
        EXPECT_EQ(kestrane_test::entriesOf(base + "/to"), std::set<std::string>{});
        EXPECT_EQ(fs::symlink_status(base + "/item").type(), before);
        EXPECT_TRUE(fs::is_directory(base + "/kept/inner")) << "the checked folder stays where it was put";
    }
}
