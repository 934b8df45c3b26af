#include "app/network/proxy_entry.h"
#include "app/network/system_proxy_query.h"

#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <optional>

using brevinor::test::ScopedEnvironment;

TEST(ProxyEntry, SplitsAtTheFirstColonOrAfterTheIPv6Bracket)
{
    struct Case {
        const char* entry;
        bool parsed;
        const char* host;
        std::uint32_t port;
    };
    const Case cases[] = {
        {"proxy:8080", true, "proxy", 8080},
        // No port, and none made up: the connection test refuses port 0.
        {"proxy", false, "proxy", 0},
        {"", false, "", 0},
        {"http=a:81;https=b:82", true, "http=a", 0},
        {"proxy:", true, "proxy", 0},
        {"proxy:abc", true, "proxy", 0},
        {"proxy:12x", true, "proxy", 0},
        {"proxy:80 ", true, "proxy", 0},
        {"proxy:-5", true, "proxy", 0},
        {"proxy:99999999999", true, "proxy", 0},
        {":3128", true, "", 3128},
        {"[::1]:3128", true, "[::1]", 3128},
        {"[2001:db8::1]:8080", true, "[2001:db8::1]", 8080},
        {"[::1]", false, "[::1]", 0},
        {"[::1]8080", false, "[::1]8080", 0},
        {"[::1:3128", false, "[::1:3128", 0},
    };
    for (const auto& c : cases) {
        std::string host = "untouched";
        std::uint32_t port = 7;
        EXPECT_EQ(thisapp::parseProxyEntry(host, port, c.entry), c.parsed) << c.entry;
        if (!c.parsed) {
            EXPECT_EQ(host, "untouched") << c.entry;
            EXPECT_EQ(port, 7u) << c.entry;
        }
        thisapp::splitProxyEntry(host, port, c.entry);
        EXPECT_EQ(host, c.host) << c.entry;
        EXPECT_EQ(port, c.port) << c.entry;
    }
}

// Host names as RFC 1123 writes them, IPv4 in dotted-decimal and IPv6 as
// RFC 4291 writes it, in brackets as in a URL (RFC 3986).
TEST(ProxyEntry, FieldsAddressReadsAsTyped)
{
    struct Case {
        const char* address;
        std::uint32_t portField;
        SErrorCode error;
        const char* host;
        std::uint16_t port;
    };
    const std::string longest(63, 'a');
    const Case cases[] = {
        {"proxy", 3128, {}, "proxy", 3128},
        {"Proxy-1.corp_lan.example", 1, {}, "Proxy-1.corp_lan.example", 1},
        {"proxy.example.", 65535, {}, "proxy.example.", 65535},
        {"xn--80ak6aa92e.example", 80, {}, "xn--80ak6aa92e.example", 80},
        {"1.2.3.example", 80, {}, "1.2.3.example", 80},
        {"192.0.2.1", 8080, {}, "192.0.2.1", 8080},
        {"192.0.2.1:08080", 9, {}, "192.0.2.1", 8080},
        {"[2001:db8::1]", 8080, {}, "[2001:db8::1]", 8080},
        {"[::ffff:192.0.2.1]:3128", 0, {}, "[::ffff:192.0.2.1]", 3128},
        // Names that are none, and numbers that only old resolvers read as addresses.
        {"-proxy", 80, {5, 3002}, "", 0},
        {"proxy..example", 80, {5, 3002}, "", 0},
        {".proxy", 80, {5, 3002}, "", 0},
        {"pr\xc3\xb6xy", 80, {5, 3002}, "", 0},
        {"192.0.2.256", 80, {5, 3002}, "", 0},
        {"192.0.2.1.", 80, {5, 3002}, "", 0},
        {"0300.0.2.1", 80, {5, 3002}, "", 0},
        {"3221225985", 80, {5, 3002}, "", 0},
        {"0xc0.0.2.1", 80, {5, 3002}, "", 0},
        {"[fe80::1%25eth0]", 80, {5, 3002}, "", 0},
        {"[2001:db8::1", 80, {5, 3002}, "", 0},
        {"[2001:db8::g]", 80, {5, 3002}, "", 0},
        {"[2001:db8::1]8080", 80, {5, 3002}, "", 0},
        {"2001:db8::1", 80, {5, 3002}, "", 0},
        {"proxy:80:81", 80, {5, 3002}, "", 0},
        {"[::1]:3128:80", 80, {5, 3002}, "", 0},
        {"proxy?", 80, {5, 3002}, "", 0},
        {"proxy#x", 80, {5, 3002}, "", 0},
        {"proxy:3128/", 80, {5, 3002}, "", 0},
        {"user@proxy", 80, {5, 3003}, "", 0},
        {"proxy:", 80, {5, 3001}, "", 0},
        {"proxy:-1", 80, {5, 3001}, "", 0},
        {"proxy:65536", 80, {5, 3001}, "", 0},
        {"proxy:80x", 80, {5, 3001}, "", 0},
        {"[::1]:", 80, {5, 3001}, "", 0},
        // Whatever follows the ':' is a port, read by the port rule as on
        // every other road: a sign, blanks, other digits than ASCII's.
        {"127.0.0.1:+3128", 80, {5, 3001}, "", 0},
        {"127.0.0.1: 3128", 80, {5, 3001}, "", 0},
        {"127.0.0.1:3128 ", 80, {5, 3001}, "", 0},
        {"127.0.0.1:\t3128", 80, {5, 3001}, "", 0},
        {"127.0.0.1:\xef\xbc\x93\xef\xbc\x91\xef\xbc\x92\xef\xbc\x98", 80, {5, 3001}, "", 0}, // fullwidth 3128
        {"127.0.0.1:\xd9\xa3\xd9\xa1\xd9\xa2\xd9\xa8", 80, {5, 3001}, "", 0}, // Arabic-Indic 3128
        {"[::1]:+3128", 80, {5, 3001}, "", 0},
        {"proxy", 0, {5, 3001}, "", 0},
        {"proxy", 65536, {5, 3001}, "", 0},
    };
    for (const auto& c : cases) {
        thisapp::NetProxyA proxy;
        proxy.host = c.address;
        proxy.port = c.portField;
        thisapp::SProxyAddress address{"untouched", 7};
        EXPECT_EQ(thisapp::readProxyAddress(proxy, address), c.error) << c.address;
        if (c.error.code == 0) {
            EXPECT_EQ(address.host, c.host) << c.address;
            EXPECT_EQ(address.port, c.port) << c.address;
        } else {
            EXPECT_EQ(address.host, "untouched") << c.address;
        }
    }
    // Label and name lengths of RFC 1035: 63 and 253 characters at most.
    thisapp::NetProxyA proxy{0, longest + ".example", 80, "", ""};
    thisapp::SProxyAddress address;
    EXPECT_EQ(thisapp::readProxyAddress(proxy, address), SErrorCode());
    proxy.host = longest + "a.example";
    EXPECT_EQ(thisapp::readProxyAddress(proxy, address), (SErrorCode{5, 3002}));
    proxy.host = longest + "." + longest + "." + longest + "." + std::string(61, 'b');
    EXPECT_EQ(thisapp::readProxyAddress(proxy, address), SErrorCode());
    proxy.host += "c";
    EXPECT_EQ(thisapp::readProxyAddress(proxy, address), (SErrorCode{5, 3002}));
    EXPECT_EQ(thisapp::proxyUrl({"[2001:db8::1]", 8080}), "http://[2001:db8::1]:8080");
}

TEST(SystemProxyQuery, MachineWideSettingThenTheUsers)
{
    struct Case {
        std::optional<std::string> httpProxy;
        std::uint32_t type;
        const char* host;
        std::uint32_t port;
    };
    const Case cases[] = {
        // Nothing set anywhere: success without a proxy.
        {std::nullopt, 0, "", 0},
        {std::string("http://user:secret@10.1.2.3:8080/"), 1, "10.1.2.3", 8080},
        // libcurl would go to 1080 here: the check refuses the missing port.
        {std::string("proxy.test"), 1, "proxy.test", 0},
        {std::string("http://proxy.test/"), 1, "proxy.test", 0},
        {std::string("http://[::1]:3128"), 1, "[::1]", 3128},
    };
    for (const auto& c : cases) {
        ScopedEnvironment env;
        env.proxyFromEnvironmentOnly();
        env.set("http_proxy", c.httpProxy);
        thisapp::NetProxyA proxy;
        proxy.login = "kept";
        const SErrorCode error = thisapp::querySystemProxy(proxy);
        EXPECT_EQ(error, SErrorCode()) << c.httpProxy.value_or("-");
        EXPECT_EQ(proxy.type, c.type) << c.httpProxy.value_or("-");
        EXPECT_EQ(proxy.host, c.host) << c.httpProxy.value_or("-");
        EXPECT_EQ(proxy.port, c.port) << c.httpProxy.value_or("-");
        EXPECT_EQ(proxy.login, "") << "the query hands back a whole record";
        EXPECT_EQ(proxy.password, "");
    }
}

TEST(SystemProxyQuery, UserSettingThroughLibproxy)
{
    ScopedEnvironment env;
    env.proxyFromEnvironmentOnly();
    thisapp::NetProxyA proxy;
    EXPECT_EQ(thisapp::getIeProxyForCurrentUser(proxy), SErrorCode());
    EXPECT_EQ(proxy, thisapp::NetProxyA());

    struct Case {
        const char* httpProxy;
        const char* host;
        std::uint32_t port;
    };
    const Case cases[] = {
        {"http://u:p@127.0.0.1:3129/x", "127.0.0.1", 3129},
        {"http://[2001:db8::1]:8080", "[2001:db8::1]", 8080},
    };
    for (const auto& c : cases) {
        env.set("http_proxy", std::string(c.httpProxy));
        EXPECT_EQ(thisapp::getIeProxyForCurrentUser(proxy), SErrorCode()) << c.httpProxy;
        EXPECT_EQ(proxy.type, 1u) << c.httpProxy;
        EXPECT_EQ(proxy.host, c.host) << c.httpProxy;
        EXPECT_EQ(proxy.port, c.port) << c.httpProxy;
        EXPECT_EQ(proxy.login, "") << c.httpProxy;
    }
}

TEST(SystemProxyQuery, EnvironmentThatBypassesTheAddressOrNamesNoHttpProxyStandsAlone)
{
    struct Case {
        const char* url;
        const char* httpProxy;
        const char* noProxy;
        SErrorCode error;
        const char* host; // "kept": the record is left as it was
    };
    const Case cases[] = {
        {"http://example.com/", "http://10.1.2.3:8080", "example.com", {}, ""},
        {"http://www.example.com/", "http://10.1.2.3:8080", ".example.com", {}, ""},
        {"http://127.0.0.1:18401/", "http://10.1.2.3:8080", "127.0.0.0/8", {}, ""},
        {"http://[::1]:18401/", "http://10.1.2.3:8080", "::1", {}, ""},
        {"http://example.com/", "http://10.1.2.3:8080", "example.org", {}, "10.1.2.3"},
        {"http://example.com/", "socks5://10.1.2.3:1080", "", {5, 3004}, "kept"},
        {"http://example.com/", "https://10.1.2.3:443", "other.test", {5, 3004}, "kept"},
        {"http://example.com/", "socks5h://10.1.2.3:1080", "example.com", {}, ""},
    };
    for (const auto& c : cases) {
        ScopedEnvironment env;
        env.proxyFromEnvironmentOnly();
        env.set("http_proxy", std::string(c.httpProxy));
        env.set("no_proxy", std::string(c.noProxy));
        thisapp::NetProxyA proxy;
        proxy.host = "kept";
        EXPECT_EQ(thisapp::querySystemProxy(proxy, c.url), c.error) << c.url << " " << c.httpProxy;
        EXPECT_EQ(proxy.host, c.host) << c.url << " " << c.httpProxy;
    }
}

// A redirection to https goes through the system's proxy only when the
// system names that one for https too (or a direct connection for both), read
// as libcurl reads the environment. Without a variable for either scheme the
// current user's settings answer both, here libproxy without its plugins.
TEST(SystemProxyQuery, HttpsRedirectionOnlyThroughTheProxyTheSystemNamesForIt)
{
    using Variables = std::vector<std::pair<const char*, const char*>>;
    struct Case {
        const char* url;
        Variables set;
        bool serves;
    };
    const char* const site = "http://example.com/";
    const char* const proxy = "http://10.0.0.1:3128";
    const Case cases[] = {
        {site, {{"all_proxy", proxy}}, true},
        {site, {{"http_proxy", proxy}, {"https_proxy", "10.0.0.1:3128"}}, true},
        {site, {{"http_proxy", proxy}, {"HTTPS_PROXY", proxy}}, true},
        {site, {{"http_proxy", proxy}, {"https_proxy", "http://10.0.0.2:3128"}}, false},
        {site, {{"http_proxy", proxy}, {"https_proxy", "http://10.0.0.1:3129"}}, false},
        // https goes direct here, where libproxy would take http_proxy for it.
        {site, {{"http_proxy", proxy}}, false},
        {site, {{"https_proxy", proxy}}, false},
        {site, {{"http_proxy", proxy}, {"https_proxy", "socks5://10.0.0.1:1080"}}, false},
        {site, {{"all_proxy", proxy}, {"no_proxy", "example.com"}}, true},
        {site, {}, true},
        {"https://example.com/", {{"all_proxy", proxy}}, false},
    };
    for (const auto& c : cases) {
        ScopedEnvironment env;
        env.proxyFromEnvironmentOnly();
        const std::string trace = c.url + (" " + env.setAll(c.set));
        thisapp::NetProxyA system;
        EXPECT_EQ(thisapp::querySystemProxy(system, c.url), SErrorCode()) << trace;
        EXPECT_EQ(thisapp::systemProxyServesHttps(system, c.url), c.serves) << trace;
    }
}

// The desktop's settings are asked only when the environment leaves the
// address to them: no_proxy alone keeps them out, for the http address and
// for the https one a redirection may lead to.
TEST(SystemProxyQuery, NoProxyCoveringTheAddressAsksNoDesktop)
{
    struct Case {
        const char* noProxy;
        int asked;
        const char* host;
    };
    const Case cases[] = {
        {"example.com", 0, ""},
        {"*", 0, ""},
        {".EXAMPLE.com", 0, ""},
        {"other.test", 2, "10.9.8.7"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment env;
        env.proxyFromEnvironmentOnly();
        env.set("no_proxy", std::string(c.noProxy));
        int asked = 0;
        const thisapp::UserProxyQuery desktop = [&asked](const std::string&, std::vector<std::string>& proxies) {
            ++asked;
            proxies = {"http://10.9.8.7:3128"};
            return 0u;
        };
        thisapp::SSystemProxy answer;
        EXPECT_EQ(thisapp::askSystemProxy(answer, "http://example.com/", desktop), SErrorCode()) << c.noProxy;
        EXPECT_EQ(answer.proxy.host, c.host) << c.noProxy;
        EXPECT_TRUE(answer.servesHttps) << c.noProxy;
        EXPECT_EQ(asked, c.asked) << c.noProxy;
    }
}

TEST(SystemProxyQuery, HostOfTheTestAddress)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://example.com/", "example.com"},
        {"http://127.0.0.1:18401/path", "127.0.0.1"},
        {"https://user:pw@Example.com:443?x", "Example.com"},
        {"http://[2001:db8::1]:8080/", "[2001:db8::1]"},
        {"http://[::1]/", "[::1]"},
    };
    for (const auto& [url, host] : cases)
        EXPECT_EQ(thisapp::urlHost(url), host) << url;
}
