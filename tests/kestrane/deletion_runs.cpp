/*
 * Runs library deletions and outside programs for the tests, and turns what happened into plain
 * text that a test can compare. Both ways of starting a process, posix_spawnp in run and fork in
 * inPrivateMountNamespace, send text back through pipes that drain empties to the end. Failures
 * travel as text too: a leading "!" means the system does not allow the setup, "failed:" that the
 * child or its body went wrong. The remaining helpers read a folder or a Trash information file
 * back.
 */
#include "deletion_runs.h"

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <set>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kestrane_test {

namespace {

// Takes over fd and closes it. The loop ends at end of file or on a read error, and end of file
// comes only once each write end of the pipe is closed, so callers close their own first.
std::string drain(int fd)
{
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

} // namespace

SShellError deleteDir(const std::string& path, bool toTrash)
{
    SShellError out = untouched();
    kestrane().deleteDir(&out, path.c_str(), toTrash, false);
    return out;
}

std::string homeTrash()
{
    return std::string(std::getenv("XDG_DATA_HOME")) + "/Trash";
}

SRun run(const std::vector<std::string>& args)
{
    SRun result;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<char*> argv;
    // The pointers borrow from args, which outlives the spawn. args must hold at least the
    // program's name, as argv[0] would otherwise be the closing null.
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write ends still open, drain would wait forever after the program has
    // ended.
    close(out[1]);
    close(err[1]);
    // The helper writes little, so one pipe is read after the other.
    result.out = drain(out[0]);
    result.err = drain(err[0]);
    int status = 0;
    // When the spawn failed, pid may still be -1, which waitpid would take as any child; the check
    // of spawned comes first for that reason. A program ended by a signal leaves status at -1.
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    return result;
}

std::string namespaceRefusal()
{
    const SRun probe = run({"unshare", "-rm", "true"});
    return probe.status == 0 ? std::string() : "unshare -rm is not allowed here: " + probe.err;
}

std::string inPrivateMountNamespace(const std::function<std::string()>& body, bool ownUsers)
{
    if (!ownUsers && geteuid() != 0)
        return "!only the system's administrator can make a mount namespace of the system's users";
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0)
        return "!no pipe";
    // Read before the fork because, inside a new user namespace without a map, these calls answer
    // the overflow ids and not the real ones.
    const std::string uid = std::to_string(getuid()), gid = std::to_string(getgid());
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const auto writeText = [](const char* path, const std::string& text) {
            const int fd = open(path, O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                return false;
            const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            // close may change errno, and the message built below on failure needs the value from
            // write.
            const int err = errno;
            close(fd);
            errno = err;
            return written;
        };
        std::string answer;
        // The order matters: the kernel lets an unprivileged process write gid_map only after
        // setgroups is set to "deny". A map of "0 1000 1" makes user 1000 outside appear as user 0
        // inside, for a range of one id.
        const bool users = !ownUsers
            || (unshare(CLONE_NEWUSER) == 0 && writeText("/proc/self/setgroups", "deny")
                && writeText("/proc/self/uid_map", "0 " + uid + " 1") && writeText("/proc/self/gid_map", "0 " + gid + " 1"));
        // A new mount namespace can start with shared propagation; making the whole tree private
        // keeps the body's mounts from spreading back to the system.
        if (!users || unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            answer = std::string("!no private user and mount namespace here: ") + std::strerror(errno);
        } else {
            // An exception must not leave this block, or the forked copy would unwind into the
            // test runner's code and carry on as a second run.
            try {
                answer = body();
            } catch (const std::exception& error) {
                answer = std::string("failed: ") + error.what();
            }
        }
        const bool written = write(channel[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
        // _exit skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be flushed twice.
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    const std::string answer = child < 0 ? "failed: no child process" : drain(channel[0]);
    if (child < 0)
        close(channel[0]);
    int status = 0;
    // A child that was killed, or could not write its whole answer, counts as failed even if part
    // of the answer arrived.
    if (child > 0 && (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0))
        return "failed: the child process ended badly: " + answer;
    return answer;
}

std::string mountTmpfs(const std::string& folder, unsigned long flags, const std::string& options)
{
    const std::string all = options.empty() ? "size=1m" : "size=1m," + options;
    if (mount("tmpfs", folder.c_str(), "tmpfs", flags, all.c_str()) == 0)
        return {};
    return std::string("!tmpfs mount not allowed here: ") + std::strerror(errno);
}

std::string relativeTo(std::string text, const std::string& base)
{
    // Each search starts from the beginning again, so base must be neither empty nor "B" itself,
    // or the loop would not end. With base "/t/x", the text "/t/x/a" becomes "B/a".
    for (std::size_t at; (at = text.find(base)) != std::string::npos;)
        text.replace(at, base.size(), "B");
    return text;
}

std::string treeOf(const std::string& folder)
{
    // Directory iteration has no fixed order; the set sorts the paths so that the text is the same
    // on each run.
    std::set<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        paths.insert(entry.path().lexically_relative(folder).string());
    std::string text;
    for (const std::string& path : paths)
        text += path + "\n";
    return text;
}

std::string recordedPath(const std::string& infoFile, std::string* escaped)
{
    GKeyFile* file = g_key_file_new();
    std::string path = "(no information file)";
    if (g_key_file_load_from_file(file, infoFile.c_str(), G_KEY_FILE_NONE, nullptr)) {
        gchar* value = g_key_file_get_value(file, "Trash Info", "Path", nullptr);
        // A value of "/a%20b" gives "/a b". An invalid escape makes GLib return null, which ends
        // as "(no path)", the same as a missing key. When the file cannot be loaded, escaped is
        // left as it was.
        gchar* unescaped = value ? g_uri_unescape_string(value, nullptr) : nullptr;
        path = unescaped ? unescaped : "(no path)";
        if (escaped)
            *escaped = value ? value : "";
        g_free(unescaped);
        g_free(value);
    }
    g_key_file_free(file);
    return path;
}

} // namespace kestrane_test
