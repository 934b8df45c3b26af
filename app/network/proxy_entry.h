#pragma once
// Proxy addresses: an entry of the system's settings ("host:port",
// "[IPv6]:port") split into host and port, and the address of the Network
// tab's fields read by the one rule the connection test sends by.

#include "app/settings/net_proxy.h"
#include "foundation/errors/error_records.h"

#include <cstdint>
#include <string>

namespace thisapp {

// The address the connection test requests; the current user's proxy is the
// one the system chooses for it. A reserved name, kept for such use.
inline constexpr const char* connectionTestUrl = "http://example.com/";

// host := the text before the first ':', port := the number of the text
// after it by the port rule (quarvel::web::portNumber), else 0 (which the
// connection test refuses, never reading "80abc" as 80). An entry that starts
// with '[' is an IPv6 address: host := the text through the first ']',
// brackets kept, and the port follows the ':' right after it. False, with
// both outputs untouched, for an empty entry, one without ':' or a bracketed
// one without "]:".
bool parseProxyEntry(std::string& host, std::uint32_t& port, const std::string& entry);

// parseProxyEntry, with the whole entry as host and port 0 (none) when it
// gives false.
void splitProxyEntry(std::string& host, std::uint32_t& port, const std::string& entry);

// A proxy as the connection test reaches it.
struct SProxyAddress {
    std::string host; // a host name, an IPv4 address or "[IPv6]", as it was typed
    std::uint16_t port = 0;
};

// Reads the proxy of the fields: `proxy.host` is a host name, an IPv4 address
// in dotted-decimal form or an IPv6 address in brackets, optionally followed
// by ':' and a port, which then counts instead of `proxy.port`; whichever
// port counts must be one by the port rule (quarvel::web::readPort, portOf).
// Anything else is refused, so nothing is sent to a proxy the user did not
// name: {5, 3003} when the address holds user information ('@'), {5, 3001}
// for a port that is none (whatever follows the ':' after the host: a sign,
// blanks, other digits than ASCII's), {5, 3002} for any other text that is
// no such address (a scheme, a path, a second ':', blanks, control
// characters, NUL, a host name that only an old resolver reads as a number,
// an IPv6 address with a zone). `address` is written only on success.
SErrorCode readProxyAddress(const quarvel::web::internal::NetProxy<char>& proxy, SProxyAddress& address);

// Whether the proxy can be given `login` as its user name: Basic
// authentication joins the name and the password with ':', so a name that
// holds one would reach the proxy as a shorter name and a longer password.
bool isSendableUserName(const std::string& login);

// readProxyAddress, then the credentials, each refused instead of being sent:
// a user name that is no sendable one (isSendableUserName) with {5, 3006}, a
// password that OK and Apply would not store (a line break, a tab or another
// control character) with {5, 3005}. `address` is written only on success.
SErrorCode readProxy(const quarvel::web::internal::NetProxy<char>& proxy, SProxyAddress& address);

// "http://host:port": the scheme and the port spelled out, so that libcurl
// picks a default for neither.
std::string proxyUrl(const SProxyAddress& address);

// True when the proxy names no host: the request then goes direct.
bool isProxyEmpty(const quarvel::web::internal::NetProxy<char>& proxy);

// {0, 0} for a proxy without a host or one readProxy reads; its refusal
// otherwise.
SErrorCode proxyRefusal(const quarvel::web::internal::NetProxy<char>& proxy);

} // namespace thisapp
