// The cost of Kestrane's verb calls against the registry file, through the
// exported entry points, in a folder of its own (HOME and the XDG folders
// point there; the user's files are never touched).
//
//   kestrane-registry-bench [--dir FOLDER] [--rounds N] [VERBS ...]
//       For each count (default 100 1000 5000): that many tagged verbs of all
//       files, each with its service menu; then, ROUNDS times (default 15),
//       the removal by id of the verb enumerated last (the whole class is
//       read on the way), which is made again untimed after each round; also
//       a create and an exists test. Prints one table row per count.
//   kestrane-registry-bench [--dir FOLDER] writers PROCESSES VERBS
//       PROCESSES processes at once, each creating VERBS tagged verbs; then
//       checks that every call succeeded and every verb is whole (command,
//       id and menu), and prints the time.
#define KESTRANE_BUILDING 1
#include "kestrane/context_menu.h"
#include "kestrane/kestrane.h"
#include "kestrane/linux/registry_linux.h"
#include "kestrane/testing/menu_files.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace quarvel::shell;
using namespace quarvel::shell::platform;
using Clock = std::chrono::steady_clock;

namespace {

std::string makeFolder(const std::string& base)
{
    std::string path = base + "/kestrane-bench-XXXXXX";
    if (!mkdtemp(path.data())) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    return path;
}

// Points the library at a fresh registry and menu folder below `base`.
std::string useFreshFolders(const std::string& base)
{
    const std::string folder = makeFolder(base);
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    return folder;
}

std::string verbName(const std::string& prefix, int i)
{
    char number[16];
    std::snprintf(number, sizeof number, "%05d", i);
    return prefix + "-" + number;
}

std::string commandOf(const std::string& verb)
{
    return "\"/opt/tools/" + verb + "\" -ifile \"%L\"";
}

std::string idOf(const std::string& verb)
{
    return "{" + verb + "}";
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The process's processor time: on a busy machine the wall time also holds
// the waits for a processor.
double cpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::size_t fileSize(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

bool create(const std::string& verb)
{
    SShellError out {9, 9};
    kestr_createShellContextMenuForUser(&out, "*", verb.c_str(), commandOf(verb).c_str(), idOf(verb).c_str());
    return out.code == 0;
}

void tableRow(const std::string& base, int verbs, int rounds)
{
    const std::string folder = useFreshFolders(base);
    {
        // Set up in one change: one save and one projection for all verbs.
        LinuxRegistry registry;
        registry.transact(true, [&] {
            for (int i = 0; i < verbs; ++i) {
                const std::string verb = verbName("verb", i);
                createContextMenuVerb<char>(registry, "*", verb.c_str(), commandOf(verb).c_str(), idOf(verb).c_str());
            }
            return RegOk;
        });
    }
    const std::string last = verbName("verb", verbs - 1);
    std::vector<double> removals, removalsCpu, creates, exists;
    for (int round = 0; round < rounds; ++round) {
        SShellError out {9, 9};
        const double cpuStart = cpuMs();
        auto start = Clock::now();
        kestr_removeShellContextMenuForUser(&out, "*", "Some other name", idOf(last).c_str());
        removals.push_back(msSince(start));
        removalsCpu.push_back(cpuMs() - cpuStart);
        if (out.code != 0 || kestr_existsShellContextMenuForUser("*", last.c_str())) {
            std::fprintf(stderr, "removal failed: {%u, %u}\n", out.category, out.code);
            std::exit(1);
        }
        start = Clock::now();
        if (!create(last)) {
            std::fprintf(stderr, "create failed\n");
            std::exit(1);
        }
        creates.push_back(msSince(start));
        start = Clock::now();
        kestr_existsShellContextMenuForUser("*", verbName("verb", verbs / 2).c_str());
        exists.push_back(msSince(start));
    }
    const double removal = median(removals);
    std::printf("| %6d | %8zu | %9.2f | %9.2f | %9.2f | %9.2f | %9.2f | %9.2f | %9.2f | %6zu |\n", verbs,
        fileSize(std::string(std::getenv("XDG_CONFIG_HOME")) + "/kestrane/registry.xml") / 1024, removal,
        *std::min_element(removals.begin(), removals.end()), *std::max_element(removals.begin(), removals.end()),
        median(removalsCpu), median(removalsCpu) * 1000.0 / verbs, median(creates), median(exists),
        kestrane_test::generatedMenus().size());
    std::fflush(stdout);
    std::filesystem::remove_all(folder);
}

int writers(const std::string& base, int processes, int verbs)
{
    const std::string folder = useFreshFolders(base);
    const auto start = Clock::now();
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            int failed = 0;
            for (int i = 0; i < verbs; ++i)
                failed += !create(verbName("writer" + std::to_string(p), i));
            _exit(failed > 255 ? 255 : failed);
        }
        children.push_back(pid);
    }
    int failedCalls = 0;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        failedCalls += WIFEXITED(status) ? WEXITSTATUS(status) : verbs;
    }
    const double seconds = msSince(start) / 1000.0;

    int incomplete = 0;
    LinuxRegistry registry;
    for (int p = 0; p < processes; ++p)
        for (int i = 0; i < verbs; ++i) {
            const std::string verb = verbName("writer" + std::to_string(p), i);
            const std::string key = "Software\\Classes\\*\\shell\\" + verb;
            std::uint32_t size = 0;
            RegHandle handle = nullptr;
            bool whole = registry.openKey(registry.currentUser(), key.c_str(), KeyRead, handle) == RegOk;
            if (whole) {
                whole = registry.queryValue(handle, "ApplicationId", nullptr, nullptr, &size) == RegOk
                    && size == idOf(verb).size() + 1;
                registry.closeKey(handle);
            }
            whole = whole
                && registry.openKey(registry.currentUser(), (key + "\\command").c_str(), KeyRead, handle) == RegOk;
            if (whole) {
                whole = registry.queryValue(handle, "", nullptr, nullptr, &size) == RegOk
                    && size == commandOf(verb).size() + 1;
                registry.closeKey(handle);
            }
            incomplete += !whole;
        }
    const int calls = processes * verbs;
    const std::size_t menus = kestrane_test::generatedMenus().size();
    std::filesystem::remove_all(folder);
    std::printf("%d processes x %d verbs: %d calls in %.1f s (%.1f ms a call), %d failed, %d verbs not whole, "
                "%zu menus of %d\n",
        processes, verbs, calls, seconds, seconds * 1000.0 / calls, failedCalls, incomplete, menus, calls);
    return failedCalls || incomplete || menus != static_cast<std::size_t>(calls) ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string base = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    int rounds = 15;
    std::vector<std::string> args(argv + 1, argv + argc);
    while (args.size() >= 2 && (args[0] == "--dir" || args[0] == "--rounds")) {
        if (args[0] == "--dir")
            base = args[1];
        else
            rounds = std::max(1, std::atoi(args[1].c_str()));
        args.erase(args.begin(), args.begin() + 2);
    }
    if (!args.empty() && args[0] == "writers") {
        if (args.size() != 3) {
            std::fprintf(stderr, "usage: %s [--dir FOLDER] writers PROCESSES VERBS\n", argv[0]);
            return 2;
        }
        return writers(base, std::atoi(args[1].c_str()), std::atoi(args[2].c_str()));
    }
    std::vector<int> counts;
    for (const auto& arg : args)
        counts.push_back(std::atoi(arg.c_str()));
    if (counts.empty())
        counts = {100, 1000, 5000};
    std::printf("registry in %s, %d rounds; times in ms: the removal's median, min and max wall time and its\n"
                "median processor time (also per verb, in us); the median wall time of a create and an exists test\n",
        base.c_str(), rounds);
    std::printf("|  verbs | file KiB |    remove |       min |       max |       cpu | us a verb |    create |    exists |  menus |\n");
    std::printf("|-------:|---------:|----------:|----------:|----------:|----------:|----------:|----------:|----------:|-------:|\n");
    for (int verbs : counts)
        if (verbs > 0)
            tableRow(base, verbs, rounds);
    return 0;
}
