#include "platform/system_proxy.h"

#include "platform/errors.h"

#include <proxy.h>

#include <cstdlib>
#include <memory>

namespace quarvel::platform {

namespace {

struct FactoryDeleter {
    void operator()(pxProxyFactory* factory) const { px_proxy_factory_free(factory); }
};

struct ProxyListDeleter {
    void operator()(char** list) const { px_proxy_factory_free_proxies(list); }
};

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

} // namespace

bool environmentProxy(std::string& entry)
{
    entry.clear();
    for (const char* name : {"http_proxy", "HTTP_PROXY"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            entry = reduceProxyAddress(value);
            return true;
        }
    }
    return false;
}

std::uint32_t userProxyForUrl(const std::string& url, std::string& entry)
{
    std::unique_ptr<pxProxyFactory, FactoryDeleter> factory(px_proxy_factory_new());
    if (!factory)
        return ErrorNotEnoughMemory;
    std::unique_ptr<char*, ProxyListDeleter> proxies(px_proxy_factory_get_proxies(factory.get(), url.c_str()));
    if (!proxies)
        return ErrorInvalidParameter;
    std::string found;
    // The answer is in order of preference. The connection test speaks plain
    // HTTP to its proxy, so other kinds (SOCKS and the like) are passed over.
    for (char** item = proxies.get(); *item; ++item) {
        const std::string proxy = *item;
        if (startsWith(proxy, "direct://"))
            break;
        if (startsWith(proxy, "http://")) {
            found = reduceProxyAddress(proxy);
            break;
        }
    }
    entry = found;
    return ErrorSuccess;
}

} // namespace quarvel::platform
