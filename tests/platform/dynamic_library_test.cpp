/*
 * Loads libraries from scratch files and from a built fixture, and checks the handle or pointer
 * together with the Windows error number that each call reports. The failure tables need no real
 * library, while the resolving test takes one handle through load, lookup and free, and asks the
 * process's mappings whether the library is really there or gone. The last test covers the search
 * for a system library by its bare name.
 */
#include "platform/dynamic_library.h"

#include "support/library_probe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace p = quarvel::platform;
namespace fs = std::filesystem;

namespace {

// Owns one temporary folder for the length of a test; whatever is put in it goes with it.
class ScratchFolder {
public:
    ScratchFolder()
    {
        // mkdtemp writes the chosen name over the X's, so it needs a writable string of our own.
        std::string tmpl = (fs::temp_directory_path() / "brevinor-dl-XXXXXX").string();
        m_path = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~ScratchFolder()
    {
        // The error_code form reports a failed removal without throwing, which a destructor must
        // not do.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    std::string file(const std::string& name, const std::string& content) const
    {
        const std::string path = m_path + "/" + name;
        // The temporary stream closes at the end of this statement, so the content is in the file
        // before the path is returned.
        std::ofstream(path) << content;
        return path;
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

TEST(DynamicLibrary, LoadFailuresCarryTheWindowsNumbers)
{
    ScratchFolder scratch;
    struct Case {
        const char* what;
        std::string path;
        std::uint32_t win32;
    };
    const Case cases[] = {
        {"no file there", scratch.path() + "/libmissing.so.4", 126},
        {"missing parent folder", scratch.path() + "/no-dir/libmissing.so.4", 126},
        {"text file", scratch.file("libtext.so", "not a library\n"), 193},
        {"empty file", scratch.file("libempty.so", ""), 193},
        {"folder", scratch.path(), 5},
        {"relative path", "libcurl.so.4", 87},
        {"empty path", "", 87},
    };
    for (const auto& c : cases) {
        // Starts as a value no row expects, so a call that leaves error unset fails the check.
        std::uint32_t error = 0xDEAD;
        EXPECT_EQ(p::loadLibrary(c.path, &error), nullptr) << c.what;
        EXPECT_EQ(error, c.win32) << c.what;
    }
}

TEST(DynamicLibrary, UnreadableFileIsAccessDenied)
{
    // The mode bits do not stop root, so the load would not be refused for them.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    ScratchFolder scratch;
    const std::string path = scratch.file("libsecret.so", "x");
    fs::permissions(path, fs::perms::none);
    std::uint32_t error = 0;
    EXPECT_EQ(p::loadLibrary(path, &error), nullptr);
    EXPECT_EQ(error, 5u);
}

TEST(DynamicLibrary, ResolvesByNameAndFreesTheLibrary)
{
    const std::string path = BREVINOR_TEST_CURL_INCOMPLETE;
    std::uint32_t error = 0xDEAD;
    p::LibraryHandle library = p::loadLibrary(path, &error);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(error, 0u);
    EXPECT_TRUE(brevinor::test::isLibraryMapped(path));

    error = 0xDEAD;
    EXPECT_NE(p::libraryFunction(library, "curl_easy_init", &error), nullptr);
    EXPECT_EQ(error, 0u);
    // The marker is a data symbol, read through the pointer to show that the address belongs to
    // the fixture. The error argument is left out here.
    const auto* marker = static_cast<const int*>(p::libraryFunction(library, "brevinor_fixture_marker"));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(*marker, 1234);

    struct Case {
        p::LibraryHandle handle;
        const char* name;
        std::uint32_t win32;
    };
    const Case failures[] = {
        {library, "curl_easy_send", 127},
        {library, "", 87},
        {library, nullptr, 87},
        {nullptr, "curl_easy_init", 6},
    };
    for (const auto& c : failures) {
        error = 0;
        // A null name must not be streamed as a C string, hence the substitute text.
        EXPECT_EQ(p::libraryFunction(c.handle, c.name, &error), nullptr) << (c.name ? c.name : "(null)");
        EXPECT_EQ(error, c.win32) << (c.name ? c.name : "(null)");
    }

    EXPECT_TRUE(p::freeLibrary(library));
    // Holds only while nothing else in the process keeps the same library loaded.
    EXPECT_FALSE(brevinor::test::isLibraryMapped(path));
    EXPECT_FALSE(p::freeLibrary(nullptr));
}

TEST(DynamicLibrary, SystemLibraryPathIsAFullPathOfAnExistingFile)
{
    const std::string libc = p::systemLibraryPath("libc.so.6");
    ASSERT_FALSE(libc.empty());
    EXPECT_EQ(libc.front(), '/');
    EXPECT_TRUE(fs::is_regular_file(libc)) << libc;
    EXPECT_EQ(fs::path(libc).filename(), "libc.so.6");

    EXPECT_EQ(p::systemLibraryPath("libbrevinor-no-such-library.so.9"), "");
    // A name with folders in it is refused, even where it might lead to a real file.
    EXPECT_EQ(p::systemLibraryPath("../lib/libc.so.6"), "");
    EXPECT_EQ(p::systemLibraryPath(""), "");
}
