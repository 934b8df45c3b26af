#include "foundation/log/logger_file_path.h"

#include "foundation/paths/path_utils.h"
#include "foundation/product/product.h"
#include "platform/app_data.h"

namespace quarvel::logger {

namespace {

std::string asciiLower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

} // namespace

std::string logFilePath(const std::string& organisation)
{
    const SProductInfo* product = findProduct(currentProductId);
    const std::string dataDir = platform::userDataDir();
    if (!product || dataDir.empty() || !util::isFolderName(organisation) || !util::isFolderName(product->name))
        return {};
    return dataDir + "/" + organisation + "/" + product->name + "/" + asciiLower(product->name) + ".log";
}

} // namespace quarvel::logger
