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
        {"proxy", false, "proxy", 80},
        {"", false, "", 80},
        {"http=a:81;https=b:82", true, "http=a", 81},
        {"proxy:", true, "proxy", 0},
        {"proxy:abc", true, "proxy", 0},
        {"proxy:12x", true, "proxy", 12},
        {"proxy:-5", true, "proxy", 0xFFFFFFFBu},
        {":3128", true, "", 3128},
        {"[::1]:3128", true, "[::1]", 3128},
        {"[2001:db8::1]:8080", true, "[2001:db8::1]", 8080},
        {"[::1]", false, "[::1]", 80},
        {"[::1]8080", false, "[::1]8080", 80},
        {"[::1:3128", false, "[::1:3128", 80},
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
        {std::string("proxy.test"), 1, "proxy.test", 80},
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
