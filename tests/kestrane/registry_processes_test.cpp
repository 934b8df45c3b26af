// Two programs writing verbs into the one registry file at the same time:
// every verb of both arrives, and so does every generated menu.
#include "desktop_session.h"
#include "verb_forms.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

pid_t startWriter(const std::string& fileClass, const std::string& prefix, int count)
{
    const std::string library = KESTRANE_LIBRARY_PATH;
    const std::string number = std::to_string(count);
    const char* argv[] = {KESTRANE_VERB_WRITER, library.c_str(), fileClass.c_str(), prefix.c_str(), number.c_str(),
        nullptr};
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

std::size_t generatedMenus()
{
    std::size_t count = 0;
    const std::string folder = std::string(std::getenv("XDG_DATA_HOME")) + "/kio/servicemenus";
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir))
            count += std::string(entry->d_name).rfind("kestrane-", 0) == 0;
        closedir(dir);
    }
    return count;
}

} // namespace

TEST(RegistryProcesses, TwoWritersAtOnceLoseNothing)
{
    constexpr int perWriter = 40;
    const std::size_t menusBefore = generatedMenus();
    const pid_t first = startWriter("*", "first", perWriter);
    const pid_t second = startWriter("*", "second", perWriter);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    EXPECT_EQ(waitForWriter(first, std::chrono::seconds(120)), 0);
    EXPECT_EQ(waitForWriter(second, std::chrono::seconds(120)), 0);

    const auto verbs = kestrane_test::subkeysOf("Software\\Classes\\*\\shell");
    for (const char* prefix : {"first", "second"})
        for (int i = 0; i < perWriter; ++i) {
            const std::string verb = std::string(prefix) + "-" + std::to_string(i);
            EXPECT_NE(std::find(verbs.begin(), verbs.end(), verb), verbs.end()) << verb;
            EXPECT_EQ(kestrane_test::readValue("Software\\Classes\\*\\shell\\" + verb, "ApplicationId", false).text,
                "{" + verb + "}");
        }
    EXPECT_EQ(generatedMenus(), menusBefore + 2 * perWriter);

    for (const char* prefix : {"first", "second"})
        for (int i = 0; i < perWriter; ++i) {
            const std::string verb = std::string(prefix) + "-" + std::to_string(i);
            kestrane_test::removeVerb(kestrane_test::Form::Narrow, "*", verb.c_str(), "");
        }
    EXPECT_EQ(generatedMenus(), menusBefore);
}
