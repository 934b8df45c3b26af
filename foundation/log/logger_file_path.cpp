#include "foundation/log/logger_file_path.h"

#include "foundation/product/product.h"
#include "platform/app_data.h"

namespace quarvel::logger {

namespace {

bool isFolderName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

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
    if (!product || dataDir.empty() || !isFolderName(organisation) || !isFolderName(product->name))
        return {};
    return dataDir + "/" + organisation + "/" + product->name + "/" + asciiLower(product->name) + ".log";
}

} // namespace quarvel::logger
