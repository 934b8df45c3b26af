#include "kestrane/linux/service_menus.h"

#include "foundation/text/strings.h"
#include "kestrane/linux/command_line.h"
#include "kestrane/linux/atomic_file.h"
#include "kestrane/linux/desktop_entry.h"
#include "kestrane/linux/registry_tree.h"
#include "kestrane/linux/xdg_dirs.h"
#include "platform/app_data.h"

#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace quarvel::shell::platform {

const char* const generatedMark = "X-Kestrane-Generated=true";

namespace {

constexpr unsigned menuMode = 0755; // the file manager skips a service menu that is not executable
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

std::string nameHash(const std::u16string& verb)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (char16_t unit : foldName(verb)) {
        hash = (hash ^ (unit & 0xFF)) * 1099511628211ull;
        hash = (hash ^ (unit >> 8)) * 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

pugi::xml_node keyAt(pugi::xml_node node, std::initializer_list<const char16_t*> path)
{
    for (const char16_t* name : path)
        if (node)
            node = findKey(node, name);
    return node;
}

std::string menuFile(const SMenuClass& menuClass, const std::u16string& verb, const std::string& command)
{
    std::ostringstream file;
    file << "[Desktop Entry]\n"
         << "Type=Service\n"
         << "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
         << "MimeType=" << menuClass.mimeType << "\n"
         << "Actions=kestraneVerb;\n"
         << generatedMark << "\n\n"
         << "[Desktop Action kestraneVerb]\n"
         << "Name=" << escapeDesktopValue(util::wideToUtf8(verb)) << "\n"
         << "Exec=" << escapeDesktopValue(desktopExecLine(splitWindowsCommandLine(command))) << "\n";
    return file.str();
}

// File name -> content of every menu the registry asks for.
std::map<std::string, std::string> wantedMenus(const pugi::xml_node& root)
{
    std::map<std::string, std::string> menus;
    for (const auto& menuClass : menuClasses) {
        const pugi::xml_node shellKey = keyAt(root, {u"Software", u"Classes", menuClass.registryClass, u"shell"});
        if (!shellKey)
            continue;
        for (const pugi::xml_node& verbKey : subkeys(shellKey)) {
            const pugi::xml_node tag = findValue(verbKey, u"ApplicationId");
            const pugi::xml_node commandKey = findKey(verbKey, u"command");
            const pugi::xml_node command = commandKey ? findValue(commandKey, u"") : pugi::xml_node();
            if (!tag || valueText(tag).empty() || !command)
                continue;
            const std::u16string verb = nodeName(verbKey);
            const std::string name = filePrefix + std::string(menuClass.tag) + "-" + nameHash(verb) + fileSuffix;
            menus[name] = menuFile(menuClass, verb, util::wideToUtf8(valueText(command)));
        }
    }
    return menus;
}

bool readFile(const std::string& path, std::string& content)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    content = text.str();
    return true;
}

bool isGeneratedName(const std::string& name)
{
    const std::size_t prefix = sizeof filePrefix - 1;
    const std::size_t suffix = sizeof fileSuffix - 1;
    return name.size() > prefix + suffix && name.compare(0, prefix, filePrefix) == 0
        && name.compare(name.size() - suffix, suffix, fileSuffix) == 0;
}

} // namespace

std::string serviceMenuFolder()
{
    const std::string data = quarvel::platform::userDataDir();
    return data.empty() ? data : data + "/kio/servicemenus";
}

void writeServiceMenus(const pugi::xml_node& registryRoot, const std::string& folder)
{
    const auto menus = wantedMenus(registryRoot);
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            std::string content;
            if (isGeneratedName(name) && !menus.count(name) && readFile(folder + "/" + name, content)
                && content.find(std::string("\n") + generatedMark + "\n") != std::string::npos)
                ::unlink((folder + "/" + name).c_str());
        }
        ::closedir(dir);
    }
    if (menus.empty() || !makeFolders(folder))
        return;
    for (const auto& [name, content] : menus) {
        std::string existing;
        if (readFile(folder + "/" + name, existing) && existing == content && ::access((folder + "/" + name).c_str(), X_OK) == 0)
            continue;
        writeFileAtomically(folder + "/" + name, content, menuMode);
    }
}

} // namespace quarvel::shell::platform
