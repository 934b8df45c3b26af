/*
 * Calls are written into lists and a counter of the object, and the answers come from fields that
 * the test sets beforehand. The UTF-16 overloads convert their path and hand over to the UTF-8
 * ones, so a path is recorded in one form whichever overload was called; createShellLink alone
 * keeps UTF-16. Items are heap-allocated path strings passed around as opaque handles, and
 * liveItems tells how many are still to be freed.
 */
#include "recording_shell.h"

#include "foundation/text/strings.h"

#include <algorithm>

using namespace quarvel::shell::platform;

namespace kestrane_test {

namespace {

// The recording shell's items are the paths themselves.
struct RecordedItem {
    std::string path;
};

RecordedItem* recorded(ShellItem item)
{
    // Undoes the cast in createItem, so the handle must have been made there.
    return reinterpret_cast<RecordedItem*>(item);
}

std::string utf8(const std::u16string& text)
{
    return quarvel::util::wideToUtf8(text);
}

bool listed(const std::vector<std::string>& list, const std::string& path)
{
    return std::find(list.begin(), list.end(), path) != list.end();
}

} // namespace

int RecordingShell::deleteItem(const std::string& path, std::uint32_t flags)
{
    deleted.push_back({path, flags});
    return deleteResult;
}

int RecordingShell::deleteItem(const std::u16string& path, std::uint32_t flags)
{
    return deleteItem(utf8(path), flags);
}

bool RecordingShell::isExistingFolder(const std::string& path)
{
    return listed(folders, path);
}

bool RecordingShell::isExistingFolder(const std::u16string& path)
{
    return isExistingFolder(utf8(path));
}

std::uint32_t RecordingShell::openFolder(const std::string& path)
{
    opened.push_back(path);
    return openResult;
}

std::uint32_t RecordingShell::openFolder(const std::u16string& path)
{
    return openFolder(utf8(path));
}

ShellItem RecordingShell::createItem(const std::string& path)
{
    // The match is exact: with "/a" listed, "/a/" gives null and liveItems stays as it was.
    if (!listed(folders, path) && !listed(files, path))
        return nullptr;
    ++liveItems;
    return reinterpret_cast<ShellItem>(new RecordedItem{path});
}

ShellItem RecordingShell::createItem(const std::u16string& path)
{
    return createItem(utf8(path));
}

void RecordingShell::freeItem(ShellItem item)
{
    // Each item from createItem has to come back here exactly once for the count to return to 0.
    --liveItems;
    delete recorded(item);
}

std::uint32_t RecordingShell::fileAttributes(const std::string& path)
{
    // Folders are looked up first, so a path in both lists counts as a folder.
    if (listed(folders, path))
        return FileAttributeDirectory;
    return listed(files, path) ? 0x80 : InvalidFileAttributes;
}

std::uint32_t RecordingShell::fileAttributes(const std::u16string& path)
{
    return fileAttributes(utf8(path));
}

std::int32_t RecordingShell::showItemInFolder(ShellItem folder, ShellItem item)
{
    // Copies both paths, so the record outlives the items.
    shown.push_back({recorded(folder)->path, recorded(item)->path});
    return showResult;
}

std::int32_t RecordingShell::createShellLink(const char16_t* targetPath, const char16_t* description,
    const char16_t* linkPath)
{
    // A null pointer is stored as an empty text; the flags keep it apart from an argument that was
    // really empty.
    links.push_back({!targetPath, !description, !linkPath, targetPath ? targetPath : u"",
        description ? description : u"", linkPath ? linkPath : u""});
    return linkResult;
}

} // namespace kestrane_test
