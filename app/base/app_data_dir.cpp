/*
 * Composes a product's per-user folder from the user's data folder, the organisation name and the
 * product's catalogue name, and can create it on request. The path is complete before the disk is
 * touched, so the caller gets the same text whether or not the folder exists.
 */
#include "app/base/base_app.h"

#include "app/app_identity.h"
#include "foundation/log/logger_levels.h"
#include "foundation/log/logger_record.h"
#include "foundation/paths/app_paths.h"
#include "foundation/paths/path_utils.h"
#include "foundation/product/product.h"
#include "platform/app_data.h"

namespace quarvel {

std::string productNameById(std::uint32_t productId)
{
    const SProductInfo* product = findProduct(productId);
    return product ? product->name : std::string();
}

std::string applicationDataDir(std::uint32_t productId, bool create)
{
    const std::string dataDir = platform::userDataDir();
    const std::string product = productNameById(productId);
    // An unknown id arrives here as an empty product name. Both names are checked because they are
    // joined into the path as they stand.
    if (dataDir.empty() || !util::isFolderName(product) || !util::isFolderName(organisationNameText))
        return {};
    const std::string folder = util::joinPaths(util::joinPaths(dataDir, organisationNameText), product);
    if (create && !util::directoryExists(folder) && !util::ensureDirExists(QString::fromStdString(folder))) {
        using namespace logger::internal;
        LogRec<char>(LogSender<char>::instance(), logger::Warning, "baseapp")
            << "Cannot create the application data folder " << folder;
    }
    return folder;
}

} // namespace quarvel
