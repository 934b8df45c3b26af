/*
 * Checks a caller's path or texts, hands them to an IShell and turns the answer into an
 * SShellError. Null arguments are refused before the shell is called. Deletion results go through
 * resolveShellError and HRESULTs through fromHresult, while opening a folder reports the system's
 * number directly.
 */
#include "kestrane/shell_operations.h"

#include "foundation/paths/path_utils.h"
#include "kestrane/delete_checks.h"
#include "kestrane/text_forms.h"

namespace quarvel::shell {

using namespace platform;

namespace {

constexpr std::uint32_t codePathNotFound = 3;

// Confirmation is off even with showUi. Recycle bin without UI gives 0x40 | 0x4 | 0x10 | 0x200 |
// 0x400 = 0x654; permanent deletion with UI gives 0x10.
std::uint32_t deleteFlags(bool toRecycleBin, bool showUi)
{
    std::uint32_t flags = FofNoConfirmation;
    if (toRecycleBin)
        flags |= FofAllowUndo;
    if (!showUi)
        flags |= FofSilent | FofNoConfirmation | FofNoConfirmMkdir | FofNoErrorUi;
    return flags;
}

// Never shortens the text below `keep` characters: "///" trimmed of "/" with keep 1 leaves "/".
template <typename Char>
void trimTrailing(Text<Char>& text, const Text<Char>& set, std::size_t keep = 0)
{
    while (text.size() > keep && set.find(text.back()) != Text<Char>::npos)
        text.pop_back();
}

// Releases an item on every way out.
class ItemHolder {
public:
    ItemHolder(IShell& shell, ShellItem item)
        : shell_(shell)
        , item_(item)
    {
    }
    ~ItemHolder()
    {
        if (item_)
            shell_.freeItem(item_);
    }
    // A copy would free the same item a second time.
    ItemHolder(const ItemHolder&) = delete;
    ItemHolder& operator=(const ItemHolder&) = delete;
    ShellItem get() const { return item_; }

private:
    IShell& shell_;
    ShellItem item_;
};

} // namespace

template <typename Char>
SShellError deleteDirectory(IShell& shell, const Char* pathText, bool toRecycleBin, bool showUi)
{
    if (!pathText)
        return invalidArgument();
    Text<Char> path = copyText(pathText);
    // Done before the checks, so they judge the same text that the shell receives.
    toShellSeparators(path);
    if (path.empty())
        return invalidArgument();
    // The same code resolveShellError gives for 0x81. A path of exactly the maximum length passes.
    if (path.size() > maxShellPathLength())
        return shellResult(CategoryOwn, 1013);
    // A refusal is a file-operation number too, so it takes the same mapping and the shell is not
    // called.
    if (const int refused = checkDeletablePath(path))
        return resolveShellError(refused);
    // Success comes back as {CategoryOs, 0}, so callers must look at the code, not the category.
    return resolveShellError(shell.deleteItem(path, deleteFlags(toRecycleBin, showUi)));
}

template <typename Char>
SShellError openFolder(IShell& shell, const Char* pathText)
{
    if (!pathText || !*pathText)
        return invalidArgument();
    Text<Char> path = copyText(pathText);
    // Blanks go first, since they may hide a separator: "/tmp/ " becomes "/tmp/" and then "/tmp".
    trimTrailing(path, literal<Char>(" \r\n\t"));
    trimTrailing(path, literal<Char>("\\/"), keptRootLength(path));
    // On Windows openFolder uses the "open" verb, which would launch a file, so only a folder may
    // go on.
    if (!shell.isExistingFolder(path))
        return shellResult(CategoryOs, codePathNotFound);
    // A folder that did not open is a failure the caller must hear of.
    const std::uint32_t rc = shell.openFolder(path);
    return shellResult(rc == 0 ? CategoryNone : CategoryOs, rc);
}

template <typename Char>
SShellError openFolderAndSelectItem(IShell& shell, const Char* pathText)
{
    if (!pathText || !*pathText)
        return invalidArgument();
    const Text<Char> path = copyText(pathText);
    const ItemHolder item(shell, shell.createItem(path));
    if (!item.get())
        return invalidArgument();
    const std::uint32_t attributes = shell.fileAttributes(path);
    // A path whose attributes cannot be read is treated as a folder. A folder is its own
    // `folderPath`; a file uses the directory it lies in.
    const bool isFolder = attributes == InvalidFileAttributes || (attributes & FileAttributeDirectory) != 0;
    const Text<Char> folderPath = isFolder ? path : util::directoryOf(path);
    // Both holders live until showItemInFolder has returned, and are then released in reverse
    // order, also on the early return.
    const ItemHolder folder(shell, shell.createItem(folderPath));
    if (!folder.get())
        return invalidArgument();
    return fromHresult(shell.showItemInFolder(folder.get(), item.get()));
}

SShellError createShellLink(IShell& shell, const char16_t* targetPath, const char16_t* description,
    const char16_t* linkPath)
{
    // Only null is refused; an empty text goes on to the shell.
    if (!targetPath || !description || !linkPath)
        return invalidArgument();
    const std::u16string target = copyText(targetPath);
    const std::u16string text = copyText(description);
    const std::u16string link = copyText(linkPath);
    return fromHresult(shell.createShellLink(target.c_str(), text.c_str(), link.c_str()));
}

SShellError createShellLink(IShell& shell, const char* targetPath, const char* description, const char* linkPath)
{
    if (!targetPath || !description || !linkPath)
        return invalidArgument();
    // `converted` points into these strings, so they must stay alive and unchanged until the shell
    // call returns.
    std::u16string texts[3];
    const char16_t* converted[3] = {};
    const char* given[3] = {targetPath, description, linkPath};
    for (int i = 0; i < 3; ++i)
        if (systemTextToUtf16(given[i], texts[i]))
            converted[i] = texts[i].c_str();
    return fromHresult(shell.createShellLink(converted[0], converted[1], converted[2]));
}

// createShellLink is a pair of plain overloads and needs no instantiation.
template SShellError deleteDirectory<char>(IShell&, const char*, bool, bool);
template SShellError deleteDirectory<char16_t>(IShell&, const char16_t*, bool, bool);
template SShellError openFolder<char>(IShell&, const char*);
template SShellError openFolder<char16_t>(IShell&, const char16_t*);
template SShellError openFolderAndSelectItem<char>(IShell&, const char*);
template SShellError openFolderAndSelectItem<char16_t>(IShell&, const char16_t*);

} // namespace quarvel::shell
