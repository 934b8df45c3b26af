#include "platform/system_proxy.h"

#include <algorithm>

namespace quarvel::platform {

std::string reduceProxyAddress(const std::string& address)
{
    std::string rest = address;
    const auto scheme = rest.find("://");
    if (scheme != std::string::npos)
        rest.erase(0, scheme + 3);
    rest.erase(std::min(rest.find_first_of("/?#"), rest.size()));
    // The password may itself hold an "@"; the host follows the last one.
    const auto at = rest.rfind('@');
    if (at != std::string::npos)
        rest.erase(0, at + 1);
    return rest;
}

} // namespace quarvel::platform
