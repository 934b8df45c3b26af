#include "platform/system_proxy.h"

#include "platform/dynamic_library.h"
#include "platform/errors.h"

#include <proxy.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>

namespace quarvel::platform {

namespace {

// libproxy is loaded at the first query instead of with the program: most runs
// never ask for the desktop's proxy, and a linked library would be mapped and
// relocated before the first window could show. It stays loaded from then on.
struct ProxyApi {
    decltype(&px_proxy_factory_new) factoryNew = nullptr;
    decltype(&px_proxy_factory_get_proxies) getProxies = nullptr;
    decltype(&px_proxy_factory_free_proxies) freeProxies = nullptr;
    decltype(&px_proxy_factory_free) factoryFree = nullptr;
    std::uint32_t error = ErrorSuccess;
};

ProxyApi loadProxyApi()
{
    ProxyApi api;
    const std::string path = systemLibraryPath("libproxy.so.1");
    if (path.empty()) {
        api.error = ErrorModNotFound;
        return api;
    }
    LibraryHandle library = loadLibrary(path, &api.error);
    if (!library)
        return api;
    const bool all = resolveFunction(library, "px_proxy_factory_new", api.factoryNew, api.error)
        && resolveFunction(library, "px_proxy_factory_get_proxies", api.getProxies, api.error)
        && resolveFunction(library, "px_proxy_factory_free_proxies", api.freeProxies, api.error)
        && resolveFunction(library, "px_proxy_factory_free", api.factoryFree, api.error);
    if (!all) {
        freeLibrary(library);
        const std::uint32_t error = api.error;
        api = ProxyApi();
        api.error = error;
    }
    return api;
}

const ProxyApi& proxyApi()
{
    static const ProxyApi api = loadProxyApi();
    return api;
}

char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The value of the first of `names` that is set to something: as libcurl
// reads the environment, an empty variable counts as unset.
const char* firstSetVariable(std::initializer_list<std::string> names)
{
    for (const std::string& name : names) {
        const char* value = std::getenv(name.c_str());
        if (value && *value)
            return value;
    }
    return nullptr;
}

} // namespace

EEnvironmentProxy environmentProxy(const std::string& scheme, const std::string& host, std::string& entry)
{
    entry.clear();
    // An address no_proxy covers is reached directly whatever else is set:
    // read first, it also keeps the desktop's settings from being asked.
    const char* noProxy = firstSetVariable({"no_proxy", "NO_PROXY"});
    if (noProxy && isNoProxyHost(noProxy, host))
        return EEnvironmentProxy::Bypassed;
    std::string upper = scheme;
    std::transform(upper.begin(), upper.end(), upper.begin(), asciiUpper);
    // The scheme's own proxy before the one for every scheme, and the
    // lower-case name before the upper-case one. libcurl passes over
    // HTTP_PROXY; it is read here all the same, as the user's HTTP proxy.
    const char* value = firstSetVariable({scheme + "_proxy", upper + "_PROXY", "all_proxy", "ALL_PROXY"});
    if (!value)
        return EEnvironmentProxy::None;
    const std::string proxyKind = proxyScheme(value);
    if (!proxyKind.empty() && proxyKind != "http") {
        entry = proxyKind;
        return EEnvironmentProxy::NotHttp;
    }
    entry = reduceProxyAddress(value);
    return EEnvironmentProxy::Http;
}

std::uint32_t userProxiesForUrl(const std::string& url, std::vector<std::string>& proxies)
{
    const ProxyApi& api = proxyApi();
    if (api.error != ErrorSuccess)
        return api.error;
    const auto freeFactory = [&api](pxProxyFactory* factory) { api.factoryFree(factory); };
    const auto freeList = [&api](char** list) { api.freeProxies(list); };
    std::unique_ptr<pxProxyFactory, decltype(freeFactory)> factory(api.factoryNew(), freeFactory);
    if (!factory)
        return ErrorNotEnoughMemory;
    std::unique_ptr<char*, decltype(freeList)> list(api.getProxies(factory.get(), url.c_str()), freeList);
    if (!list)
        return ErrorInvalidParameter;
    std::vector<std::string> found;
    for (char** item = list.get(); *item; ++item)
        found.emplace_back(*item);
    proxies = std::move(found);
    return ErrorSuccess;
}

} // namespace quarvel::platform
