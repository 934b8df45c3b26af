// Test main shared by every test executable: each run gets its own HOME and
// XDG folders, so settings, logs and folders never touch the user's files.
#include <gtest/gtest.h>

#ifdef BREVINOR_TEST_GUI
#include <QApplication>
#else
#include <QCoreApplication>
#endif

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The run-time folder too: without one Qt makes its own below the temporary
// folder and leaves it there.
std::string makeSandbox()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "brevinor-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        std::abort();
    for (const char* sub : {"/home", "/config", "/data", "/runtime"})
        std::filesystem::create_directories(tmpl + sub);
    std::filesystem::permissions(tmpl + "/runtime", std::filesystem::perms::owner_all);
    setenv("HOME", (tmpl + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (tmpl + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (tmpl + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (tmpl + "/runtime").c_str(), 1);
    setenv("BREVINOR_TEST_SANDBOX", tmpl.c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return tmpl;
}

// A death test's child runs this program again and ends without returning
// here, so without the teardown of its test: it keeps the folders of the run
// that started it, which removes them, and makes its temporary files there.
bool isDeathTestChild(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).rfind("--gtest_internal_run_death_test", 0) == 0)
            return true;
    }
    return false;
}

void useTheStartersSandbox()
{
    const char* sandbox = std::getenv("BREVINOR_TEST_SANDBOX");
    if (!sandbox)
        return;
    const std::string temporary = std::string(sandbox) + "/tmp";
    std::filesystem::create_directories(temporary);
    setenv("TMPDIR", temporary.c_str(), 1);
}

// A report folder (GTEST_OUTPUT=xml:FOLDER/) gets a file of each process's
// own: two CTest entries that run one executable at once would otherwise both
// take its name, and the later report would replace the earlier. Before the
// command line is read, so that a --gtest_output there still decides.
void nameTheReportForThisProcess(const char* program)
{
    const std::string folder = GTEST_FLAG_GET(output);
    if (folder.rfind("xml:", 0) != 0 || folder.back() != '/')
        return;
    const std::string name = std::filesystem::path(program).filename().string();
    GTEST_FLAG_SET(output, folder + name + "-" + std::to_string(getpid()) + ".xml");
}

} // namespace

int main(int argc, char** argv)
{
    std::string sandbox;
    if (isDeathTestChild(argc, argv))
        useTheStartersSandbox();
    else
        sandbox = makeSandbox();
    nameTheReportForThisProcess(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);
#ifdef BREVINOR_TEST_GUI
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    if (!sandbox.empty())
        std::filesystem::remove_all(sandbox, ec);
    return rc;
}
