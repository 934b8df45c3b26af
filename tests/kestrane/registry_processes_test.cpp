// Several programs writing verbs into the one registry file at the same time:
// every call succeeds (waiters queue for the lock, none gives up), and every
// verb arrives whole, with its command, its id and its menu; removals by id
// at the same time take each away whole.
#include "desktop_session.h"
#include "test_files.h"
#include "verb_forms.h"

#include "kestrane/testing/menu_files.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// `environment` holds "NAME=value" entries that take the place of the test's
// own values of those names.
pid_t startWriter(const std::string& fileClass, const std::string& prefix, int count, bool removing = false,
    const std::vector<std::string>& environment = {})
{
    const std::string library = KESTRANE_LIBRARY_PATH;
    const std::string number = std::to_string(count);
    const char* argv[] = {KESTRANE_VERB_WRITER, library.c_str(), fileClass.c_str(), prefix.c_str(), number.c_str(),
        removing ? "remove" : nullptr, nullptr};
    std::vector<const char*> env;
    for (const std::string& entry : environment)
        env.push_back(entry.c_str());
    for (char** entry = environ; *entry; ++entry) {
        const std::string name = std::string(*entry).substr(0, std::string(*entry).find('='));
        if (std::none_of(environment.begin(), environment.end(),
                [&](const std::string& given) { return given.rfind(name + "=", 0) == 0; }))
            env.push_back(*entry);
    }
    env.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, KESTRANE_VERB_WRITER, nullptr, nullptr, const_cast<char* const*>(argv),
            const_cast<char* const*>(env.data()))
        != 0)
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

// Two configuration folders that reach one registry file, the second through a
// link at the file's name: writers through either name take the one lock
// beside the file itself, so every create succeeds and none is lost.
TEST(RegistryProcesses, WritersThroughALinkToTheRegistryShareItsLock)
{
    constexpr int perWriter = 200;
    const std::string base = kestrane_test::makeTempFolder("linked-configs");
    const std::string first = base + "/first", second = base + "/second";
    for (const std::string& config : {first, second})
        std::filesystem::create_directories(config + "/kestrane");
    kestrane_test::writeFile(first + "/kestrane/registry.xml", "<registry/>");
    ASSERT_EQ(symlink((first + "/kestrane/registry.xml").c_str(), (second + "/kestrane/registry.xml").c_str()), 0);

    std::vector<pid_t> writers;
    for (const std::string& config : {first, second}) {
        const std::string prefix = std::filesystem::path(config).filename().string();
        writers.push_back(startWriter("*", prefix, perWriter, false,
            {"XDG_CONFIG_HOME=" + config, "XDG_DATA_HOME=" + base + "/data"}));
        ASSERT_GT(writers.back(), 0);
    }
    for (pid_t writer : writers)
        EXPECT_EQ(waitForWriter(writer, std::chrono::seconds(120)), 0);

    brevinor::test::ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", first);
    const auto verbs = kestrane_test::subkeysOf("Software\\Classes\\*\\shell");
    for (const char* prefix : {"first", "second"})
        for (int i = 0; i < perWriter; ++i) {
            const std::string verb = std::string(prefix) + "-" + std::to_string(i);
            EXPECT_NE(std::find(verbs.begin(), verbs.end(), verb), verbs.end()) << verb;
        }
    struct stat st {};
    ASSERT_EQ(lstat((second + "/kestrane/registry.xml").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
}
