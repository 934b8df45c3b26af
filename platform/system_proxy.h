#pragma once
// The system's proxy settings, in place of WinHTTP's proxy discovery. Both
// queries hand back a proxy entry in WinHTTP's form, "host:port" (or just
// "host"), and leave the splitting of it to the caller.

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::platform {

// What the environment's proxy variables say for one address.
enum class EEnvironmentProxy {
    None,     // no variable for the address's scheme is set to a non-empty value
    Http,     // an HTTP proxy (scheme http or none), in `entry` as host and port
    Bypassed, // no_proxy (else NO_PROXY) names the host: it is reached directly,
              // whether or not a proxy variable is set
    NotHttp,  // a proxy of another kind (socks5://, https://); `entry` is its scheme
};

// The machine-wide setting for an address of `scheme` ("http", "https") on
// `host` (a URL's host, "[...]" for IPv6), read as libcurl reads the
// environment: unless no_proxy (else NO_PROXY) covers the host by libcurl's
// rules (isNoProxyHost), <scheme>_proxy, else <SCHEME>_PROXY, else all_proxy,
// else ALL_PROXY; a variable set to nothing counts as unset. One
// difference: libcurl never reads HTTP_PROXY, and this does. `entry` is
// emptied unless the answer is Http or NotHttp.
EEnvironmentProxy environmentProxy(const std::string& scheme, const std::string& host, std::string& entry);

// libcurl's reading of a no_proxy list: "*" alone covers every host; else
// names separated by commas or blanks, each covering the host
// itself and the hosts below it ("example.com" covers "www.example.com", not
// "myexample.com"; one leading and one trailing dot of a name are dropped,
// letter case is ignored). A host that is an IP address is compared with the
// addresses of the list instead, which may carry a prefix length
// ("10.0.0.0/8", "fe80::/10"); names with a port never match.
bool isNoProxyHost(const std::string& noProxy, const std::string& host);

// The scheme of a proxy address in lower case ("socks5" for
// "SOCKS5://host:1080"), empty when it names none.
std::string proxyScheme(const std::string& address);

// The current user's setting for one address: the proxies that the
// desktop's proxy settings and their configuration script name for it,
// evaluated by libproxy, in its order of preference and as it writes them
// ("http://proxy:3128", "socks5://proxy:1080", "direct://"). Returns 0, or 8
// when the query cannot be set up, 87 when the address is not accepted and
// 126 or 127 when the system's libproxy.so.1 cannot be loaded (it is loaded
// at the first query); `proxies` is written only on success.
std::uint32_t userProxiesForUrl(const std::string& url, std::vector<std::string>& proxies);

// What such a list names for a request that speaks plain HTTP to its proxy.
enum class EUserProxy {
    Direct,  // "direct://" before any other entry, or no entry at all
    Http,    // the first "http://" proxy, before any "direct://", in `entry`
             // as host and port
    NotHttp, // proxies of other kinds only (socks5://, https://), or one of
             // them before "direct://": going direct would pass them by;
             // `entry` is the first one's scheme
};

// Reads `proxies` (userProxiesForUrl) in order. `entry` is emptied unless the
// answer is Http or NotHttp.
EUserProxy readUserProxies(const std::vector<std::string>& proxies, std::string& entry);

// A proxy address such as "http://user:secret@proxy:3128/" reduced to
// "proxy:3128": the scheme, the user information and the path go.
std::string reduceProxyAddress(const std::string& address);

} // namespace quarvel::platform
