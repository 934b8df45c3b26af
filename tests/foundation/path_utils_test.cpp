/*
 * Runs tables of paths through the joining, splitting and absolute-path helpers. Joining and
 * splitting are checked on both narrow and UTF-16 strings, which must agree. joinPath changes its
 * first argument in place, and splitPath writes its three outputs only when it succeeds. The
 * length limits come from PATH_MAX and NAME_MAX and count UTF-8 bytes for both string types.
 */
#include "foundation/paths/path_utils.h"

#include <gtest/gtest.h>

#include <climits>

using namespace quarvel::util;

namespace {

// Widens one char to one unit, which is right for ASCII only: each byte of a longer UTF-8 sequence
// would become a unit of its own.
std::u16string ascii16(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

} // namespace

TEST(JoinPath, Table)
{
    struct Case {
        std::string base;
        std::string tail;
        std::string joined;
    };
    // Slashes at the end of the base and the start of the tail collapse into one, so "/dir//" and
    // "/file" give "/dir/file". An empty base adds no slash and still strips those of the tail,
    // which turns "//srv/x" into a relative path.
    const Case cases[] = {
        {"/dir", "file", "/dir/file"},
        {"/dir//", "/file", "/dir/file"},
        {"dir///", "sub", "dir/sub"},
        {"/dir/", "sub/x", "/dir/sub/x"},
        {"/dir", "", "/dir/"},
        {"/dir//", "", "/dir/"},
        {"/dir/", "///", "/dir/"},
        {"", "//srv/x", "srv/x"},
        {"", "", ""},
        {"/", "a", "/a"},
        {"//", "a", "/a"},
        {"///", "", "/"},
        {"a\\", "b", "a\\/b"}, // a backslash is part of a Linux file name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base + " + " + c.tail);
        // Works on a copy, because joinPath changes the base and returns a reference to that same
        // string.
        std::string base = c.base;
        EXPECT_EQ(&joinPath(base, c.tail), &base);
        EXPECT_EQ(base, c.joined);
        EXPECT_EQ(joinPaths(c.base, c.tail), c.joined);
        std::u16string wide = ascii16(c.base);
        EXPECT_EQ(joinPath(wide, ascii16(c.tail)), ascii16(c.joined));
    }
}

TEST(IsAbsolutePath, LeadingSlashOnly)
{
    EXPECT_TRUE(isAbsolutePath("/"));
    EXPECT_TRUE(isAbsolutePath("/x"));
    EXPECT_TRUE(isAbsolutePath("//srv"));
    EXPECT_FALSE(isAbsolutePath(""));
    EXPECT_FALSE(isAbsolutePath("x/y"));
    EXPECT_FALSE(isAbsolutePath("./x"));
    // Drive letters and backslashes have no special meaning, so both of these are relative.
    EXPECT_FALSE(isAbsolutePath("C:/x"));
    EXPECT_FALSE(isAbsolutePath("\\x"));
}

TEST(SplitPath, Table)
{
    struct Case {
        std::string path;
        std::string folder;
        std::string name;
        std::string extension;
    };
    const std::string longFolder = "/" + std::string(300, 'd') + "/";
    // The folder keeps its final slash, and the last dot after it starts the extension, so
    // ".profile" has an empty name. "file" and "file." give the same parts, so the parts cannot
    // always rebuild the path. The last row is the longest accepted: a folder of PATH_MAX - 1
    // characters with its slash, and a name of NAME_MAX.
    const Case cases[] = {
        {"/dir/file.tar.gz", "/dir/", "file.tar", "gz"},
        {"file.txt", "", "file", "txt"},
        {".profile", "", "", "profile"},
        {"dir/", "dir/", "", ""},
        {"/", "/", "", ""},
        {"/a.d/file", "/a.d/", "file", ""},
        {"/dir/file.", "/dir/", "file", ""},
        {"rel/sub/x.y", "rel/sub/", "x", "y"},
        {"C:file", "", "C:file", ""},
        {"a\\b.c", "", "a\\b", "c"},
        {longFolder + "n.e", longFolder, "n", "e"},
        {std::string(PATH_MAX - 2, 'd') + "/" + std::string(NAME_MAX, 'n'), std::string(PATH_MAX - 2, 'd') + "/",
         std::string(NAME_MAX, 'n'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 40));
        std::string folder, name, extension;
        ASSERT_TRUE(splitPath(c.path.c_str(), folder, name, extension));
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(extension, c.extension);
        EXPECT_EQ(directoryOf(c.path), c.folder);

        std::u16string wFolder, wName, wExtension;
        ASSERT_TRUE(splitPath(ascii16(c.path).c_str(), wFolder, wName, wExtension));
        EXPECT_EQ(wFolder, ascii16(c.folder));
        EXPECT_EQ(wName, ascii16(c.name));
        EXPECT_EQ(wExtension, ascii16(c.extension));
        EXPECT_EQ(directoryOf(ascii16(c.path)), ascii16(c.folder));
    }
}

TEST(SplitPath, FailureLeavesOutputsAlone)
{
    // Each long path is one character over a limit. The slash counts towards the folder, giving
    // PATH_MAX, and the dot and extension count towards the name: NAME_MAX - 3 + 4 = NAME_MAX + 1.
    const std::string tooLong[] = {
        "",
        std::string(PATH_MAX - 1, 'd') + "/name",
        "/dir/" + std::string(NAME_MAX + 1, 'n'),
        "/dir/" + std::string(NAME_MAX - 3, 'n') + ".ext",
    };
    for (const auto& path : tooLong) {
        SCOPED_TRACE(path.size());
        std::string folder = "f", name = "n", extension = "e";
        EXPECT_FALSE(splitPath(path.c_str(), folder, name, extension));
        EXPECT_EQ(folder + name + extension, "fne");
        // Failure gives an empty folder, just as a bare file name does, so callers cannot tell the
        // two apart from this result.
        EXPECT_EQ(directoryOf(path), "");
        std::u16string wFolder = u"f", wName = u"n", wExtension = u"e";
        EXPECT_FALSE(splitPath(ascii16(path).c_str(), wFolder, wName, wExtension));
        EXPECT_EQ(wFolder + wName + wExtension, u"fne");
    }
    std::string folder = "f", name = "n", extension = "e";
    // The cast gives the null pointer a character type and so picks the narrow version.
    EXPECT_FALSE(splitPath(static_cast<const char*>(nullptr), folder, name, extension));
    EXPECT_EQ(folder + name + extension, "fne");
}

TEST(SplitPath, WideLimitsCountUtf8Bytes)
{
    // 128 times U+00E9 is 128 UTF-16 units but 256 UTF-8 bytes: one too many.
    std::u16string folder, name, extension;
    EXPECT_FALSE(splitPath((u"/dir/" + std::u16string(128, u'\u00E9')).c_str(), folder, name, extension));
    // 127 * 2 = 254 bytes, which is within the limit of 255.
    EXPECT_TRUE(splitPath((u"/dir/" + std::u16string(127, u'\u00E9')).c_str(), folder, name, extension));
    EXPECT_EQ(name, std::u16string(127, u'\u00E9'));
    // A surrogate pair is four bytes: 63 pairs and three ASCII letters make 255.
    std::u16string astral;
    for (int i = 0; i < 63; ++i)
        astral += u"\U0001F600";
    EXPECT_TRUE(splitPath((u"/" + astral + u"abc").c_str(), folder, name, extension));
    // 63 * 4 + 4 = 256 bytes, one more than allowed.
    EXPECT_FALSE(splitPath((u"/" + astral + u"abcd").c_str(), folder, name, extension));
    EXPECT_EQ(directoryOf(u"/\U0001F600/x.y"), u"/\U0001F600/");
}
