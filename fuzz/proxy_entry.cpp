// A proxy address as the environment, the system's proxy discovery or the
// Network tab's fields hand it over: the reduction to an entry and its split
// into host and port, the port rule, the fields' rule for what the connection
// test sends to, and the no_proxy rule; its lines as the desktop's list of
// proxies, and the whole as a user name. Never a crash; an address the
// fields' rule takes is exactly what was typed, and reading it back gives the
// same proxy.
#include "app/network/proxy_entry.h"
#include "app/network/system_proxy_query.h"
#include "app/settings/proxy_port.h"
#include "platform/system_proxy.h"
#include "proxy_rule_checks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using fuzz_support::require;

// The port rule against its definition: decimal digits naming 1 to 65535,
// leading zeros allowed, nothing else.
void portRule(const std::string& text)
{
    const std::optional<std::uint16_t> port = quarvel::web::readPort(text);
    const std::string significant = text.substr(std::min(text.find_first_not_of('0'), text.size()));
    const bool isPort = fuzz_support::isDecimal(text) && !significant.empty() && significant.size() <= 5
        && std::stoul(significant) <= 65535;
    require(port.has_value() == isPort);
    require(!port || *port == std::stoul(significant));
}

void fieldsRule(const std::string& text, std::uint32_t portField)
{
    quarvel::web::internal::NetProxy<char> proxy;
    proxy.host = text;
    proxy.port = portField;
    thisapp::SProxyAddress address;
    if (fuzz_support::checkProxyRule(proxy, address).code != 0)
        return;
    // What libcurl is given reads back as the same proxy.
    proxy.host = address.host + ":" + std::to_string(address.port);
    proxy.port = 0;
    thisapp::SProxyAddress again;
    require(thisapp::readProxyAddress(proxy, again).code == 0);
    require(again.host == address.host && again.port == address.port);
}

// The input's lines as the desktop's list of proxies: a direct connection
// exactly when the list is empty or names one first; an HTTP proxy exactly
// when one comes before any direct connection, and then the first of them.
// The system query makes an empty record (going direct) of nothing else.
void userProxies(const std::string& input)
{
    std::vector<std::string> proxies;
    for (std::size_t start = 0; start < input.size();) {
        const std::size_t end = std::min(input.find('\n', start), input.size());
        proxies.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    using quarvel::platform::EUserProxy;
    using quarvel::platform::proxyScheme;
    std::string entry = "stale";
    const EUserProxy kind = quarvel::platform::readUserProxies(proxies, entry);
    require((kind == EUserProxy::Direct) == (proxies.empty() || proxyScheme(proxies.front()) == "direct"));
    require(kind != EUserProxy::Direct || entry.empty());
    const auto http = std::find_if(proxies.begin(), proxies.end(), [](const std::string& proxy) {
        const std::string scheme = proxyScheme(proxy);
        return scheme == "http" || scheme == "direct";
    });
    const bool httpFirst = http != proxies.end() && proxyScheme(*http) == "http";
    require((kind == EUserProxy::Http) == httpFirst);
    require(!httpFirst || entry == quarvel::platform::reduceProxyAddress(*http));

    thisapp::NetProxyA proxy;
    const SErrorCode error =
        thisapp::getIeProxyForCurrentUser(proxy, thisapp::connectionTestUrl,
                                          [&proxies](const std::string&, std::vector<std::string>& answer) {
                                              answer = proxies;
                                              return 0u;
                                          });
    require(error.code != 0 || !proxy.host.empty() || kind == EUserProxy::Direct);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);

    const std::string entry = quarvel::platform::reduceProxyAddress(input);
    quarvel::web::internal::NetProxy<char> proxy;
    thisapp::splitProxyEntry(proxy.host, proxy.port, entry);
    require(entry.compare(0, proxy.host.size(), proxy.host) == 0); // the host is where the entry starts
    // An entry that names no port gets none, which the check refuses.
    require(thisapp::parseProxyEntry(proxy.host, proxy.port, entry) || proxy.port == 0);

    portRule(input);
    fieldsRule(input, 3128);
    fieldsRule(input, size > 0 ? data[0] * 257u : 0u);

    // The input as a no_proxy list and as a host; neither may crash.
    quarvel::platform::isNoProxyHost(input, "example.com");
    quarvel::platform::isNoProxyHost(input, "127.0.0.1");
    quarvel::platform::isNoProxyHost(input, "[2001:db8::1]");
    quarvel::platform::isNoProxyHost("example.com, 10.0.0.0/8 ::1/64,*", input);
    require(quarvel::platform::isNoProxyHost("*", input) == !input.empty());
    quarvel::platform::proxyScheme(input);
    thisapp::urlHost(input);

    userProxies(input);
    // The input as a user name: refused exactly where Basic authentication
    // would split it.
    const quarvel::web::internal::NetProxy<char> named{0, "proxy.test", 3128, input, ""};
    thisapp::SProxyAddress address;
    require((thisapp::readProxy(named, address) == SErrorCode{5, 3006}) == (input.find(':') != std::string::npos));
    return 0;
}
