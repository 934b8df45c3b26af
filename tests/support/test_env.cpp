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

std::string makeSandbox()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "brevinor-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        std::abort();
    for (const char* sub : {"/home", "/config", "/data"})
        std::filesystem::create_directories(tmpl + sub);
    setenv("HOME", (tmpl + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (tmpl + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (tmpl + "/data").c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return tmpl;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string sandbox = makeSandbox();
    ::testing::InitGoogleTest(&argc, argv);
#ifdef BREVINOR_TEST_GUI
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(sandbox, ec);
    return rc;
}
