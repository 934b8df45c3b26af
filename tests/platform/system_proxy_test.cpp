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
