#include "app/settings/app_settings.h"

#include "app/app_identity.h"
#include "foundation/product/product.h"

#include "platform/private_file.h"

#include <QFile>

namespace quarvel {

namespace {

QString productFolderName(std::uint32_t productId)
{
    const SProductInfo* product = findProduct(productId);
    return product ? QString::fromStdString(product->name) : QStringLiteral("Unknown");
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
    // QSettings replaces the file through a temporary copy that takes the
    // permissions of the existing file, so a file that exists with 0600 before
    // the first write keeps 0600 for ever.
    platform::preparePrivateFile(QFile::encodeName(fileName()).toStdString());
}

} // namespace quarvel

CAppSettings::CAppSettings() : quarvel::AppSettings(currentProductId) {}
