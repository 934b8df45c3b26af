#pragma once
// Reading the system's proxy settings into a proxy record (the options
// dialog's first worker task). The two readers keep the names of the Windows
// calls they replace: the machine-wide default and the current user's setting.

#include "app/network/proxy_entry.h"
#include "app/settings/net_proxy.h"
#include "foundation/errors/error_records.h"
#include "platform/system_proxy.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace thisapp {

using NetProxyA = quarvel::web::internal::NetProxy<char>;

// What the system names for the test address: its proxy, and whether a
// redirection to https may go through the same one.
struct SSystemProxy {
    NetProxyA proxy;
    bool servesHttps = false;
};

// The machine-wide proxy for `url`: the environment's variables for its
// scheme (http when it names none), read by environmentProxy. Success with an
// empty record when none is set, or when no_proxy (else NO_PROXY) names the
// address's host: `*bypassed` (when given)
// then says the address is reached directly whatever else is set. Type 1 with
// host and port for an HTTP proxy; {5, 3004} when the variable names a proxy
// of another kind (SOCKS, HTTPS), which the connection test cannot speak to;
// {5, 3002} when it names an HTTP proxy without a host ("http://:3128"),
// which is no direct connection. `proxy` is written only on success.
SErrorCode getWinHttpDefaultProxy(NetProxyA& proxy, const std::string& url = connectionTestUrl,
                                  bool* bypassed = nullptr);

// Asks the desktop for the current user's proxies for an address, as
// quarvel::platform::userProxiesForUrl does (libproxy), or a test's stand-in
// for it.
using UserProxyQuery = std::function<std::uint32_t(const std::string& url, std::vector<std::string>& proxies)>;

// The current user's proxy for `url`, the desktop's answer (asked through
// `user`) read by quarvel::platform::readUserProxies: type 1 with host and
// port for an HTTP proxy, success with an empty record for a direct
// connection; {5, 3004} when it names proxies of other kinds only, or one of
// them before a direct connection, which the connection test cannot speak
// to and must not pass by; {5, 3002} when its HTTP proxy names no host;
// {1, n} when the query fails. `proxy` is written only on success.
SErrorCode getIeProxyForCurrentUser(NetProxyA& proxy, const std::string& url = connectionTestUrl,
                                    const UserProxyQuery& user = quarvel::platform::userProxiesForUrl);

// The machine-wide proxy, or, when that names no host, the current user's
// (asked through `user`), whose outcome then stands alone. The environment's
// answer stands without the user's when its no_proxy covers `url` (direct,
// also with no proxy variable set) or it names a proxy the check cannot use
// ({5, 3004}, {5, 3002}): the user's settings would be read from the same
// variables by other rules.
SErrorCode querySystemProxy(NetProxyA& proxy, const std::string& url = connectionTestUrl,
                            const UserProxyQuery& user = quarvel::platform::userProxiesForUrl);

// Whether a redirection from `url`, an http address, to https may go through
// `proxy`, the system's proxy for `url` (querySystemProxy): the system must
// name the same proxy, or a direct connection for both, for the address in
// https. It is read where libcurl would read it when the environment decides
// for either scheme, by a proxy or by a no_proxy that covers the host
// (getWinHttpDefaultProxy for the https address), else from the current
// user's settings (asked through `user`). False for an
// address that is not http, and when asking fails.
bool systemProxyServesHttps(const NetProxyA& proxy, const std::string& url = connectionTestUrl,
                            const UserProxyQuery& user = quarvel::platform::userProxiesForUrl);

// What the system names for `url`: querySystemProxy, and when that succeeds
// systemProxyServesHttps, both asking `user` for the current user's settings.
SErrorCode askSystemProxy(SSystemProxy& answer, const std::string& url,
                          const UserProxyQuery& user = quarvel::platform::userProxiesForUrl);

// The host of a URL as no_proxy matches it: "example.com", "[::1]".
std::string urlHost(const std::string& url);

} // namespace thisapp
