#include "app/network/system_proxy_query.h"

#include "app/network/proxy_entry.h"
#include "platform/system_proxy.h"

namespace thisapp {

SErrorCode getWinHttpDefaultProxy(NetProxyA& proxy)
{
    NetProxyA found;
    std::string entry;
    if (quarvel::platform::environmentProxy(entry)) {
        found.type = 1;
        splitProxyEntry(found.host, found.port, entry);
    }
    proxy = found;
    return {};
}

SErrorCode getIeProxyForCurrentUser(NetProxyA& proxy)
{
    std::string entry;
    const std::uint32_t error = quarvel::platform::userProxyForUrl(connectionTestUrl, entry);
    if (error != 0)
        return {quarvel::err::Win32, static_cast<std::int32_t>(error)};
    NetProxyA found;
    if (!entry.empty()) {
        found.type = 1;
        splitProxyEntry(found.host, found.port, entry);
    }
    proxy = found;
    return {};
}

SErrorCode querySystemProxy(NetProxyA& proxy)
{
    NetProxyA found;
    SErrorCode error = getWinHttpDefaultProxy(found);
    if (error.code != 0 || isProxyEmpty(found)) {
        found = NetProxyA();
        error = getIeProxyForCurrentUser(found);
    }
    if (error.code == 0)
        proxy = found;
    return error;
}

} // namespace thisapp
