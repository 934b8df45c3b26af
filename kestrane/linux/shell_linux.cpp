#include "kestrane/linux/shell_linux.h"

#include "foundation/text/strings.h"
#include "kestrane/linux/atomic_file.h"
#include "kestrane/linux/desktop_entry.h"
#include "kestrane/linux/safe_delete.h"
#include "kestrane/linux/trash.h"
#include "platform/errors.h"

#include <gio/gio.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quarvel::shell::platform {

struct ShellItemObject {
    std::string path;
};

namespace {

using quarvel::platform::ErrorAccessDenied;
using quarvel::platform::ErrorFileNotFound;
using quarvel::platform::ErrorTimeout;

constexpr std::uint32_t errorNoAssociation = 1155;
constexpr std::int32_t hresultFail = static_cast<std::int32_t>(0x80004005u);
constexpr std::int32_t hresultInvalidArg = static_cast<std::int32_t>(0x80070057u);
constexpr int showItemsTimeoutMs = 5000;
constexpr std::uint32_t fileAttributeNormal = 0x80;

std::int32_t hresultFromWin32(std::uint32_t code)
{
    return code == 0 ? 0 : static_cast<std::int32_t>(0x80070000u | (code & 0xFFFF));
}

std::string narrow(const std::u16string& path)
{
    return util::wideToUtf8(path);
}

// Frees a GError on every way out.
struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder()
    {
        if (error)
            g_error_free(error);
    }
};

std::uint32_t launchError(const GError* error)
{
    if (error->domain == G_SPAWN_ERROR)
        return error->code == G_SPAWN_ERROR_ACCES || error->code == G_SPAWN_ERROR_PERM ? ErrorAccessDenied
                                                                                       : ErrorFileNotFound;
    return errorNoAssociation;
}

bool hasSessionBus()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    return runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0;
}

bool isServiceMissing(const GError* error)
{
    return error->domain == G_DBUS_ERROR
        && (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER
            || error->code == G_DBUS_ERROR_UNKNOWN_METHOD || error->code == G_DBUS_ERROR_UNKNOWN_OBJECT
            || error->code == G_DBUS_ERROR_UNKNOWN_INTERFACE);
}

// Asks the file manager to show the item; an HRESULT, with `missing` set when
// no file manager offers the service.
std::int32_t callShowItems(const std::string& itemPath, bool& missing)
{
    missing = true;
    if (!hasSessionBus())
        return hresultFail;
    ErrorHolder holder;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &holder.error);
    if (!bus)
        return hresultFail;
    GFile* file = g_file_new_for_path(itemPath.c_str());
    gchar* uri = g_file_get_uri(file);
    g_object_unref(file);
    const gchar* uris[] = {uri, nullptr};
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.FileManager1",
        "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "ShowItems",
        g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, showItemsTimeoutMs, nullptr,
        &holder.error);
    g_free(uri);
    g_object_unref(bus);
    if (reply) {
        g_variant_unref(reply);
        missing = false;
        return 0;
    }
    missing = isServiceMissing(holder.error);
    if (g_error_matches(holder.error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT))
        return hresultFromWin32(ErrorTimeout);
    return hresultFail;
}

std::string linkName(const std::string& linkPath)
{
    std::string name = linkPath.substr(linkPath.find_last_of('/') + 1);
    const std::string suffix = ".desktop";
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.erase(name.size() - suffix.size());
    return name;
}

} // namespace

int LinuxShell::deleteItem(const std::string& path, std::uint32_t flags)
{
    return ((flags & FofAllowUndo) ? moveToTrash(path) : deletePermanently(path)).value();
}

int LinuxShell::deleteItem(const std::u16string& path, std::uint32_t flags)
{
    return deleteItem(narrow(path), flags);
}

bool LinuxShell::isExistingFolder(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::access(path.c_str(), F_OK) == 0 && ::stat(path.c_str(), &st) == 0
        && S_ISDIR(st.st_mode);
}

bool LinuxShell::isExistingFolder(const std::u16string& path)
{
    return isExistingFolder(narrow(path));
}

std::uint32_t LinuxShell::openFolder(const std::string& path)
{
    GFile* file = g_file_new_for_path(path.c_str());
    gchar* uri = g_file_get_uri(file);
    g_object_unref(file);
    ErrorHolder holder;
    const gboolean launched = g_app_info_launch_default_for_uri(uri, nullptr, &holder.error);
    g_free(uri);
    return launched ? 0 : launchError(holder.error);
}

std::uint32_t LinuxShell::openFolder(const std::u16string& path)
{
    return openFolder(narrow(path));
}

ShellItem LinuxShell::createItem(const std::string& path)
{
    struct stat st {};
    if (path.empty() || path[0] != '/' || ::lstat(path.c_str(), &st) != 0)
        return nullptr;
    return new ShellItemObject{path};
}

ShellItem LinuxShell::createItem(const std::u16string& path)
{
    return createItem(narrow(path));
}

void LinuxShell::freeItem(ShellItem item)
{
    delete item;
}

std::uint32_t LinuxShell::fileAttributes(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return InvalidFileAttributes;
    return S_ISDIR(st.st_mode) ? FileAttributeDirectory : fileAttributeNormal;
}

std::uint32_t LinuxShell::fileAttributes(const std::u16string& path)
{
    return fileAttributes(narrow(path));
}

std::int32_t LinuxShell::showItemInFolder(ShellItem folder, ShellItem item)
{
    if (!folder || !item)
        return hresultInvalidArg;
    bool missing = false;
    const std::int32_t hr = callShowItems(item->path, missing);
    if (!missing)
        return hr;
    return hresultFromWin32(openFolder(folder->path));
}

std::int32_t LinuxShell::createShellLink(const char16_t* targetPath, const char16_t* description,
    const char16_t* linkPath)
{
    if (!targetPath || !description || !linkPath)
        return hresultInvalidArg;
    const std::string target = narrow(targetPath);
    const std::string link = narrow(linkPath);
    const std::string comment = narrow(description);
    std::string entry = "[Desktop Entry]\nType=Application\nName=" + escapeDesktopValue(linkName(link)) + "\n";
    if (!comment.empty())
        entry += "Comment=" + escapeDesktopValue(comment) + "\n";
    entry += "Exec=" + escapeDesktopValue(quoteExecArgument(target) + " %F") + "\n";
    return hresultFromWin32(writeFileAtomically(link, entry, 0644));
}

std::unique_ptr<IShell> makeSystemShell()
{
    return std::make_unique<LinuxShell>();
}

std::size_t maxShellPathLength()
{
    return PATH_MAX - 1;
}

std::size_t absoluteRootLength(const std::string& path)
{
    return !path.empty() && path[0] == '/' ? 1 : 0;
}

std::size_t absoluteRootLength(const std::u16string& path)
{
    return !path.empty() && path[0] == u'/' ? 1 : 0;
}

std::size_t keptRootLength(const std::string& path)
{
    return absoluteRootLength(path);
}

std::size_t keptRootLength(const std::u16string& path)
{
    return absoluteRootLength(path);
}

char shellSeparator()
{
    return '/';
}

void toShellSeparators(std::string&)
{
}

void toShellSeparators(std::u16string&)
{
}

bool systemTextToUtf16(const std::string& text, std::u16string& wide)
{
    std::optional<std::u16string> decoded = util::utf8ToWide(text);
    if (!decoded)
        return false;
    wide = std::move(*decoded);
    return true;
}

} // namespace quarvel::shell::platform
