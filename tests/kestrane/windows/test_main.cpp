// Test main of the Windows build of the Kestrane tables: COM is initialised
// on the test thread, as the library's callers have it, and the run's
// temporary folder goes at the end.
#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>
#include <process.h>

#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int rc = RUN_ALL_TESTS();
    CoUninitialize();
    std::error_code ec;
    std::filesystem::remove_all(
        std::filesystem::temp_directory_path() / ("kestrane-tests-" + std::to_string(_getpid())), ec);
    return rc;
}
