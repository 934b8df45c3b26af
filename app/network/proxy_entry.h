#pragma once
// A proxy entry of the system's settings ("host:port", "[IPv6]:port") split
// into host and port, the one rule every system query uses.

#include "app/settings/net_proxy.h"

#include <cstdint>
#include <string>

namespace thisapp {

// The address the connection test requests; the current user's proxy is the
// one the system chooses for it. A reserved name, kept for such use.
inline constexpr const char* connectionTestUrl = "http://example.com/";

// host := the text before the first ':', port := the number at the start of
// the text after it (0 when there is none; a sign is taken, so "-5" wraps to
// the unsigned value). An entry that starts with '[' is an IPv6 address: host
// := the text through the first ']', brackets kept, and the port follows the
// ':' right after it. False, with both outputs untouched, for an empty entry,
// one without ':' or a bracketed one without "]:".
bool parseProxyEntry(std::string& host, std::uint32_t& port, const std::string& entry);

// parseProxyEntry, with port 80 and the whole entry as host when it gives false.
void splitProxyEntry(std::string& host, std::uint32_t& port, const std::string& entry);

// True for "[...]", an IPv6 address in the form URLs and libcurl take.
bool isBracketedHost(const std::string& host);

// The proxy's address as libcurl takes it, "host:port": port 80 for a port
// below 1 (read as signed); a host that holds ':' other than a bracketed
// one already names its port and goes unchanged.
std::string proxyAddress(const quarvel::web::internal::NetProxy<char>& proxy);

// True when the proxy names no host or no port: the request then goes direct.
bool isProxyEmpty(const quarvel::web::internal::NetProxy<char>& proxy);

} // namespace thisapp
