// An item held by its path: the steps after the check work on exactly the
// item that was checked, although a writer of its folder may give its name to
// another item at any time.
#include "deletion_runs.h"
#include "log_capture.h"
#include "test_files.h"

#include "kestrane/linux/safe_delete.h"
#include "support/failing_disk.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

using namespace quarvel::shell;
using namespace quarvel::shell::platform;
using quarvel::platform::Fd;
using kestrane_test::LogCapture;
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
        EXPECT_EQ(moveHeldItem(held, to.get(), "moved", -1).moved, EMoved::NotTheItem);
        EXPECT_EQ(kestrane_test::entriesOf(base + "/to"), std::set<std::string>{});
        EXPECT_EQ(fs::symlink_status(base + "/item").type(), before);
        EXPECT_TRUE(fs::is_directory(base + "/kept/inner")) << "the checked folder stays where it was put";
    }
}

// What a move took from the item's folder goes back under the item's name;
// when a writer of that folder gave the name to another item meanwhile, it
// goes beside it under a fresh name, never over anything, and never stays
// where the move put it. After the first few names in turn, which anyone who
// can write the folder can take in advance, the name has a random part. The
// log says where it went, also when the folder was moved meanwhile.
TEST(HeldItem, APutBackWhoseNameWasTakenGoesBesideIt)
{
    const std::string a245(245, 'a');
    std::vector<std::string> inTurn;
    for (int n = 1; n <= sequentialPutBackNames; ++n)
        inTurn.push_back(n == 1 ? "item.put-back" : "item.put-back." + std::to_string(n));
    struct Case {
        const char* what;
        std::string name;
        std::vector<std::string> taken; // besides the name itself
        std::string placedAs; // a pattern
        bool folderMoved = false;
    };
    const Case cases[] = {
        {"the name taken", "item", {}, R"(item\.put-back)"},
        {"the first fresh name taken too", "item", {"item.put-back"}, R"(item\.put-back\.2)"},
        {"every name in turn taken", "item", inTurn, R"(item\.put-back\.[0-9A-F]{16})"},
        {"a long name, cut before a character that does not fit whole", a245 + "\xC3\xA9zz", {},
            a245 + R"(\.put-back)"},
        {"the folder moved meanwhile", "item", {}, R"(item\.put-back)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string base = makeTempFolder("put-back");
        std::string folder = base + "/folder";
        const std::string item = folder + "/" + c.name;
        fs::create_directories(item);
        kestrane_test::writeFile(item + "/marker", "checked");
        fs::create_directory(base + "/trash");
        HeldItem held;
        ASSERT_EQ(holdItem(item, held), FileOpCode());
        fs::rename(item, base + "/trash/moved");
        if (c.folderMoved) {
            fs::rename(folder, base + "/moved");
            folder = base + "/moved";
        }
        std::set<std::string> expected = {c.name};
        for (const std::string& name : c.taken) {
            fs::create_directory(folder + "/" + name);
            expected.insert(name);
        }
        fs::create_directory(folder + "/" + c.name);
        kestrane_test::writeFile(folder + "/" + c.name + "/marker", "other");
        const Fd trash(::open((base + "/trash").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));

        const LogCapture log;
        std::string placedAs;
        EXPECT_EQ(putBack(trash.get(), "moved", held, -1, placedAs), 0);
        EXPECT_TRUE(std::regex_match(placedAs, std::regex(c.placedAs))) << placedAs;
        EXPECT_EQ(kestrane_test::entriesOf(base + "/trash"), std::set<std::string>{});
        expected.insert(placedAs);
        EXPECT_EQ(kestrane_test::entriesOf(folder), expected);
        EXPECT_EQ(kestrane_test::readFile(folder + "/" + placedAs + "/marker"), "checked");
        EXPECT_EQ(kestrane_test::readFile(folder + "/" + c.name + "/marker"), "other");
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_NE(log.messages[0].find(item + " "), std::string::npos) << log.messages[0];
        EXPECT_NE(log.messages[0].find(folder + "/" + placedAs), std::string::npos) << log.messages[0];
    }
}

// When no name at all can be had in the item's folder (here it was removed
// meanwhile), what the move took into the Trash still leaves its files/: it
// goes into the folder "not-put-back" beside files/ and info/ (made at the
// first time, taken as it is at the next), which the Trash neither lists nor
// empties; where something other than a folder has that name (the user's
// file or link, left as it is), into the Trash folder itself. Without a Trash
// folder to go to, it stays. The log says where it is either way.
TEST(HeldItem, WhatCannotGoBackLeavesTheTrashsFiles)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& trash)> prepare; // null: no Trash folder given
        const char* wentInto; // below the Trash folder; null when it stays
        std::set<std::string> trashAfter;
    };
    const std::set<std::string> withAsideFolder = {"files", "info", "not-put-back"};
    const Case cases[] = {
        {"nothing named not-put-back yet", [](const std::string&) {}, "/not-put-back", withAsideFolder},
        {"a folder not-put-back already, with an item set aside before",
            [](const std::string& trash) { fs::create_directories(trash + "/not-put-back/earlier"); },
            "/not-put-back", withAsideFolder},
        {"a file of the user's named not-put-back",
            [](const std::string& trash) { kestrane_test::writeFile(trash + "/not-put-back", "the user's"); }, "",
            withAsideFolder},
        {"a link named not-put-back",
            [](const std::string& trash) {
                fs::create_directory(trash + "/../elsewhere");
                fs::create_directory_symlink("../elsewhere", trash + "/not-put-back");
            },
            "", withAsideFolder},
        {"no Trash folder given", nullptr, nullptr, {"files", "info"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string base = makeTempFolder("set-aside");
        const std::string item = base + "/folder/item", trash = base + "/Trash";
        fs::create_directories(item);
        kestrane_test::writeFile(item + "/marker", "checked");
        fs::create_directories(trash + "/files");
        fs::create_directory(trash + "/info");
        if (c.prepare)
            c.prepare(trash);
        const fs::file_type asideKind = fs::symlink_status(trash + "/not-put-back").type();
        HeldItem held;
        ASSERT_EQ(holdItem(item, held), FileOpCode());
        fs::rename(item, trash + "/files/item");
        fs::remove(base + "/folder");
        const Fd trashFolder(::open(trash.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        const Fd files(::open((trash + "/files").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));

        const LogCapture log;
        std::string placedAs;
        EXPECT_EQ(putBack(files.get(), "item", held, c.prepare ? trashFolder.get() : -1, placedAs), ENOENT);
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_NE(log.messages[0].find(item + " "), std::string::npos) << log.messages[0];
        if (!c.wentInto) {
            EXPECT_EQ(kestrane_test::entriesOf(trash + "/files"), std::set<std::string>{"item"});
            EXPECT_EQ(kestrane_test::entriesOf(trash), c.trashAfter);
            EXPECT_NE(log.messages[0].find(trash + "/files/item"), std::string::npos) << log.messages[0];
            continue;
        }
        EXPECT_EQ(kestrane_test::entriesOf(trash + "/files"), std::set<std::string>{});
        const std::string into = trash + c.wentInto;
        std::set<std::string> setAside, after = c.trashAfter;
        for (const std::string& name : kestrane_test::entriesOf(into))
            if (std::regex_match(name, std::regex(R"(item\.put-back\.[0-9A-F]{16})")))
                setAside.insert(name);
        ASSERT_EQ(setAside.size(), 1u);
        const std::string name = *setAside.begin();
        EXPECT_EQ(kestrane_test::readFile(into + "/" + name + "/marker"), "checked");
        EXPECT_NE(log.messages[0].find(into + "/" + name), std::string::npos) << log.messages[0];
        if (into == trash)
            after.insert(name);
        EXPECT_EQ(kestrane_test::entriesOf(trash), after);
        // What had the name not-put-back before is as it was.
        if (asideKind == fs::file_type::directory) {
            EXPECT_TRUE(fs::is_directory(trash + "/not-put-back/earlier"));
        } else if (asideKind == fs::file_type::regular) {
            EXPECT_EQ(kestrane_test::readFile(trash + "/not-put-back"), "the user's");
        } else if (asideKind == fs::file_type::symlink) {
            EXPECT_EQ(kestrane_test::entriesOf(base + "/elsewhere"), std::set<std::string>{});
        }
    }
}

// The folder "not-put-back" may be there and still not take the item, or may
// not be made at all: whatever the reason, what must leave the Trash's files/
// goes into the Trash folder itself, by a rename that needs no new inode. On
// a Trash file system with no free inode left, and where another file system
// is mounted at "not-put-back". The log says where it is. Where renames
// cannot refuse to replace (NFS), a folder's rename first makes an empty
// folder at its new name: with no free inode it stays in files/, and the log
// says so.
TEST(HeldItem, WhatNotPutBackCannotTakeGoesIntoTheTrashFolder)
{
    const std::string base = makeTempFolder("set-aside-full");
    const std::string fileSystem = base + "/fs", item = fileSystem + "/folder/item", trash = fileSystem + "/Trash";
    const std::string other = base + "/other";
    fs::create_directory(fileSystem);
    fs::create_directory(other);
    const auto fillInodes = [&] {
        for (int n = 0;; ++n) {
            const int fd = ::open((fileSystem + "/filler-" + std::to_string(n)).c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0)
                return errno == ENOSPC ? std::string() : std::string("failed: ") + std::strerror(errno);
            ::close(fd);
        }
    };
    const std::string intoTheTrashFolder
        = "put back: No such file or directory\nfiles/: 0 entries\nin the Trash folder: checked\nlogged where: 1\n";
    struct Case {
        const char* what;
        std::function<std::string()> prepare; // empty, or what went wrong
        bool renamesReplace; // renameat2 answers RENAME_NOREPLACE with EINVAL
        std::string expected;
    };
    const Case cases[] = {
        {"no free inode", fillInodes, false, intoTheTrashFolder},
        {"another file system at not-put-back",
            [&] {
                fs::create_directory(trash + "/not-put-back");
                return kestrane_test::mountTmpfs(trash + "/not-put-back");
            },
            false, intoTheTrashFolder},
        {"no free inode, where renames cannot refuse to replace", fillInodes, true,
            "put back: No such file or directory\nfiles/: 1 entries\nlogged still in files/: 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string answer = kestrane_test::inPrivateMountNamespace([&] {
            std::string refusal = kestrane_test::mountTmpfs(fileSystem, 0, "nr_inodes=16");
            if (!refusal.empty())
                return refusal;
            fs::create_directories(item);
            kestrane_test::writeFile(item + "/marker", "checked");
            fs::create_directories(trash + "/files");
            fs::create_directory(trash + "/info");
            HeldItem held;
            if (holdItem(item, held))
                return std::string("failed: not held");
            fs::rename(item, trash + "/files/item");
            fs::remove(fileSystem + "/folder");
            if (const std::string failed = c.prepare(); !failed.empty())
                return failed;
            const Fd trashFolder(::open(trash.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            const Fd files(::open((trash + "/files").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            const LogCapture log;
            std::string placedAs;
            Errno putBackAnswer;
            const auto putItBack
                = [&] { putBackAnswer = putBack(files.get(), "item", held, trashFolder.get(), placedAs); };
            if (!c.renamesReplace)
                putItBack();
            else if (const std::string problem
                     = testsupport::runOnFailingDisk(testsupport::EFailingCall::RenameWithFlags, EINVAL, putItBack);
                     !problem.empty())
                return "!" + problem;
            std::ostringstream text;
            text << "put back: " << std::strerror(putBackAnswer.value())
                 << "\nfiles/: " << kestrane_test::entriesOf(trash + "/files").size() << " entries\n";
            for (const std::string& name : kestrane_test::entriesOf(trash)) {
                if (std::regex_match(name, std::regex(R"(item\.put-back\.[0-9A-F]{16})"))) {
                    text << "in the Trash folder: " << kestrane_test::readFile(trash + "/" + name + "/marker") << "\n";
                    for (const std::string& message : log.messages)
                        text << "logged where: " << (message.find("it is now " + trash + "/" + name + ",") != std::string::npos) << "\n";
                }
            }
            if (c.renamesReplace)
                for (const std::string& message : log.messages)
                    text << "logged still in files/: "
                         << (message.find("it is still " + trash + "/files/item") != std::string::npos) << "\n";
            return text.str();
        });
        if (answer.rfind("!", 0) == 0)
            GTEST_SKIP() << answer.substr(1);
        EXPECT_EQ(answer, c.expected);
    }
}
