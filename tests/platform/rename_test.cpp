// A rename that never replaces: the same answers where the rename itself
// refuses to replace and where the system or file system cannot (its
// renameat2 answers EINVAL, ENOSYS or EOPNOTSUPP, made so by the kernel's
// system-call filter on a thread of the test's).
#include "platform/rename.h"
#include "support/call_hook.h"
#include "support/failing_disk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string contentOf(const fs::path& path)
{
    if (fs::is_symlink(path))
        return "link to " + fs::read_symlink(path).string();
    if (fs::is_directory(path))
        return fs::exists(path / "inner") ? "folder with inner" : "empty folder";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return in ? text.str() : "(nothing)";
}

struct Case {
    const char* what;
    std::function<void(const fs::path& dir)> make; // makes "a/item", and "b/item" where it is taken
    const char* to; // below the test folder
    int answer;
    const char* atFrom; // what a/item holds afterwards
    const char* atTo;
};

const Case cases[] = {
    {"a file to a free name", [](const fs::path& dir) { std::ofstream(dir / "a/item") << "file"; }, "b/item", 0,
        "(nothing)", "file"},
    {"a file to a name a file has",
        [](const fs::path& dir) {
            std::ofstream(dir / "a/item") << "file";
            std::ofstream(dir / "b/item") << "other";
        },
        "b/item", EEXIST, "file", "other"},
    {"a file to a name a folder has",
        [](const fs::path& dir) {
            std::ofstream(dir / "a/item") << "file";
            fs::create_directories(dir / "b/item/inner");
        },
        "b/item", EEXIST, "file", "folder with inner"},
    {"a folder to a free name", [](const fs::path& dir) { fs::create_directories(dir / "a/item/inner"); },
        "b/item", 0, "(nothing)", "folder with inner"},
    {"a folder to a name an empty folder has",
        [](const fs::path& dir) {
            fs::create_directories(dir / "a/item/inner");
            fs::create_directories(dir / "b/item");
        },
        "b/item", EEXIST, "folder with inner", "empty folder"},
    {"a link, itself, to a free name", [](const fs::path& dir) { fs::create_symlink("/nowhere", dir / "a/item"); },
        "b/item", 0, "(nothing)", "link to /nowhere"},
    {"a folder into itself", [](const fs::path& dir) { fs::create_directories(dir / "a/item/inner"); },
        "a/item/inner/moved", EINVAL, "folder with inner", "(nothing)"},
    {"nothing there", [](const fs::path&) {}, "b/item", ENOENT, "(nothing)", "(nothing)"},
};

} // namespace

TEST(RenameNoReplace, NeverReplacesWhereverTheRenameCannotRefuseItself)
{
    const fs::path base = fs::temp_directory_path() / ("brevinor-rename-" + std::to_string(::getpid()));
    const std::pair<const char*, int> systems[] = {
        {"renameat2 refusing to replace", 0},
        {"renameat2 answering EINVAL", EINVAL},
        {"renameat2 answering ENOSYS", ENOSYS},
        {"renameat2 answering EOPNOTSUPP", EOPNOTSUPP},
    };
    for (const auto& [system, error] : systems) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(system) + ": " + c.what);
            fs::remove_all(base);
            fs::create_directories(base / "a");
            fs::create_directories(base / "b");
            c.make(base);
            int answer = -1;
            const auto rename = [&] {
                answer = quarvel::platform::renameNoReplace(AT_FDCWD, base / "a/item", AT_FDCWD, base / c.to);
            };
            if (error == 0) {
                rename();
            } else if (const std::string problem
                       = testsupport::runOnFailingDisk(testsupport::EFailingCall::RenameWithFlags, error, rename);
                       !problem.empty()) {
                fs::remove_all(base);
                GTEST_SKIP() << problem;
            }
            EXPECT_EQ(answer, c.answer) << std::strerror(answer);
            EXPECT_EQ(contentOf(base / "a/item"), c.atFrom);
            EXPECT_EQ(contentOf(base / c.to), c.atTo);
        }
    }
    fs::remove_all(base);
}

// Where the file system cannot refuse to replace in the rename itself (it
// answers EINVAL), no other item ever loses its name: a program that saves a
// newer file at the old name (a fresh file renamed over it) just before that
// name is taken away keeps its file, which is then what is renamed.
TEST(RenameNoReplace, AFileSavedAtTheOldNameMeanwhileKeepsIt)
{
    const fs::path base = fs::temp_directory_path() / ("brevinor-rename-saved-" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "a");
    fs::create_directories(base / "b");
    std::ofstream(base / "a/item") << "old";
    const std::string from = base / "a/item";
    int saves = 0;
    int answer = -1;
    const std::string problem = testsupport::runWithCallHook(
        {__NR_renameat2, __NR_renameat, __NR_linkat, __NR_unlinkat},
        [&](const seccomp_data& call) {
            if (call.nr == __NR_renameat2 && (call.args[4] & RENAME_NOREPLACE))
                return EINVAL;
            // The call that takes the old name away: a rename from it, or
            // its removal.
            const bool takesTheName = call.nr != __NR_linkat
                && std::strcmp(reinterpret_cast<const char*>(call.args[1]), from.c_str()) == 0;
            if (takesTheName && saves++ == 0) {
                std::ofstream(base / "a/item.new") << "newer";
                fs::rename(base / "a/item.new", from);
            }
            return 0;
        },
        [&] { answer = quarvel::platform::renameNoReplace(AT_FDCWD, from, AT_FDCWD, base / "b/item"); });
    if (!problem.empty()) {
        fs::remove_all(base);
        GTEST_SKIP() << problem;
    }
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(answer, 0) << std::strerror(answer);
    EXPECT_EQ(contentOf(base / "a/item"), "(nothing)");
    EXPECT_EQ(contentOf(base / "b/item"), "newer");
    EXPECT_EQ(contentOf(base / "a/item.new"), "(nothing)");
    fs::remove_all(base);
}
