// A proxy address as the environment or the system's proxy discovery hands it
// over, through the reduction to an entry, its split into host and port and
// the address libcurl is given: never a crash, and an IPv6 host keeps its
// brackets with the port after them.
#include "app/network/proxy_entry.h"
#include "platform/system_proxy.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string address(reinterpret_cast<const char*>(data), size);
    const std::string entry = quarvel::platform::reduceProxyAddress(address);
    quarvel::web::internal::NetProxy<char> proxy;
    const bool parsed = thisapp::parseProxyEntry(proxy.host, proxy.port, entry);
    thisapp::splitProxyEntry(proxy.host, proxy.port, entry);
    if (entry.compare(0, proxy.host.size(), proxy.host) != 0)
        std::abort(); // the host is where the entry starts
    const std::string curlAddress = thisapp::proxyAddress(proxy);
    if (parsed && thisapp::isBracketedHost(proxy.host)) {
        const std::uint32_t port = static_cast<std::int32_t>(proxy.port) >= 1 ? proxy.port : 80u;
        if (curlAddress != proxy.host + ":" + std::to_string(port))
            std::abort();
    }
    return 0;
}
