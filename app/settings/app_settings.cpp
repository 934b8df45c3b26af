#include "app/settings/app_settings.h"

#include "app/app_identity.h"
#include "app/settings/settings_file.h"
#include "foundation/product/product.h"
#include "platform/private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace quarvel {

namespace {

QString productFolderName(std::uint32_t productId)
{
    const SProductInfo* product = findProduct(productId);
    return product ? QString::fromStdString(product->name) : QStringLiteral("Unknown");
}

// Where Qt's native format keeps the settings of the user's scope.
QString settingsFilePath(std::uint32_t productId)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
        + QString::fromUtf8(organisationNameText) + QLatin1Char('/') + productFolderName(productId)
        + QStringLiteral(".conf");
}

// The path QSettings gets. Opening a FIFO would wait for a writer and a
// device may never end, so anything but a regular file (or none yet) is
// replaced by a path below /dev/null, which cannot exist: the store starts
// with the defaults and writes nothing. The reader checks the opened file
// again (settings_file.cpp).
QString usablePath(const QString& path)
{
    settings::logPendingSettingsProblems();
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        settings::reportSettingsFileProblem("The settings file " + path.toStdString()
                                            + " is not a regular file; it is passed over and the defaults used");
        return QDir::cleanPath(QStringLiteral("/dev/null/") + path);
    }
    // QSettings replaces the file through a temporary copy that takes the
    // permissions of the existing file, so a file that exists with 0600 before
    // the first write keeps 0600 for ever.
    platform::preparePrivateFile(QFile::encodeName(path).toStdString());
    return path;
}

} // namespace

QString settingsRegistryPath(std::uint32_t productId)
{
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\") + QString::fromUtf8(organisationNameText)
        + QLatin1Char('\\') + productFolderName(productId) + QLatin1Char('\\');
}

AppSettings::AppSettings(std::uint32_t productId)
    : QSettings(usablePath(settingsFilePath(productId)), settings::settingsFileFormat()), productId(productId)
{
}

} // namespace quarvel

CAppSettings::CAppSettings() : quarvel::AppSettings(currentProductId) {}
