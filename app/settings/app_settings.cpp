#include "app/settings/app_settings.h"

#include "app/app_identity.h"
#include "foundation/product/product.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel {

namespace {

QString productFolderName(std::uint32_t productId)
{
    const SProductInfo* product = findProduct(productId);
    return product ? QString::fromStdString(product->name) : QStringLiteral("Unknown");
}

// Tightens a folder or file that we own to `mode`; a symbolic link is left
// alone (its target may belong to someone else).
void restrictOwned(const QByteArray& path, mode_t mode, bool folder)
{
    struct stat info{};
    if (::lstat(path.constData(), &info) != 0 || S_ISLNK(info.st_mode) || info.st_uid != ::getuid())
        return;
    if ((folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode)) && (info.st_mode & 07777) != mode)
        ::chmod(path.constData(), mode);
}

// QSettings replaces the file through a temporary copy that takes the
// permissions of the existing file, so a file that exists with 0600 before the
// first write keeps 0600 for ever.
void preparePrivateFile(const QString& filePath)
{
    if (filePath.isEmpty())
        return;
    const QFileInfo file(filePath);
    const QByteArray folder = QFile::encodeName(file.absolutePath());
    // Above the organisation folder is the user's configuration folder, whose
    // permissions are not ours to choose.
    if (!QDir().mkpath(QFileInfo(file.absolutePath()).absolutePath()))
        return;
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return;
    restrictOwned(folder, 0700, true);
    const QByteArray path = QFile::encodeName(filePath);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    restrictOwned(path, 0600, false);
}

} // namespace

QString settingsRegistryPath(std::uint32_t productId)
{
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\") + QString::fromUtf8(organisationNameText)
        + QLatin1Char('\\') + productFolderName(productId) + QLatin1Char('\\');
}

AppSettings::AppSettings(std::uint32_t productId)
    : QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromUtf8(organisationNameText),
                productFolderName(productId)),
      productId(productId)
{
    preparePrivateFile(fileName());
}

} // namespace quarvel

CAppSettings::CAppSettings() : quarvel::AppSettings(currentProductId) {}
