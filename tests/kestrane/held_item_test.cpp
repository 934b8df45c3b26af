// An item held by its path: the steps after the check work on exactly the
// item that was checked, although a writer of its folder may give its name to
// another item at any time.
#include "test_files.h"

#include "kestrane/linux/safe_delete.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

using namespace quarvel::shell;
using namespace quarvel::shell::platform;
using quarvel::platform::Fd;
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
        ASSERT_EQ(holdItem(base + "/item", held), FileOpCode());
        replacement.make(base);
        EXPECT_EQ(refuseMountsBelow(held), refusedInvalid);
    }
    const std::string base = makeTempFolder("held-check");
    fs::create_directory(base + "/item");
    HeldItem held;
    ASSERT_EQ(holdItem(base + "/item", held), FileOpCode());
    fs::rename(base + "/item", base + "/kept");
    EXPECT_EQ(refuseMountsBelow(held), FileOpCode(deleteRefusedNoSuchFile)) << "a name that holds nothing";
    fs::rename(base + "/kept", base + "/item");
    EXPECT_EQ(refuseMountsBelow(held), FileOpCode()) << "the checked folder back at its name";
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
        ASSERT_EQ(holdItem(base + "/item", held), FileOpCode());
        replacement.make(base);
        const auto before = fs::symlink_status(base + "/item").type();
        const Fd to(::open((base + "/to").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        EXPECT_EQ(moveHeldItem(held, to.get(), "moved"), ESTALE);
        EXPECT_EQ(kestrane_test::entriesOf(base + "/to"), std::set<std::string>{});
        EXPECT_EQ(fs::symlink_status(base + "/item").type(), before);
        EXPECT_TRUE(fs::is_directory(base + "/kept/inner")) << "the checked folder stays where it was put";
    }
}

namespace {

// The messages the library logs while it lives.
class LogCapture {
public:
    LogCapture()
        : handler_(g_log_set_handler("Kestrane", GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL), &LogCapture::take,
            this))
    {
    }
    ~LogCapture() { g_log_remove_handler("Kestrane", handler_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> messages;

private:
    static void take(const gchar*, GLogLevelFlags, const gchar* message, gpointer self)
    {
        static_cast<LogCapture*>(self)->messages.emplace_back(message);
    }
    guint handler_;
};

} // namespace

// What a move took from the item's folder goes back under the item's name;
// when a writer of that folder gave the name to another item meanwhile, it
// goes beside it under a fresh name, never over anything, and never stays
// where the move put it. The log says where it went.
TEST(HeldItem, APutBackWhoseNameWasTakenGoesBesideIt)
{
    const std::string a245(245, 'a');
    struct Case {
        const char* what;
        std::string name;
        std::vector<std::string> taken; // besides the name itself
        std::string placedAs;
    };
    const Case cases[] = {
        {"the name taken", "item", {}, "item.put-back"},
        {"the first fresh name taken too", "item", {"item.put-back"}, "item.put-back.2"},
        {"a long name, cut before a character that does not fit whole", a245 + "\xC3\xA9zz", {},
            a245 + ".put-back"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string base = makeTempFolder("put-back");
        const std::string item = base + "/" + c.name;
        fs::create_directory(item);
        kestrane_test::writeFile(item + "/marker", "checked");
        fs::create_directory(base + "/trash");
        HeldItem held;
        ASSERT_EQ(holdItem(item, held), FileOpCode());
        fs::rename(item, base + "/trash/moved");
        std::set<std::string> expected = {c.name, c.placedAs};
        for (const std::string& name : c.taken) {
            fs::create_directory(base + "/" + name);
            expected.insert(name);
        }
        fs::create_directory(item);
        kestrane_test::writeFile(item + "/marker", "other");
        const Fd trash(::open((base + "/trash").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));

        const LogCapture log;
        std::string placedAs;
        EXPECT_EQ(putBack(trash.get(), "moved", held, placedAs), 0);
        EXPECT_EQ(placedAs, c.placedAs);
        EXPECT_EQ(kestrane_test::entriesOf(base + "/trash"), std::set<std::string>{});
        expected.insert("trash");
        EXPECT_EQ(kestrane_test::entriesOf(base), expected);
        EXPECT_EQ(kestrane_test::readFile(base + "/" + c.placedAs + "/marker"), "checked");
        EXPECT_EQ(kestrane_test::readFile(item + "/marker"), "other");
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_NE(log.messages[0].find(item + " "), std::string::npos) << log.messages[0];
        EXPECT_NE(log.messages[0].find(base + "/" + c.placedAs), std::string::npos) << log.messages[0];
    }
}
