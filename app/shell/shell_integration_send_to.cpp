// The shortcut in the user's Send To folder: a desktop entry that a file
// manager offers for the chosen files.
#include "app/shell/shell_integration.h"

#include "foundation/paths/app_paths.h"
#include "foundation/product/product.h"
#include "foundation/text/strings.h"
#include "platform/app_data.h"
#include "platform/errors.h"

#include <climits>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char shortcutExtension[] = "desktop";

// What lies at the path, judged the way the shortcut is handled: a folder (or
// a link to one) is never touched.
enum class EFound { Nothing, Folder, File };

EFound whatIsAt(const std::string& path)
{
    std::error_code ec;
    const fs::file_status own = fs::symlink_status(path, ec);
    if (ec || !fs::exists(own))
        return EFound::Nothing;
    if (fs::is_directory(own) || fs::is_directory(fs::status(path, ec)))
        return EFound::Folder;
    return EFound::File;
}

} // namespace

std::u16string CShellIntegration::sendToShortcutPath() const
{
    const std::string folder = quarvel::platform::sendToDir();
    if (folder.empty())
        return {};
    const std::string name = currentProduct.name + "." + shortcutExtension;
    const std::string path = folder + "/" + name;
    // Linux's limits in place of the 259 characters of a Windows path.
    if (path.size() >= PATH_MAX || name.size() > NAME_MAX)
        return {};
    return quarvel::util::utf8ToWide(path).value_or(std::u16string());
}

SErrorCode CShellIntegration::createSendToShortcut()
{
    const std::u16string shortcut = sendToShortcutPath();
    if (shortcut.empty())
        return quarvel::err::libError(quarvel::err::EmptySendToPath);
    const std::string path = quarvel::util::wideToUtf8(shortcut);
    if (whatIsAt(path) == EFound::File)
        return quarvel::err::ok();
    if (!isBound())
        return quarvel::err::libError(quarvel::err::LibraryNotAvailable);
    // A shortcut without a target would start nothing.
    const std::u16string program = usableProgramPath();
    if (program.empty())
        return quarvel::err::libError(quarvel::err::EmptyPath);
    // Windows always has the Send To folder; here the file manager may never
    // have run, so the folder is made as the shortcut needs it.
    quarvel::util::ensureParentDirExists(QString::fromStdString(path));
    SShellError result {};
    api.createShellLinkW(&result, program.c_str(), currentProductW.name.c_str(), shortcut.c_str());
    return toErrorCode(result);
}

SErrorCode CShellIntegration::deleteSendToShortcut()
{
    const std::u16string shortcut = sendToShortcutPath();
    if (shortcut.empty())
        return quarvel::err::libError(quarvel::err::EmptySendToPath);
    const std::string path = quarvel::util::wideToUtf8(shortcut);
    if (whatIsAt(path) != EFound::File)
        return quarvel::err::ok();
    std::error_code ec;
    if (!fs::remove(path, ec) && ec)
        return {quarvel::err::Win32, static_cast<std::int32_t>(quarvel::platform::errnoToWin32(ec.value()))};
    return quarvel::err::ok();
}
