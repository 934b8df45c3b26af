#include "platform/system_proxy.h"

#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace p = quarvel::platform;

using brevinor::test::ScopedEnvironment;

TEST(SystemProxy, AddressesReduceToHostAndPort)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://proxy.local:3128/", "proxy.local:3128"},
        {"http://user:secret@proxy.local:8080/path?x=1", "proxy.local:8080"},
        {"http://user:p@ss@proxy.local:81", "proxy.local:81"},
        {"proxy.local:3128", "proxy.local:3128"},
        {"proxy.local", "proxy.local"},
        {"https://proxy.local#frag", "proxy.local"},
        {"", ""},
    };
    for (const auto& [address, expected] : cases)
        EXPECT_EQ(p::reduceProxyAddress(address), expected) << address;
}

TEST(SystemProxy, MachineWideSettingIsTheEnvironment)
{
    struct Case {
        std::optional<std::string> lower;
        std::optional<std::string> upper;
        bool found;
        const char* entry;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, false, ""},
        {std::string(), std::nullopt, false, ""},
        {std::string("http://u:pw@10.0.0.1:3128/"), std::nullopt, true, "10.0.0.1:3128"},
        {std::nullopt, std::string("proxy.upper:8080"), true, "proxy.upper:8080"},
        {std::string("http://lower:1"), std::string("http://upper:2"), true, "lower:1"},
        {std::string(), std::string("http://upper:2"), true, "upper:2"},
        {std::string("http://host-only/"), std::nullopt, true, "host-only"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment env;
        env.set("http_proxy", c.lower);
        env.set("HTTP_PROXY", c.upper);
        std::string entry = "stale";
        EXPECT_EQ(p::environmentProxy(entry), c.found) << c.lower.value_or("-") << " / " << c.upper.value_or("-");
        EXPECT_EQ(entry, c.entry) << c.lower.value_or("-") << " / " << c.upper.value_or("-");
    }
}

// The expected answers are libcurl's: as curl 7.88 answered them through a
// loopback proxy, and for IPv6 hosts as its documentation of CURLOPT_NOPROXY
// gives them (addresses and prefix lengths since 7.86; that version itself
// still compares IPv6 hosts as text).
TEST(SystemProxy, NoProxyListsMatchAsLibcurlMatchesThem)
{
    struct Case {
        const char* host;
        const char* noProxy;
        bool covered;
    };
    const Case cases[] = {
        // A name covers itself and the names below it, never a longer word.
        {"example.com", "example.com", true},
        {"www.example.com", "example.com", true},
        {"myexample.com", "example.com", false},
        {"example.com", "www.example.com", false},
        {"EXAMPLE.com", "example.COM", true},
        // One leading and one trailing dot are dropped, on either side.
        {"example.com", ".example.com", true},
        {"www.example.com", ".example.com", true},
        {"example.com", "example.com.", true},
        {"example.com.", "example.com", true},
        {"x.example.com", ".EXAMPLE.com.", true},
        {"example.com", ".", false},
        // "*" alone covers every host; nowhere else is it a wildcard.
        {"example.com", "*", true},
        {"example.com", " * ", false},
        {"example.com", "*, other.org", false},
        {"example.com", "*.example.com", false},
        // Commas and blanks (space, tab) separate; a port or another separator never matches.
        {"example.com", "other.org, example.com", true},
        {"example.com", "other.org,,example.com", true},
        {"example.com", "other.org example.com", true},
        {"example.com", "other.org\texample.com", true},
        {"example.com", "other.org;example.com", false},
        {"example.com", "example.com:80", false},
        {"example.com", "", false},
        // IPv4 hosts are compared as addresses, whole or by prefix length.
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "  127.0.0.1  ", true},
        {"127.0.0.1", "127.0.0.0/8", true},
        {"192.168.1.5", "192.168.0.0/16", true},
        {"127.0.0.1", "127.0.0.1/32", true},
        {"127.0.0.1", "10.0.0.0/8", false},
        {"127.0.0.1", "127.0.0", false},
        {"127.0.0.1", "0.0.1", false},
        {"127.0.0.1", "127.0.0.1/33", false},
        {"127.0.0.1", "127.0.0.2/0", false},
        {"127.0.0.1", "127.0.0.1/abc", true},
        {"127.0.0.1", "127.0.0.2/-1", false},
        {"127.0.0.1", "127.0.0.1.", false},
        // IPv6 hosts too, in any of their written forms.
        {"[::1]", "::1", true},
        {"[::1]", "::0:1", true},
        {"[2001:db8::1]", "2001:DB8::1", true},
        {"[2001:db8::1]", "2001:db8::/32", true},
        {"[2001:db8::1]", "2001:db9::/32", false},
        {"[fe80::1]", "fe80::/10", true},
        {"[fe80::1]", "fec0::/10", false},
        {"[2001:db8::1]", "2001:db8::/33", true},
        {"[2001:db8::1]", "2001:db8:8000::/33", false},
        {"[::1]", "[::1]", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p::isNoProxyHost(c.noProxy, c.host), c.covered) << c.host << " / '" << c.noProxy << "'";
    }
}

TEST(SystemProxy, UserSettingComesFromLibproxy)
{
    struct Case {
        std::optional<std::string> configured;
        const char* entry;
    };
    const Case cases[] = {
        {std::nullopt, ""},
        {std::string("http://user:secret@127.0.0.1:3128/any"), "127.0.0.1:3128"},
        {std::string("http://proxy.test:8080"), "proxy.test:8080"},
        // Only an HTTP proxy serves the connection test.
        {std::string("socks5://127.0.0.1:1080"), ""},
    };
    for (const auto& c : cases) {
        ScopedEnvironment env;
        env.proxyFromEnvironmentOnly();
        env.set("http_proxy", c.configured);
        std::string entry = "stale";
        EXPECT_EQ(p::userProxyForUrl("http://example.com/", entry), 0u) << c.configured.value_or("-");
        EXPECT_EQ(entry, c.entry) << c.configured.value_or("-");
    }
}
