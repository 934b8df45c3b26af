/*
 * Prepares a small desktop for the test program and reports which folders it was asked to open.
 * The global environment object starts a dbus-daemon, publishes its address in this process's
 * environment, then installs a shell script as the default application for folders. That script
 * appends its arguments to a record file, which is the only channel between it and the tests:
 * openedByHandler reads the file, waitForOpened polls it and clearOpened deletes it. XDG_DATA_HOME
 * and XDG_CONFIG_HOME must be set beforehand, since the paths derive from them.
 */
#include "desktop_session.h"
#include "support/private_bus_address.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace kestrane_test {

namespace {

std::string g_busAddress;
std::string g_openedRecord;
pid_t g_busPid = -1;

std::string dataHomeFolder()
{
    return std::getenv("XDG_DATA_HOME");
}

std::string configHomeFolder()
{
    return std::getenv("XDG_CONFIG_HOME");
}

// The parent of the data folder: a data home of "/t/run/data" gives "/t/run".
std::string sandbox()
{
    return std::filesystem::path(dataHomeFolder()).parent_path().string();
}

// The session bus reads no service files of the system, so nothing on it is
// started behind the tests' backs. It listens at no file, and not at one in
// /tmp as the session configuration has it, which a killed daemon leaves.
void startBus()
{
    const std::string address = "--address=" + testsupport::privateBusAddress();
    const std::string noData = sandbox() + "/bus-data";
    std::filesystem::create_directories(noData);
    int out[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    // The daemon gets a copy of the environment in which XDG_DATA_DIRS names only the empty
    // folder; this process keeps its own value. envp points into these strings, so env must not
    // change once envp is filled.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("XDG_DATA_DIRS=", 0) != 0)
            env.emplace_back(*e);
    env.push_back("XDG_DATA_DIRS=" + noData);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    g_busPid = fork();
    if (g_busPid == 0) {
        // The bus ends with the test run even when the run is killed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The copy made by dup2 does not carry close-on-exec, so descriptor 1 stays open in the
        // daemon while both original pipe ends close at exec.
        dup2(out[1], 1);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 2);
        execvpe("dbus-daemon",
            const_cast<char* const*>(std::vector<const char*> {"dbus-daemon", "--session", "--print-address=1",
                "--nofork", address.c_str(), nullptr}
                                         .data()),
            envp.data());
        // Reached only if exec failed. The pipe then closes without a line, and the parent reports
        // that no address came.
        _exit(127);
    }
    // Saved before close, which could overwrite the errno left by fork.
    const int rc = g_busPid > 0 ? 0 : errno;
    close(out[1]);
    ASSERT_EQ(rc, 0) << "dbus-daemon could not start";
    std::string line;
    pollfd pfd {out[0], POLLIN, 0};
    // The address may arrive in pieces, so reading goes on until a newline. Each wait is limited
    // to 10 seconds, and a daemon that dies shows as end of file, because the parent has closed
    // its write end.
    while (line.find('\n') == std::string::npos && poll(&pfd, 1, 10000) > 0) {
        char buffer[512];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    ASSERT_NE(line.find('\n'), std::string::npos) << "no address from dbus-daemon";
    g_busAddress = line.substr(0, line.find('\n'));
    setenv("DBUS_SESSION_BUS_ADDRESS", g_busAddress.c_str(), 1);
}

void installFolderHandler()
{
    g_openedRecord = sandbox() + "/opened.txt";
    const std::string script = sandbox() + "/folder-handler.sh";
    // Each argument becomes one line of the record, and appending keeps the lines of earlier
    // starts. Mode 0755 lets the Exec line run the script directly.
    writeFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + g_openedRecord + "'; done\n", 0755);
    std::filesystem::create_directories(dataHomeFolder() + "/applications");
    writeFile(dataHomeFolder() + "/applications/kestrane-test-folders.desktop",
        "[Desktop Entry]\nType=Application\nName=Folder recorder\nExec=" + script
            + " %f\nMimeType=inode/directory;\nNoDisplay=true\n");
    writeFile(configHomeFolder() + "/mimeapps.list",
        "[Default Applications]\ninode/directory=kestrane-test-folders.desktop\n");
}

class DesktopSession : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Set before startBus copies the environment, so the daemon inherits these values as well.
        // They keep GIO on its local file and Unix mount backends.
        setenv("GIO_USE_VFS", "local", 1);
        setenv("GIO_USE_VOLUME_MONITOR", "unix", 1);
        // With a desktop named here, GLib would look at that desktop's own mimeapps.list first,
        // which could override the default handler written below.
        unsetenv("XDG_CURRENT_DESKTOP");
        startBus();
        installFolderHandler();
    }
    void TearDown() override
    {
        // The check matters because kill with -1 would signal each process this user may signal.
        // waitpid then reaps the daemon so that no zombie stays.
        if (g_busPid > 0) {
            kill(g_busPid, SIGTERM);
            waitpid(g_busPid, nullptr, 0);
            g_busPid = -1;
        }
    }
};

// Registered during static initialisation, before the tests run; GoogleTest takes ownership of the
// object and deletes it.
[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment(new DesktopSession);

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

} // namespace

std::string sessionBusAddress()
{
    return g_busAddress;
}

std::vector<std::string> openedByHandler()
{
    return lines(readFile(g_openedRecord));
}

std::vector<std::string> waitForOpened(std::size_t count, std::chrono::milliseconds limit)
{
    // A steady clock keeps the limit right when the system time is changed. At the deadline the
    // paths recorded so far are returned, so the caller must check the count.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto opened = openedByHandler();
    while (opened.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        opened = openedByHandler();
    }
    return opened;
}

void clearOpened()
{
    // The result is ignored, so clearing is harmless when nothing has been recorded yet.
    std::remove(g_openedRecord.c_str());
}

std::vector<std::string> launcherArguments(const std::string& exec)
{
    std::string expanded;
    // Skipping the first "%" of a pair leaves the second to be copied: "a%%20b %f" becomes "a%20b
    // %f", then the arguments "a%20b" and "%f". Text that the shell parser rejects, such as an
    // unclosed quote, gives an empty list.
    for (std::size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] == '%' && i + 1 < exec.size() && exec[i + 1] == '%')
            ++i;
        expanded += exec[i];
    }
    std::vector<std::string> argv;
    gchar** parts = nullptr;
    if (g_shell_parse_argv(expanded.c_str(), nullptr, &parts, nullptr)) {
        for (gchar** p = parts; *p; ++p)
            argv.emplace_back(*p);
        g_strfreev(parts);
    }
    return argv;
}

} // namespace kestrane_test
