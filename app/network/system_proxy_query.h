#pragma once
// Reading the system's proxy settings into a proxy record (the options
// dialog's first worker task). The two readers keep the names of the Windows
// calls they replace: the machine-wide default and the current user's setting.

#include "app/network/proxy_entry.h"
#include "app/settings/net_proxy.h"
#include "foundation/errors/error_records.h"

#include <string>

namespace thisapp {

using NetProxyA = quarvel::web::internal::NetProxy<char>;

// The machine-wide proxy for `url`: the environment's variables for its
// scheme (http when it names none), read by environmentProxy. Success with an
// empty record when none is set, or when no_proxy (else NO_PROXY) names the
// address's host: `*bypassed` (when given)
// then says the address is reached directly whatever else is set. Type 1 with
// host and port for an HTTP proxy; {5, 3004} when the variable names a proxy
// of another kind (SOCKS, HTTPS), which the connection test cannot speak to.
// `proxy` is written only on success.
SErrorCode getWinHttpDefaultProxy(NetProxyA& proxy, const std::string& url = connectionTestUrl,
                                  bool* bypassed = nullptr);

// The current user's proxy for `url` (the desktop's settings through
// libproxy). Success with an empty record for a direct connection; {1, n}
// when the query fails, and then `proxy` is untouched.
SErrorCode getIeProxyForCurrentUser(NetProxyA& proxy, const std::string& url = connectionTestUrl);

// The machine-wide proxy, or, when that names no host or port, the current
// user's, whose outcome then stands alone. The environment's answer stands
// without the user's when its no_proxy covers `url` (direct) or it names a
// proxy that is not an HTTP proxy ({5, 3004}): the user's settings would be
// read from the same variables by other rules.
SErrorCode querySystemProxy(NetProxyA& proxy, const std::string& url = connectionTestUrl);

// Whether a redirection from `url`, an http address, to https may go through
// `proxy`, the system's proxy for `url` (querySystemProxy): the system must
// name the same proxy, or a direct connection for both, for the address in
// https. It is read where libcurl would read it when the environment names a
// proxy for either scheme (getWinHttpDefaultProxy for the https address),
// else from the current user's settings. False for an address that is not
// http, and when asking fails.
bool systemProxyServesHttps(const NetProxyA& proxy, const std::string& url = connectionTestUrl);

// The host of a URL as no_proxy matches it: "example.com", "[::1]".
std::string urlHost(const std::string& url);

} // namespace thisapp
