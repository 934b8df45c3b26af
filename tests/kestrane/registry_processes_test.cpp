// Several programs writing verbs into the one registry file at the same time:
// every call succeeds (waiters queue for the lock, none gives up), and every
// verb arrives whole, with its command, its id and its menu; removals by id
// at the same time take each away whole.
#include "desktop_session.h"
#include "menu_files.h"
#include "verb_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

pid_t startWriter(const std::string& fileClass, const std::string& prefix, int count, bool removing = false)
{
    const std::string library = KESTRANE_LIBRARY_PATH;
    const std::string number = std::to_string(count);
    const char* argv[] = {KESTRANE_VERB_WRITER, library.c_str(), fileClass.c_str(), prefix.c_str(), number.c_str(),
        removing ? "remove" : nullptr, nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, KESTRANE_VERB_WRITER, nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return -1;
    return pid;
}

// The writer's exit status, or -1 when it had to be ended after `limit`.
int waitForWriter(pid_t pid, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every writer started at once; each must end with success.
void runWriters(const std::vector<std::string>& prefixes, int perWriter, bool removing)
{
    std::vector<pid_t> writers;
    for (const auto& prefix : prefixes) {
        writers.push_back(startWriter("*", prefix, perWriter, removing));
        ASSERT_GT(writers.back(), 0);
    }
    for (std::size_t i = 0; i < writers.size(); ++i)
        EXPECT_EQ(waitForWriter(writers[i], std::chrono::seconds(120)), 0) << prefixes[i];
}

} // namespace

TEST(RegistryProcesses, WritersAtOnceLoseNothingAndLeaveNothingHalfMade)
{
    constexpr int perWriter = 50;
    const std::vector<std::string> prefixes = {"first", "second", "third", "fourth"};
    const std::size_t menusBefore = kestrane_test::generatedMenus().size();
    runWriters(prefixes, perWriter, false);

    const auto verbs = kestrane_test::subkeysOf("Software\\Classes\\*\\shell");
    for (const auto& prefix : prefixes)
        for (int i = 0; i < perWriter; ++i) {
            const std::string verb = prefix + "-" + std::to_string(i);
            const std::string key = "Software\\Classes\\*\\shell\\" + verb;
            EXPECT_NE(std::find(verbs.begin(), verbs.end(), verb), verbs.end()) << verb;
            EXPECT_EQ(kestrane_test::readValue(key, "ApplicationId", false).text, "{" + verb + "}");
            EXPECT_EQ(kestrane_test::readValue(key + "\\command", "", false).text,
                "\"/usr/bin/" + verb + "\" -ifile \"%L\"");
        }
    EXPECT_EQ(kestrane_test::generatedMenus().size(), menusBefore + prefixes.size() * perWriter);

    runWriters(prefixes, perWriter, true);
    const auto left = kestrane_test::subkeysOf("Software\\Classes\\*\\shell");
    for (const auto& prefix : prefixes)
        for (const auto& verb : left)
            EXPECT_NE(verb.rfind(prefix + "-", 0), 0u) << verb << " stayed";
    EXPECT_EQ(kestrane_test::generatedMenus().size(), menusBefore);
}
