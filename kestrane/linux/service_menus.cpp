#include "kestrane/linux/service_menus.h"

#include "foundation/text/strings.h"
#include "kestrane/linux/atomic_file.h"
#include "kestrane/linux/command_line.h"
#include "kestrane/linux/desktop_entry.h"
#include "kestrane/linux/registry_tree.h"
#include "kestrane/linux/xdg_dirs.h"
#include "platform/app_data.h"
#include "platform/errors.h"
#include "platform/linux/fd_posix.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quarvel::shell::platform {

using quarvel::platform::Fd;
using quarvel::platform::forEachEntry;
using quarvel::platform::openAt;

const char* const generatedMark = "X-Kestrane-Generated=true";

namespace {

namespace os = quarvel::platform;

constexpr unsigned menuMode = 0755; // the file manager skips a service menu that is not executable
constexpr std::uint32_t errorInvalidData = 13;
constexpr std::uint32_t errorNoUnicodeTranslation = 1113;
constexpr char16_t replacementCharacter = 0xFFFD;
const char filePrefix[] = "kestrane-";
const char fileSuffix[] = ".desktop";

struct SMenuClass {
    const char16_t* registryClass;
    const char* tag;
    const char* mimeType;
};

constexpr SMenuClass menuClasses[] = {
    {u"*", "allfiles", "all/allfiles;"},
    {u"Directory", "directory", "inode/directory;"},
};

// 64-bit FNV-1a, as 16 hexadecimal digits.
class NameHash {
public:
    void add(unsigned char byte) { hash_ = (hash_ ^ byte) * 1099511628211ull; }
    std::string text() const
    {
        char digits[17];
        std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash_));
        return digits;
    }

private:
    std::uint64_t hash_ = 1469598103934665603ull;
};

// A menu's file name holds its verb's folded name and its content, so that a
// file found under the name is current: each change reads the folder's
// listing, not every menu. Another content is another file; the old one goes
// as a menu the registry no longer asks for.
std::string menuFileName(const SMenuClass& menuClass, const std::u16string& verb, const std::string& content)
{
    NameHash name;
    for (char16_t unit : foldName(verb)) {
        name.add(static_cast<unsigned char>(unit & 0xFF));
        name.add(static_cast<unsigned char>(unit >> 8));
    }
    NameHash text;
    for (char c : content)
        text.add(static_cast<unsigned char>(c));
    return filePrefix + std::string(menuClass.tag) + "-" + name.text() + "-" + text.text() + fileSuffix;
}

// The key at `path` below `node`: absent when one on the way is missing,
// unreadable when a name on the way cannot be read.
NodeLookup keyAt(pugi::xml_node node, std::initializer_list<const char16_t*> path)
{
    for (const char16_t* name : path) {
        const NodeLookup next = findKey(node, name);
        if (!next.isFound())
            return next;
        node = next.node();
    }
    return NodeLookup::found(node);
}

// Control characters other than those the format escapes have no place in a
// desktop entry.
bool isBareControl(char16_t unit)
{
    return (unit < 0x20 && unit != '\t' && unit != '\n' && unit != '\r') || unit == 0x7F;
}

// The verb as the menu shows it: what UTF-8 and the format cannot hold is
// shown as U+FFFD, as a missing glyph would be.
std::string menuName(std::u16string verb)
{
    for (std::size_t i = 0; i < verb.size(); ++i)
        if (isBareControl(verb[i]) || isLoneSurrogate(verb, i))
            verb[i] = replacementCharacter;
    return util::wideToUtf8(verb);
}

// The command runs as written or not at all: 0 and its UTF-8 text, or why
// it has none.
std::uint32_t menuCommand(const std::u16string& command, std::string& text)
{
    for (std::size_t i = 0; i < command.size(); ++i) {
        if (isLoneSurrogate(command, i))
            return errorNoUnicodeTranslation;
        if (isBareControl(command[i]))
            return errorInvalidData;
    }
    text = util::wideToUtf8(command);
    return 0;
}

std::string menuFile(const SMenuClass& menuClass, const std::string& name, const std::string& command)
{
    std::string file = "[Desktop Entry]\nType=Service\nX-KDE-ServiceTypes=KonqPopupMenu/Plugin\nMimeType=";
    file += menuClass.mimeType;
    file += "\nActions=kestraneVerb;\n";
    file += generatedMark;
    file += "\n\n[Desktop Action kestraneVerb]\nName=" + escapeDesktopValue(name);
    file += "\nExec=" + escapeDesktopValue(desktopExecLine(splitWindowsCommandLine(command))) + "\n";
    return file;
}

std::string verbKeyText(const SMenuClass& menuClass, const pugi::xml_node& verbKey)
{
    return menuClass.tag + std::string(":") + verbKey.attribute("id").value();
}

// Adds the menu of one verb key to the plan when it asks for one; false with
// `error` set when it asks for one that cannot be written, or when a name or
// text it needs is not UTF-8 in the file.
bool planVerb(const SMenuClass& menuClass, const pugi::xml_node& verbKey, SMenuPlan& plan, std::uint32_t& error)
{
    const auto unreadable = [&error] {
        error = errorNoUnicodeTranslation;
        return false;
    };
    const NodeLookup tag = findValue(verbKey, u"ApplicationId");
    const NodeLookup commandKey = findKey(verbKey, u"command");
    if (tag.isUnreadable() || commandKey.isUnreadable())
        return unreadable();
    const NodeLookup command = commandKey.isFound() ? findValue(commandKey.node(), u"") : NodeLookup::absent();
    const std::optional<std::u16string> tagText = tag.isFound() ? valueText(tag.node()) : std::u16string();
    if (command.isUnreadable() || !tagText)
        return unreadable();
    if (tagText->empty() || command.isAbsent())
        return true;
    const std::optional<std::u16string> verb = nodeName(verbKey);
    const std::optional<std::u16string> commandLine = valueText(command.node());
    if (!verb || !commandLine)
        return unreadable();
    std::string commandText;
    if ((error = menuCommand(*commandLine, commandText)) != 0)
        return false;
    std::string content = menuFile(menuClass, menuName(*verb), commandText);
    std::string file = menuFileName(menuClass, *verb, content);
    plan.files.emplace(std::move(file), std::move(content));
    return true;
}

// The content of the regular file `name` in the folder `folderFd`; false
// when it is none or cannot be read.
bool readSmallFile(int folderFd, const char* name, std::string& content)
{
    Fd file;
    struct stat st {};
    if (openAt(folderFd, name, O_RDONLY | O_NONBLOCK | O_NOCTTY, file) != 0 || ::fstat(file.get(), &st) != 0
        || !S_ISREG(st.st_mode))
        return false;
    content.clear();
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(file.get(), chunk, sizeof chunk);
        if (n == 0)
            return true;
        if (n > 0)
            content.append(chunk, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            return false;
    }
}

bool isGeneratedName(const std::string& name)
{
    const std::size_t prefix = sizeof filePrefix - 1;
    const std::size_t suffix = sizeof fileSuffix - 1;
    return name.size() > prefix + suffix && name.compare(0, prefix, filePrefix) == 0
        && name.compare(name.size() - suffix, suffix, fileSuffix) == 0;
}

bool isRegularFile(int folder, const dirent& entry)
{
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_REG;
    struct stat st {};
    return ::fstatat(folder, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// Removes from the open menu folder `dir` the generated menus the plan lacks,
// and the temporary files of menus; `present` gets the planned menus the
// folder holds. 0, or the first failure met; everything else is still done.
std::uint32_t tidyMenuFolder(int dir, const SMenuPlan& plan, std::set<std::string>& present)
{
    std::uint32_t result = 0;
    const int listed = forEachEntry(dir, [&](const dirent& entry) {
        const std::string name = entry.d_name;
        // Every menu is written under the registry lock the caller holds, so
        // a temporary file of a menu belongs to a writer that died before
        // its rename.
        if (isGeneratedName(temporaryTarget(name))) {
            ::unlinkat(dir, entry.d_name, 0);
            return;
        }
        if (!isGeneratedName(name))
            return;
        if (plan.files.count(name)) {
            if (isRegularFile(dir, entry))
                present.insert(name);
            return;
        }
        std::string content;
        if (readSmallFile(dir, entry.d_name, content)
            && content.find(std::string("\n") + generatedMark + "\n") != std::string::npos
            && ::unlinkat(dir, entry.d_name, 0) != 0 && !result)
            result = os::errnoToWin32(errno);
    });
    return result ? result : os::errnoToWin32(listed);
}

} // namespace

std::string serviceMenuFolder()
{
    const std::string data = os::userDataDir();
    return data.empty() ? data : data + "/kio/servicemenus";
}

std::string menuVerbOf(const pugi::xml_node& node)
{
    std::vector<pugi::xml_node> path;
    for (pugi::xml_node up = node; up && up.parent(); up = up.parent())
        path.insert(path.begin(), up);
    // A name that cannot be read is none of those below.
    const auto isNamed = [&path](std::size_t level, const char16_t* name) {
        const std::optional<std::u16string> stored = nodeName(path[level]);
        return stored && sameName(*stored, name);
    };
    // registry, Software, Classes, the class, shell, the verb
    if (path.size() < 6 || !isNamed(1, u"Software") || !isNamed(2, u"Classes") || !isNamed(4, u"shell"))
        return {};
    for (const auto& menuClass : menuClasses)
        if (isNamed(3, menuClass.registryClass))
            return verbKeyText(menuClass, path[5]);
    return {};
}

SMenuPlan planServiceMenus(const pugi::xml_node& registryRoot)
{
    SMenuPlan plan;
    for (const auto& menuClass : menuClasses) {
        const NodeLookup shellKey = keyAt(registryRoot, {u"Software", u"Classes", menuClass.registryClass, u"shell"});
        if (shellKey.isUnreadable()) {
            // A key name on the way that is not UTF-8: the verbs below cannot be found.
            if (!plan.refusal)
                plan.refusal = errorNoUnicodeTranslation;
            continue;
        }
        for (const pugi::xml_node& verbKey : subkeys(shellKey.node())) {
            std::uint32_t error = 0;
            if (planVerb(menuClass, verbKey, plan, error))
                continue;
            plan.refusedVerbs.emplace(verbKeyText(menuClass, verbKey), error);
            if (!plan.refusal)
                plan.refusal = error;
        }
    }
    return plan;
}

std::uint32_t writeServiceMenus(const SMenuPlan& plan, const std::string& folder)
{
    if (folder.empty())
        return 0;
    std::uint32_t result = plan.refusal;
    const auto fail = [&](std::uint32_t error) {
        if (!result)
            result = error;
    };
    std::set<std::string> present;
    Fd dir;
    if (const int err = openAt(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY, dir); !err)
        fail(tidyMenuFolder(dir.get(), plan, present));
    else if (err != ENOENT)
        fail(os::errnoToWin32(err));
    if (plan.files.size() == present.size())
        return result;
    if (const int err = makeFolders(folder)) {
        fail(os::errnoToWin32(err));
        return result;
    }
    for (const auto& [name, content] : plan.files)
        if (!present.count(name))
            if (const std::uint32_t rc = writeFileAtomically(folder + "/" + name, content, menuMode))
                fail(rc);
    return result;
}

} // namespace quarvel::shell::platform
