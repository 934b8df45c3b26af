#include "platform/system_proxy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace p = quarvel::platform;

namespace {

// Sets or unsets environment variables for one test and puts them back after.
class ScopedEnvironment {
public:
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }
    void set(const std::string& name, const std::optional<std::string>& value)
    {
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// libproxy reads the desktop's settings through plugins when the machine has
// them; an empty plugin folder leaves it the environment alone, which the
// tests control.
void environmentOnlyLibproxy(ScopedEnvironment& env)
{
    const auto folder = std::filesystem::temp_directory_path() / "brevinor-no-libproxy-plugins";
    std::filesystem::create_directories(folder);
    env.set("PX_MODULE_PATH", folder.string());
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY", "ftp_proxy"})
        env.set(name, std::nullopt);
}

} // namespace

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
        environmentOnlyLibproxy(env);
        env.set("http_proxy", c.configured);
        env.set("HTTP_PROXY", std::nullopt);
        std::string entry = "stale";
        EXPECT_EQ(p::userProxyForUrl("http://example.com/", entry), 0u) << c.configured.value_or("-");
        EXPECT_EQ(entry, c.entry) << c.configured.value_or("-");
    }
}
