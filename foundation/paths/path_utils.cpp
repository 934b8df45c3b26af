/*
 * Joins and splits path text without asking the file system. The char and char16_t overloads share
 * their templates, so both forms follow the same rules; directoryOf() is a split that keeps only
 * the folder. Length counting alone differs by character type, since the limits are in bytes.
 */
#include "foundation/paths/path_utils.h"

#include <climits>

namespace quarvel::util {

namespace {

template <typename Str>
Str& joinPathImpl(Str& base, const Str& tail)
{
    using Char = typename Str::value_type;
    const Char sep = static_cast<Char>('/');
    if (!base.empty()) {
        // Three cases: "///" has nothing but separators and shrinks to "/", "a" gains one, and
        // "a//" is cut back to "a/".
        const auto lastKept = base.find_last_not_of(sep);
        if (lastKept == Str::npos)
            base.erase(1);
        else if (lastKept + 1 == base.size())
            base += sep;
        else
            base.erase(lastKept + 2);
    }
    const auto start = tail.find_first_not_of(sep);
    // Without this test append() would throw std::out_of_range for a tail that is empty or all
    // separators.
    if (start != Str::npos)
        base.append(tail, start, Str::npos);
    return base;
}

std::size_t utf8Length(const char* begin, const char* end)
{
    return static_cast<std::size_t>(end - begin);
}

// What the UTF-8 form would take: the kernel's limits count bytes.
std::size_t utf8Length(const char16_t* begin, const char16_t* end)
{
    std::size_t bytes = 0;
    for (const char16_t* p = begin; p < end; ++p) {
        if (*p < 0x80)
            bytes += 1;
        else if (*p < 0x800)
            bytes += 2;
        else if (*p >= 0xD800 && *p <= 0xDBFF && p + 1 < end && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            // A surrogate pair is one code point of 4 bytes, so its second half is skipped. A lone
            // half falls to the 3-byte case.
            bytes += 4;
            ++p;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

// Windows builds (the Kestrane DLL) also split at its own separator.
template <typename Char>
bool isSeparator(Char c)
{
#ifdef _WIN32
    return c == Char('/') || c == Char('\\');
#else
    return c == Char('/');
#endif
}

// The path "/a/b.tar.gz" splits into "/a/", "b.tar" and "gz"; ".profile" gives an empty name and
// the extension "profile".
template <typename Char, typename Str>
bool splitPathImpl(const Char* path, Str& folder, Str& name, Str& extension)
{
    if (!path || !*path)
        return false;
    const Char* end = path;
    while (*end)
        ++end;
    const Char* lastPart = end;
    while (lastPart > path && !isSeparator(lastPart[-1]))
        --lastPart;
    const Char* dot = end;
    for (const Char* p = lastPart; p < end; ++p)
        if (*p == Char('.'))
            dot = p;
    // Must come before the first assign, or a refused path would leave the outputs half written. A
    // last part of exactly NAME_MAX bytes still passes.
    if (utf8Length(path, lastPart) >= PATH_MAX || utf8Length(lastPart, end) > NAME_MAX)
        return false;
    folder.assign(path, lastPart);
    name.assign(lastPart, dot);
    // With no dot found, dot equals end, and dot + 1 would point past the terminator.
    extension.assign(dot == end ? end : dot + 1, end);
    return true;
}

template <typename Str>
Str directoryOfImpl(const Str& path)
{
    Str folder;
    Str name;
    Str extension;
    return splitPathImpl(path.c_str(), folder, name, extension) ? folder : Str();
}

} // namespace

std::string& joinPath(std::string& base, const std::string& tail)
{
    return joinPathImpl(base, tail);
}

std::u16string& joinPath(std::u16string& base, const std::u16string& tail)
{
    return joinPathImpl(base, tail);
}

std::string joinPaths(const std::string& base, const std::string& tail)
{
    std::string joined = base;
    return joinPathImpl(joined, tail);
}

bool isAbsolutePath(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

bool isFolderName(const std::string& name)
{
    // Names that merely contain dots, such as "..." or "a.b", pass.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

bool splitPath(const char* path, std::string& folder, std::string& name, std::string& extension)
{
    return splitPathImpl(path, folder, name, extension);
}

bool splitPath(const char16_t* path, std::u16string& folder, std::u16string& name, std::u16string& extension)
{
    return splitPathImpl(path, folder, name, extension);
}

std::string directoryOf(const std::string& path)
{
    return directoryOfImpl(path);
}

std::u16string directoryOf(const std::u16string& path)
{
    return directoryOfImpl(path);
}

} // namespace quarvel::util
