// A rename that never replaces: the same answers where the rename itself
// refuses to replace and where the system or file system cannot (its
// renameat2 answers EINVAL, ENOSYS or EOPNOTSUPP, made so by the kernel's
// system-call filter on a thread of the test's, or, on a FUSE view made with
// bindfs, by the file system itself).
#include "platform/rename.h"
#include "support/call_hook.h"
#include "support/failing_disk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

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

// Every case of the table below `base`, each rename run by `run`, which gives
// why it could not run it, if it could not.
std::string renameEveryCase(const fs::path& base, const std::function<std::string(const std::function<void()>&)>& run)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(base / "a");
        fs::remove_all(base / "b");
        fs::create_directories(base / "a");
        fs::create_directories(base / "b");
        c.make(base);
        int answer = -1;
        if (const std::string problem = run([&] {
                answer = quarvel::platform::renameNoReplace(AT_FDCWD, base / "a/item", AT_FDCWD, base / c.to);
            });
            !problem.empty())
            return problem;
        EXPECT_EQ(answer, c.answer) << std::strerror(answer);
        EXPECT_EQ(contentOf(base / "a/item"), c.atFrom);
        EXPECT_EQ(contentOf(base / c.to), c.atTo);
    }
    return {};
}

std::string runHere(const std::function<void()>& work)
{
    work();
    return {};
}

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
        SCOPED_TRACE(system);
        const std::string problem = renameEveryCase(base, [error = error](const std::function<void()>& work) {
            return error == 0 ? runHere(work)
                              : testsupport::runOnFailingDisk(testsupport::EFailingCall::RenameWithFlags, error, work);
        });
        if (!problem.empty()) {
            fs::remove_all(base);
            GTEST_SKIP() << problem;
        }
    }
    fs::remove_all(base);
}

// Where the file system cannot refuse to replace in the rename itself (it
// answers EINVAL), no other item ever loses its name: a program that saves a
// newer file at the old name (a fresh file renamed over it) just before that
// name is taken away keeps its file there; the item renamed is the one that
// took the new name.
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
    EXPECT_EQ(contentOf(base / "a/item"), "newer");
    EXPECT_EQ(contentOf(base / "b/item"), "old");
    EXPECT_EQ(contentOf(base / "a/item.new"), "(nothing)");
    fs::remove_all(base);
}

namespace {

// A FUSE view of a folder (bindfs): a file system whose renames cannot refuse
// to replace, so that renameat2 answers RENAME_NOREPLACE with EINVAL itself.
// Its process runs in the foreground and is told to end (which unmounts the
// view) when the object goes, or when the test's process ends before that.
// Where no view can be made, problem() says why.
class FuseView {
public:
    FuseView(const fs::path& folder, const fs::path& view)
        : view_(view)
    {
        fs::create_directories(view);
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            problem_ = std::string("no FUSE device to open here: ") + std::strerror(errno);
            return;
        }
        const std::string args[] = {"bindfs", "-f", folder.string(), view.string()};
        char* argv[] = {const_cast<char*>(args[0].c_str()), const_cast<char*>(args[1].c_str()),
            const_cast<char*>(args[2].c_str()), const_cast<char*>(args[3].c_str()), nullptr};
        process_ = ::fork();
        if (process_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::execvp(argv[0], argv);
            ::_exit(notFound);
        }
        // The view is there once the path shows a FUSE file system; a
        // process that ends first could not make it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!isFuse()) {
            int status = 0;
            if (process_ < 0 || ::waitpid(process_, &status, WNOHANG) == process_) {
                process_ = -1;
                problem_ = WIFEXITED(status) && WEXITSTATUS(status) == notFound
                    ? "bindfs is not installed (scripts/install-deps.sh --test)"
                    : "bindfs could not mount a FUSE view here";
                return;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                problem_ = "bindfs mounted no FUSE view within 10 s";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~FuseView()
    {
        if (process_ > 0) {
            ::kill(process_, SIGTERM);
            ::waitpid(process_, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove(view_, ignored);
    }
    FuseView(const FuseView&) = delete;
    FuseView& operator=(const FuseView&) = delete;

    const std::string& problem() const { return problem_; }

private:
    static constexpr long fuseMagic = 0x65735546;
    static constexpr int notFound = 127;

    bool isFuse() const
    {
        struct statfs fileSystem {};
        return ::statfs(view_.c_str(), &fileSystem) == 0 && fileSystem.f_type == fuseMagic;
    }

    fs::path view_;
    pid_t process_ = -1;
    std::string problem_;
};

void writeText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::app) << text;
}

// The texts of every file below `folder`, one line each.
std::string textsBelow(const fs::path& folder)
{
    std::string texts;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && !entry.is_symlink())
            texts += contentOf(entry.path()) + "\n";
    return texts;
}

// What a writer does once, at one step of a rename of a/item to b/item
// below `dir`, between two of the rename's system calls.
struct Writer {
    const char* what;
    // True when it gave the new name to another item (or put its own in
    // the empty folder there).
    std::function<bool(const fs::path& dir, bool folder)> act;
    const char* wrote; // the text it keeps, whatever the rename does
    // The name its act replaces, where an item of its own is renamed over
    // it: what the item held there is then the writer's to lose.
    const char* replaces;
};

// A file or folder of the writer's own at `path`, holding `text`.
void makeOwn(const fs::path& path, bool folder, const std::string& text)
{
    if (folder) {
        fs::create_directory(path);
        writeText(path / "saved", text);
    } else {
        writeText(path, text);
    }
}

bool renamed(const fs::path& from, const fs::path& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

const Writer writers[] = {
    {"a writer that writes into the new name",
        [](const fs::path& dir, bool folder) {
            if (fs::is_directory(dir / "b/item") || (folder && fs::create_directory(dir / "b/item")))
                writeText(dir / "b/item/saved", "written");
            else
                writeText(dir / "b/item", "written");
            return true;
        },
        "written", nullptr},
    {"a writer that renames its own over the new name",
        [](const fs::path& dir, bool folder) {
            makeOwn(dir / "b/theirs", folder, "theirs");
            return renamed(dir / "b/theirs", dir / "b/item");
        },
        "theirs", "b/item"},
    {"a writer that saves a newer file at the old name",
        [](const fs::path& dir, bool) {
            writeText(dir / "a/new", "newer");
            renamed(dir / "a/new", dir / "a/item");
            return false;
        },
        "newer", "a/item"},
    {"a racer that puts a hard link of the item at the new name",
        [](const fs::path& dir, bool) {
            return ::link((dir / "a/item").c_str(), (dir / "b/link").c_str()) == 0
                && renamed(dir / "b/link", dir / "b/item");
        },
        "", nullptr},
    {"a racer that swaps a folder of its own in at the new name",
        [](const fs::path& dir, bool) {
            renamed(dir / "b/item", dir / "b/away");
            makeOwn(dir / "b/theirs", true, "swapped in");
            return renamed(dir / "b/theirs", dir / "b/item");
        },
        "swapped in", nullptr},
};

// The names a run may leave: the item's two and those the writer uses.
const std::set<std::string> namesLeft = {"a/item", "a/new", "b/item", "b/theirs", "b/link", "b/away"};

// How a writer's act met the rename.
struct Met {
    bool beforeTheMove; // before the call that moves the item, or after it
    bool tookTheName; // it gave the new name to another item
    // Right after the empty folder was made at the new name, before the
    // rename holds it: one moved away then stays where it was moved.
    bool beforeTheHold;
};

// What is wrong after a rename of a/item to b/item below `dir` answered
// `answer`; empty when nothing is.
std::string wrongAfter(const fs::path& dir, const Writer& writer, const Met& met, int answer)
{
    const bool beforeTheMove = met.beforeTheMove;
    std::string wrong;
    const auto say = [&](const std::string& what) { wrong += what + "; "; };
    const std::string texts = textsBelow(dir);
    if (texts.find(writer.wrote) == std::string::npos)
        say(std::string("what the writer wrote is lost: ") + writer.wrote);
    // The item's own text goes only with a name its act replaced: the old
    // name before the move, the new one after it.
    const bool replacedByTheWriter = writer.replaces
        && std::string(writer.replaces) == (beforeTheMove ? "a/item" : "b/item") && answer == 0;
    if (!replacedByTheWriter && texts.find("item") == std::string::npos)
        say("the item is lost");
    // After the move, a rename may still find that the new name went to
    // another item, and put the item back (EEXIST).
    const int expected = beforeTheMove && met.tookTheName ? EEXIST : 0;
    if (answer != expected && (beforeTheMove || answer != EEXIST))
        say(std::string("the answer is ") + std::strerror(answer) + ", not " + std::strerror(expected));
    struct stat from {}, to {};
    if (answer == 0 && ::lstat((dir / "a/item").c_str(), &from) == 0 && ::lstat((dir / "b/item").c_str(), &to) == 0
        && from.st_dev == to.st_dev && from.st_ino == to.st_ino)
        say("success, with the item still at the old name");
    const fs::path old = dir / "a/item";
    const std::string atOld = fs::is_directory(old) ? textsBelow(old) : contentOf(old);
    if (answer == EEXIST && atOld.find("item") == std::string::npos)
        say("the item left the old name of a move that did not happen");
    // Every item the writer or the item's owner made holds something: an
    // empty one is the rename's, wherever a writer moved it.
    for (const char* folder : {"a", "b"}) {
        for (const auto& entry : fs::directory_iterator(dir / folder)) {
            const std::string name = std::string(folder) + "/" + entry.path().filename().string();
            if (!namesLeft.count(name))
                say("left behind: " + name);
            else if (entry.is_directory() ? fs::is_empty(entry.path()) : contentOf(entry.path()).empty())
                if (!met.beforeTheHold || name != "b/away")
                    say("an empty item is left at " + name);
        }
    }
    return wrong;
}

// A rename of a/item to b/item below `dir`, with a writer acting once just
// before one of the rename's system calls, for every call in turn, every
// writer, and an item that is a file and one that is a folder. Where
// `fileSystemRefuses` is false, renameat2 is made to answer RENAME_NOREPLACE
// with EINVAL. Empty when it ran, else why the calls cannot be held here.
std::string writeAtEveryStep(const fs::path& dir, bool fileSystemRefuses)
{
    const std::string from = dir / "a/item", to = dir / "b/item";
    for (const Writer& writer : writers) {
        for (const bool folder : {false, true}) {
            for (int step = 0;; ++step) {
                SCOPED_TRACE(std::string(writer.what) + (folder ? ", the item a folder" : ", the item a file")
                    + ", before call " + std::to_string(step));
                fs::remove_all(dir / "a");
                fs::remove_all(dir / "b");
                fs::create_directory(dir / "a");
                fs::create_directory(dir / "b");
                makeOwn(from, folder, "item");
                int calls = 0, answer = -1;
                bool moved = false, made = false, acted = false;
                Met met {};
                const std::string problem = testsupport::runWithCallHook(
                    {__NR_renameat2, __NR_renameat, __NR_linkat, __NR_unlinkat, __NR_mkdirat, __NR_openat,
                        __NR_newfstatat},
                    [&](const seccomp_data& call) {
                        const auto path = [&](int arg) { return reinterpret_cast<const char*>(call.args[arg]); };
                        if (call.nr == __NR_renameat2 && (call.args[4] & RENAME_NOREPLACE))
                            return fileSystemRefuses ? 0 : EINVAL;
                        if (calls++ == step) {
                            met = {!moved, writer.act(dir, folder), made};
                            acted = true;
                        }
                        // The call that takes the new name for the item,
                        // and the one that makes an empty folder there.
                        if ((call.nr == __NR_linkat || call.nr == __NR_renameat) && from == path(1) && to == path(3))
                            moved = true;
                        made = call.nr == __NR_mkdirat && to == path(1);
                        return 0;
                    },
                    [&] { answer = quarvel::platform::renameNoReplace(AT_FDCWD, from, AT_FDCWD, to); });
                if (!problem.empty())
                    return problem;
                if (!acted)
                    break;
                EXPECT_EQ(wrongAfter(dir, writer, met, answer), "");
            }
        }
    }
    return {};
}

// A system call of the rename's as the hook sees it: its number and the
// names it is given (the first and, for a link or a rename, the second).
struct Call {
    long nr;
    std::string first, second;
};

Call callOf(const seccomp_data& data)
{
    const auto text = [](std::uint64_t address) { return std::string(reinterpret_cast<const char*>(address)); };
    Call call{static_cast<long>(data.nr), {}, {}};
    if (data.nr == __NR_linkat || data.nr == __NR_renameat || data.nr == __NR_renameat2) {
        call.first = text(data.args[1]);
        call.second = text(data.args[3]);
    } else if (data.nr == __NR_newfstatat || data.nr == __NR_unlinkat) {
        call.first = text(data.args[1]);
    }
    return call;
}

// The names of a rename of a/item to b/item below `dir`.
struct Names {
    fs::path dir;
    std::string from, to;
    // Whether `name` is a hidden name the rename uses in the folder `folder`
    // ("a" or "b").
    bool hidden(const std::string& name, const char* folder) const
    {
        return name.rfind((dir / folder / ".renaming-").string(), 0) == 0;
    }
};

// A writer's save of `text` at `path`: a fresh file renamed over it.
void save(const fs::path& path, const std::string& text)
{
    const fs::path fresh = path.parent_path() / "fresh";
    writeText(fresh, text);
    fs::rename(fresh, path);
}

// What a name shows: a file's text, a folder's texts, or "(nothing)".
std::string shown(const fs::path& path)
{
    if (fs::is_directory(fs::symlink_status(path)))
        return "folder{" + textsBelow(path) + "}";
    return contentOf(path);
}

// What the hidden names of both folders hold, one a line.
std::string hiddenTexts(const fs::path& dir)
{
    std::string texts;
    for (const char* folder : {"a", "b"})
        for (const auto& entry : fs::directory_iterator(dir / folder))
            if (entry.path().filename().string().rfind(".renaming-", 0) == 0)
                texts += shown(entry.path()) + "\n";
    return texts;
}

// A rename whose steps on the road of steps that never replace fail, or meet
// a writer: `before` sees each call before it runs (with a count of its own
// to keep), may act as the writer, and gives the errno value the call answers
// instead of running (0: it runs). What every name shows afterwards.
struct FailingStep {
    const char* what;
    bool folder;
    std::function<int(const Call& call, const Names& names, int& count)> before;
    int answer;
    const char* atFrom;
    const char* atTo;
    const char* hidden; // what hidden names hold afterwards, one a line
};

// The first call `nr` on a hidden name beside the old name answers `error`.
std::function<int(const Call&, const Names&, int&)> failOnceBeside(long nr, int error)
{
    return [nr, error](const Call& call, const Names& names, int& count) {
        return call.nr == nr && names.hidden(call.first, "a") && !count++ ? error : 0;
    };
}

const FailingStep failingSteps[] = {
    {"a writer saves at the new name after the link, and the old name cannot go (EACCES)", false,
        [](const Call& call, const Names& names, int& count) {
            if (count == 1) {
                save(names.to, "theirs");
                count = 2;
            }
            if (call.nr == __NR_linkat && call.first == names.from && call.second == names.to)
                count = 1;
            return call.nr == __NR_renameat && call.first == names.from ? EACCES : 0;
        },
        EACCES, "item", "theirs", ""},
    {"the look at the hidden name fails (ESTALE) after a writer saved at the old name", false,
        [](const Call& call, const Names& names, int& count) {
            if (call.nr == __NR_renameat && call.first == names.from)
                save(names.from, "newer");
            return call.nr == __NR_newfstatat && names.hidden(call.first, "a") && !count++ ? ESTALE : 0;
        },
        ESTALE, "newer", "item", ""},
    {"the look at the hidden name fails (EIO)", false, failOnceBeside(__NR_newfstatat, EIO), EIO, "item",
        "(nothing)", ""},
    {"the look at the new name fails (ESTALE)", false,
        [](const Call& call, const Names& names, int& count) {
            if (call.nr == __NR_linkat && call.second == names.to)
                count = 1;
            else if (count == 1 && call.nr == __NR_newfstatat && call.first == names.to) {
                count = 2;
                return ESTALE;
            }
            return 0;
        },
        ESTALE, "item", "(nothing)", ""},
    {"the removal of the hidden name fails (EIO), and a writer saves at the old name meanwhile", false,
        [](const Call& call, const Names& names, int& count) {
            if (call.nr == __NR_unlinkat && names.hidden(call.first, "a") && !count++) {
                save(names.from, "newer");
                return EIO;
            }
            return 0;
        },
        EIO, "newer", "item", "item\n"},
    {"the removal of the hidden name fails (EIO) once", false, failOnceBeside(__NR_unlinkat, EIO), EIO, "item",
        "(nothing)", ""},
    {"the hidden name can neither be removed nor linked back (EIO)", false,
        [](const Call& call, const Names& names, int&) {
            const bool removal = call.nr == __NR_unlinkat && names.hidden(call.first, "a");
            const bool linkBack = call.nr == __NR_linkat && names.hidden(call.first, "a");
            return removal || linkBack ? EIO : 0;
        },
        EIO, "(nothing)", "item", "item\n"},
    {"a writer saves at the old name before the link and again after it", false,
        [](const Call& call, const Names& names, int&) {
            if (call.nr == __NR_linkat && call.first == names.from && call.second == names.to)
                save(names.from, "first");
            if (call.nr == __NR_renameat && call.first == names.from)
                save(names.from, "second");
            return 0;
        },
        0, "second", "first", ""},
    {"a folder whose rename fails (ENOSPC) and whose empty folder cannot be removed (EIO)", true,
        [](const Call& call, const Names& names, int&) {
            if (call.nr == __NR_renameat && call.first == names.from)
                return ENOSPC;
            return call.nr == __NR_unlinkat && call.first == names.to ? EIO : 0;
        },
        ENOSPC, "folder{item\n}", "folder{}", ""},
};

// Every row of failingSteps below `base`, with renameat2 made to answer
// RENAME_NOREPLACE with EINVAL (where the file system does not already).
// Empty when it ran, else why the calls cannot be held here.
std::string failEveryStep(const fs::path& base)
{
    const Names names{base, base / "a/item", base / "b/item"};
    for (const FailingStep& step : failingSteps) {
        SCOPED_TRACE(step.what);
        for (const char* folder : {"a", "b"}) {
            fs::remove_all(base / folder);
            fs::create_directories(base / folder);
        }
        makeOwn(names.from, step.folder, "item");
        int count = 0, answer = -1;
        const std::string problem = testsupport::runWithCallHook(
            {__NR_renameat2, __NR_renameat, __NR_linkat, __NR_unlinkat, __NR_newfstatat},
            [&](const seccomp_data& data) {
                if (data.nr == __NR_renameat2 && (data.args[4] & RENAME_NOREPLACE))
                    return EINVAL;
                return step.before(callOf(data), names, count);
            },
            [&] { answer = quarvel::platform::renameNoReplace(AT_FDCWD, names.from, AT_FDCWD, names.to); });
        if (!problem.empty())
            return problem;
        EXPECT_EQ(answer, step.answer) << std::strerror(answer);
        EXPECT_EQ(shown(names.from), step.atFrom);
        EXPECT_EQ(shown(names.to), step.atTo);
        EXPECT_EQ(hiddenTexts(base), step.hidden);
        EXPECT_FALSE(fs::exists(base / "a/fresh") || fs::exists(base / "b/fresh"));
    }
    return {};
}

} // namespace

// Where the file system cannot refuse to replace in the rename itself, no
// writer at either name loses what it writes, whatever step of the rename it
// meets. An item is moved only where nothing has the new name (the item
// itself under another name included); a name another item holds answers
// EEXIST, and nothing the rename made is left. On the test's own file system,
// its renameat2 made to answer EINVAL.
TEST(RenameNoReplace, AWriterAtEitherNameKeepsWhatItWritesAtEveryStep)
{
    const fs::path base = fs::temp_directory_path() / ("brevinor-rename-steps-" + std::to_string(::getpid()));
    fs::create_directories(base);
    const std::string problem = writeAtEveryStep(base, false);
    fs::remove_all(base);
    if (!problem.empty())
        GTEST_SKIP() << problem;
}

// The same on a FUSE view of the test's folder, whose file system answers
// RENAME_NOREPLACE with EINVAL itself: the cases of the table, which need no
// held calls, then the writer at every step, and then the failing steps.
TEST(RenameNoReplace, AWriterAtEitherNameKeepsWhatItWritesAtEveryStepOnAFuseView)
{
    const fs::path base = fs::temp_directory_path() / ("brevinor-rename-fuse-" + std::to_string(::getpid()));
    fs::create_directories(base / "folder");
    std::string problem;
    {
        const FuseView view(base / "folder", base / "view");
        problem = view.problem();
        if (problem.empty()) {
            renameEveryCase(base / "view", runHere);
            problem = writeAtEveryStep(base / "view", true);
        }
        if (problem.empty())
            problem = failEveryStep(base / "view");
    }
    fs::remove_all(base);
    if (!problem.empty())
        GTEST_SKIP() << problem;
}

// Where the file system makes no hard links (or will not link this file) as
// well as no rename that refuses to replace, a file cannot move without the
// risk of replacing what a writer saves at the new name: it stays, and the
// answer is the link's. A folder still moves.
TEST(RenameNoReplace, WithoutHardLinksAFileStaysWhereItIs)
{
    const fs::path base = fs::temp_directory_path() / ("brevinor-rename-nolink-" + std::to_string(::getpid()));
    for (const int error : {EPERM, EOPNOTSUPP, EMLINK}) {
        for (const bool folder : {false, true}) {
            SCOPED_TRACE(std::string(std::strerror(error)) + (folder ? ", a folder" : ", a file"));
            fs::remove_all(base);
            fs::create_directories(base / "a");
            fs::create_directories(base / "b");
            makeOwn(base / "a/item", folder, "item");
            int answer = -1;
            const std::string problem = testsupport::runWithCallHook(
                {__NR_renameat2, __NR_linkat},
                [&](const seccomp_data& call) {
                    if (call.nr == __NR_linkat)
                        return error;
                    return call.args[4] & RENAME_NOREPLACE ? EINVAL : 0;
                },
                [&] {
                    answer = quarvel::platform::renameNoReplace(AT_FDCWD, base / "a/item", AT_FDCWD, base / "b/item");
                });
            if (!problem.empty()) {
                fs::remove_all(base);
                GTEST_SKIP() << problem;
            }
            EXPECT_EQ(answer, folder ? 0 : error) << std::strerror(answer);
            EXPECT_EQ(textsBelow(base / (folder ? "b" : "a")), "item\n");
            EXPECT_TRUE(fs::is_empty(base / (folder ? "a" : "b")));
        }
    }
    fs::remove_all(base);
}

namespace {

// A fresh `base` with the folders a/ and b/, and a/item, a file or a folder.
void freshItem(const fs::path& base, bool folder)
{
    fs::remove_all(base);
    fs::create_directories(base / "a");
    fs::create_directories(base / "b");
    makeOwn(base / "a/item", folder, "item");
}

} // namespace

// Where the file system cannot refuse to replace, the empty folder that takes
// the new name for a folder is the rename's own: a writer that moves it away
// once the rename holds it, just before the folder is renamed to the freed
// name, finds it gone again, as after a rename that fails.
TEST(RenameNoReplace, AnEmptyFolderMovedAwayOnceHeldGoesAgain)
{
    const fs::path base = fs::temp_directory_path() / ("brevinor-rename-away-" + std::to_string(::getpid()));
    freshItem(base, true);
    const std::string from = base / "a/item", to = base / "b/item";
    int answer = -1;
    bool moved = false;
    const std::string problem = testsupport::runWithCallHook(
        {__NR_renameat2, __NR_renameat},
        [&](const seccomp_data& call) {
            if (call.nr == __NR_renameat2 && (call.args[4] & RENAME_NOREPLACE))
                return EINVAL;
            if (call.nr == __NR_renameat && from == reinterpret_cast<const char*>(call.args[1]) && !moved)
                moved = renamed(base / "b/item", base / "b/away");
            return 0;
        },
        [&] { answer = quarvel::platform::renameNoReplace(AT_FDCWD, from, AT_FDCWD, to); });
    if (!problem.empty()) {
        fs::remove_all(base);
        GTEST_SKIP() << problem;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(answer, 0) << std::strerror(answer);
    EXPECT_EQ(textsBelow(base / "b/item"), "item\n");
    EXPECT_FALSE(fs::exists(base / "b/away")) << "the rename's empty folder is left where the writer moved it";
    fs::remove_all(base);
}

// ESTALE is an answer of the system's (a network file system's stale
// handle, once), not a sign that the old name holds another item: where
// taking the old name away fails so, the item is not answered moved; it keeps
// its old name, and the new one goes again.
TEST(RenameNoReplace, AStaleHandleAtTheOldNameIsNoSuccess)
{
    const fs::path base = fs::temp_directory_path() / ("brevinor-rename-stale-" + std::to_string(::getpid()));
    for (const long failing : {__NR_renameat, __NR_unlinkat}) {
        SCOPED_TRACE(failing == __NR_renameat ? "the old name's rename answers ESTALE" : "its removal answers ESTALE");
        freshItem(base, false);
        const std::string from = base / "a/item", to = base / "b/item";
        int answer = -1;
        bool stale = false;
        const std::string problem = testsupport::runWithCallHook(
            {__NR_renameat2, failing},
            [&](const seccomp_data& call) {
                if (call.nr == __NR_renameat2)
                    return call.args[4] & RENAME_NOREPLACE ? EINVAL : 0;
                const std::string name = reinterpret_cast<const char*>(call.args[1]);
                const bool takesTheOldName = failing == __NR_renameat ? name == from
                                                                      : name.find("/.renaming-") != std::string::npos;
                return takesTheOldName && !std::exchange(stale, true) ? ESTALE : 0;
            },
            [&] { answer = quarvel::platform::renameNoReplace(AT_FDCWD, from, AT_FDCWD, to); });
        if (!problem.empty()) {
            fs::remove_all(base);
            GTEST_SKIP() << problem;
        }
        EXPECT_EQ(answer, ESTALE) << std::strerror(answer);
        EXPECT_EQ(textsBelow(base), "item\n") << "the item under one name";
        EXPECT_EQ(contentOf(base / "a/item"), "item");
    }
    fs::remove_all(base);
}

// Where the file system cannot refuse to replace (renameat2 answers EINVAL)
// and a step of the road that never replaces fails, or meets a writer, every
// item keeps a name that shows it: a second link is left rather than one
// removed, a name goes only while another name shows what it names, and the
// answer is the error of the step, 0 only with the item at the new name and
// gone from the old.
TEST(RenameNoReplace, AFailingStepLeavesEveryItemAtANameThatShowsIt)
{
    const fs::path base = fs::temp_directory_path() / ("brevinor-rename-failing-" + std::to_string(::getpid()));
    const std::string problem = failEveryStep(base);
    fs::remove_all(base);
    if (!problem.empty())
        GTEST_SKIP() << problem;
}

