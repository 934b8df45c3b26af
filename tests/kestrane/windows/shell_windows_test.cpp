// Shell links and folders through the real Windows shell: the link read back
// with the shell's own link object, and folders opened the Windows way.
#include "kestrane_library.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <filesystem>
#include <thread>

using namespace kestrane_test;
namespace fs = std::filesystem;

namespace {

// Wine's ntdll exports wine_get_version and the one in Windows does not, so finding that name
// tells the two apart. GetModuleHandleW adds no reference, so there is nothing to free.
bool underWine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Headless Wine answers "class not registered" (REGDB_E_CLASSNOTREG) when no
// folder window can be made; that row is skipped there.
bool wineCannotShow(const SShellError& result)
{
    // The code is the low 16 bits of the HRESULT: 0x80040154 gives 0x0154, the 340 of the skip
    // message. On real Windows the same result still fails the test.
    return underWine() && result.category == 1 && result.code == 0x0154;
}

// Widens char by char without decoding, so it holds for ASCII alone; a UTF-8 sequence would become
// several wrong units.
std::u16string wide(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// Copies unit for unit, which keeps UTF-16 intact because wchar_t has 16 bits on Windows.
std::wstring w(const std::u16string& text)
{
    return std::wstring(text.begin(), text.end());
}

// The texts stay empty unless the link was loaded, so they mean something only once hr is a
// success.
struct SLinkRead {
    HRESULT hr = E_FAIL;
    std::wstring path;
    std::wstring description;
};

// Each step runs only if the one before it succeeded, so hr keeps the first failure and every path
// still reaches the releases at the end. The calling thread must have COM initialised.
SLinkRead readLink(const std::u16string& linkPath)
{
    SLinkRead read;
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    read.hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
        reinterpret_cast<void**>(&link));
    if (SUCCEEDED(read.hr))
        read.hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(read.hr))
        read.hr = file->Load(w(linkPath).c_str(), STGM_READ);
    wchar_t text[MAX_PATH] = {};
    // SLGP_RAWPATH asks for the path as the link stores it, with environment variables left
    // unexpanded. A failure here does not reach hr; it shows as an empty path.
    if (SUCCEEDED(read.hr) && SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH)))
        read.path = text;
    if (SUCCEEDED(read.hr) && SUCCEEDED(link->GetDescription(text, MAX_PATH)))
        read.description = text;
    // QueryInterface took a reference of its own, so both pointers are released; either is null
    // when its step failed or was not reached.
    if (file)
        file->Release();
    if (link)
        link->Release();
    return read;
}

// The path read back is compared as text, so the separators must already be the Windows ones:
// "C:/t/links" becomes "C:\t\links".
std::string windowsPath(const std::string& path)
{
    std::string result = path;
    for (auto& c : result)
        if (c == '/')
            c = '\\';
    return result;
}

} // namespace

TEST(ShellLinkWindows, WrittenAndReadBackInBothForms)
{
    const std::string folder = windowsPath(makeTempFolder("links"));
    const std::string target = folder + "\\tool.exe";
    writeFile(target, "MZ");
    const std::u16string link = wide(folder + "\\Brevinor.lnk");
    SShellError out = untouched();
    kestrane().createLinkW(&out, wide(target).c_str(), u"Brevinor", link.c_str());
    EXPECT_EQ(out, SShellError({0, 0}));
    SLinkRead read = readLink(link);
    // Stops here on a failed load, since the two texts would then be empty and their mismatches
    // would hide the cause.
    ASSERT_EQ(read.hr, S_OK);
    EXPECT_EQ(read.path, w(wide(target)));
    EXPECT_EQ(read.description, L"Brevinor");

    // An existing link is overwritten; the 8-bit form converts its texts.
    out = untouched();
    kestrane().createLink(&out, target.c_str(), "Second text", (folder + "\\Brevinor.lnk").c_str());
    EXPECT_EQ(out, SShellError({0, 0}));
    // The status needs no check of its own: a failed read leaves the description empty, which
    // fails the comparison.
    read = readLink(link);
    EXPECT_EQ(read.description, L"Second text");
}

TEST(ShellLinkWindows, AFailedSaveWritesNothing)
{
    const std::string folder = windowsPath(makeTempFolder("nolink"));
    // The folder "missing" is not created, so there is no place to save the link in.
    const std::u16string link = wide(folder + "\\missing\\Brevinor.lnk");
    SShellError out = untouched();
    kestrane().createLinkW(&out, u"C:\\windows\\notepad.exe", u"d", link.c_str());
    EXPECT_EQ(out.category, 1u);
    EXPECT_NE(out.code, 0u);
    EXPECT_FALSE(fs::exists(fs::path(w(link))));
}

TEST(ShellLinkWindows, WithoutComTheObjectIsNotMade)
{
    const std::string folder = windowsPath(makeTempFolder("nocom"));
    const std::u16string link = wide(folder + "\\Brevinor.lnk");
    SShellError out = untouched();
    // COM is initialised per thread and the test thread's apartment does not cover a new one. The
    // join comes before the checks, so out is written and the captured references are still alive.
    std::thread([&] { kestrane().createLinkW(&out, u"C:\\windows\\notepad.exe", u"d", link.c_str()); }).join();
    // 0x01F0 is the low half of 0x800401F0.
    EXPECT_EQ(out, SShellError({1, 0x01F0})) << "CO_E_NOTINITIALIZED";
    EXPECT_FALSE(fs::exists(fs::path(w(link))));
}

TEST(OpenDirWindows, FilesAndMissingPathsAreNoFolders)
{
    const std::string folder = windowsPath(makeTempFolder("open"));
    writeFile(folder + "\\file.txt", "x");
    SShellError out = untouched();
    // The path ends in a backslash, a space and a newline, and the folder must open all the same.
    kestrane().openDirW(&out, (wide(folder) + u"\\ \n").c_str());
    EXPECT_EQ(out, SShellError({0, 0})) << "a folder opens";
    out = untouched();
    // A file that exists is refused with the same pair as a path that does not.
    kestrane().openDir(&out, (folder + "\\file.txt").c_str());
    EXPECT_EQ(out, SShellError({1, 3}));
    out = untouched();
    kestrane().openDirW(&out, u"C:\\no\\such\\folder\\ \r\n");
    EXPECT_EQ(out, SShellError({1, 3}));
}

TEST(OpenDirWindows, OpenAndSelect)
{
    const std::string folder = windowsPath(makeTempFolder("select"));
    writeFile(folder + "\\chosen.txt", "x");
    SShellError out = untouched();
    kestrane().openDirAndSelectW(&out, wide(folder).c_str());
    if (!wineCannotShow(out)) {
        EXPECT_EQ(out, SShellError({0, 0}));
    }
    out = untouched();
    kestrane().openDirAndSelect(&out, (folder + "\\chosen.txt").c_str());
    if (!wineCannotShow(out)) {
        EXPECT_EQ(out, SShellError({0, 0})) << "the file's folder opens with the file selected";
    } else {
        std::printf("skipped row on Wine: showing an item gives REGDB_E_CLASSNOTREG {1, 340} without a folder window\n");
    }
    out = untouched();
    // A missing item has its own pair here, not the {1, 3} of openDir, and Wine gets no exemption.
    kestrane().openDirAndSelectW(&out, u"C:\\no\\such\\item.txt");
    EXPECT_EQ(out, SShellError({5, 5}));
}
