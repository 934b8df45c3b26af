#include "app/network/system_proxy_query.h"

#include "platform/system_proxy.h"

namespace thisapp {

namespace {

// An HTTP proxy entry ("host:port") read into `proxy`. One that names no
// host ("http://:3128") is refused, as libcurl refuses it: an empty record
// would mean a direct connection.
SErrorCode readHttpEntry(NetProxyA& proxy, const std::string& entry)
{
    proxy.type = 1;
    splitProxyEntry(proxy.host, proxy.port, entry);
    if (proxy.host.empty())
        return quarvel::err::libError(quarvel::err::ProxyAddressInvalid);
    return {};
}

} // namespace

std::string urlHost(const std::string& url)
{
    const std::string authority = quarvel::platform::reduceProxyAddress(url);
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        return close == std::string::npos ? authority : authority.substr(0, close + 1);
    }
    return authority.substr(0, authority.find(':'));
}

SErrorCode getWinHttpDefaultProxy(NetProxyA& proxy, const std::string& url, bool* bypassed)
{
    using quarvel::platform::EEnvironmentProxy;
    if (bypassed)
        *bypassed = false;
    NetProxyA found;
    std::string entry;
    const std::string scheme = quarvel::platform::proxyScheme(url);
    switch (quarvel::platform::environmentProxy(scheme.empty() ? "http" : scheme, urlHost(url), entry)) {
    case EEnvironmentProxy::Http:
        if (const SErrorCode refused = readHttpEntry(found, entry); refused.code != 0)
            return refused;
        break;
    case EEnvironmentProxy::NotHttp:
        return quarvel::err::libError(quarvel::err::SystemProxyNotHttp);
    case EEnvironmentProxy::Bypassed:
        if (bypassed)
            *bypassed = true;
        break;
    case EEnvironmentProxy::None:
        break;
    }
    proxy = found;
    return {};
}

SErrorCode getIeProxyForCurrentUser(NetProxyA& proxy, const std::string& url, const UserProxyQuery& user)
{
    using quarvel::platform::EUserProxy;
    std::vector<std::string> proxies;
    const std::uint32_t error = user(url, proxies);
    if (error != 0)
        return {quarvel::err::Win32, static_cast<std::int32_t>(error)};
    NetProxyA found;
    std::string entry;
    switch (quarvel::platform::readUserProxies(proxies, entry)) {
    case EUserProxy::Http:
        if (const SErrorCode refused = readHttpEntry(found, entry); refused.code != 0)
            return refused;
        break;
    case EUserProxy::NotHttp:
        return quarvel::err::libError(quarvel::err::SystemProxyNotHttp);
    case EUserProxy::Direct:
        break;
    }
    proxy = found;
    return {};
}

SErrorCode querySystemProxy(NetProxyA& proxy, const std::string& url, const UserProxyQuery& user)
{
    NetProxyA found;
    bool bypassed = false;
    SErrorCode error = getWinHttpDefaultProxy(found, url, &bypassed);
    // A machine-wide proxy the check cannot use is refused, and one with a
    // port that is no port is kept, for the check to refuse: asking the
    // desktop's settings instead could go direct.
    if (error.code != 0)
        return error;
    if (!bypassed && found.host.empty()) {
        found = NetProxyA();
        error = getIeProxyForCurrentUser(found, url, user);
    }
    if (error.code == 0)
        proxy = found;
    return error;
}

bool systemProxyServesHttps(const NetProxyA& proxy, const std::string& url, const UserProxyQuery& user)
{
    using quarvel::platform::EEnvironmentProxy;
    if (quarvel::platform::proxyScheme(url) != "http")
        return false;
    const std::string httpsUrl = "https" + url.substr(url.find("://"));
    const std::string host = urlHost(url);
    std::string entry;
    // The two answers come from one place: libproxy reads the same variables
    // by other rules (http_proxy for https too, all_proxy never).
    const bool fromEnvironment = quarvel::platform::environmentProxy("http", host, entry) != EEnvironmentProxy::None
        || quarvel::platform::environmentProxy("https", host, entry) != EEnvironmentProxy::None;
    NetProxyA https;
    const SErrorCode error =
        fromEnvironment ? getWinHttpDefaultProxy(https, httpsUrl) : getIeProxyForCurrentUser(https, httpsUrl, user);
    return error.code == 0 && https.host == proxy.host && https.port == proxy.port;
}

SErrorCode askSystemProxy(SSystemProxy& answer, const std::string& url, const UserProxyQuery& user)
{
    const SErrorCode error = querySystemProxy(answer.proxy, url, user);
    answer.servesHttps = error.code == 0 && systemProxyServesHttps(answer.proxy, url, user);
    return error;
}

} // namespace thisapp
