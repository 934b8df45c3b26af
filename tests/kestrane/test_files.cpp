#include "test_files.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace kestrane_test {

namespace {

// On Linux the test main's sandbox (the parent of XDG_DATA_HOME), which goes
// when the run ends; on Windows a folder of this run in the temporary folder.
fs::path runFolder()
{
#ifdef _WIN32
    static const fs::path folder = fs::temp_directory_path() / ("kestrane-tests-" + std::to_string(_getpid()));
#else
    static const fs::path folder = fs::path(std::getenv("XDG_DATA_HOME")).parent_path();
#endif
    return folder;
}

} // namespace

std::string makeTempFolder(const std::string& hint)
{
    static std::atomic<int> counter {0};
    for (;;) {
        const fs::path folder = runFolder() / (hint + "-" + std::to_string(++counter));
        fs::create_directories(folder.parent_path());
        if (fs::create_directory(folder))
            return folder.generic_string();
    }
}

std::string readFile(const std::string& path)
{
    std::ifstream in(fs::u8path(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& content, unsigned mode)
{
    {
        std::ofstream out(fs::u8path(path), std::ios::binary | std::ios::trunc);
        out << content;
    }
    fs::permissions(fs::u8path(path), static_cast<fs::perms>(mode));
}

std::set<std::string> entriesOf(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::u8path(folder)))
        names.insert(entry.path().filename().u8string());
    return names;
}

} // namespace kestrane_test
