#include "platform/system_proxy.h"

#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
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
    using E = p::EEnvironmentProxy;
    struct Case {
        std::optional<std::string> lower;
        std::optional<std::string> upper;
        E expected;
        const char* entry;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, E::None, ""},
        {std::string(), std::nullopt, E::None, ""},
        {std::string("http://u:pw@10.0.0.1:3128/"), std::nullopt, E::Http, "10.0.0.1:3128"},
        {std::nullopt, std::string("proxy.upper:8080"), E::Http, "proxy.upper:8080"},
        {std::string("http://lower:1"), std::string("http://upper:2"), E::Http, "lower:1"},
        {std::string(), std::string("http://upper:2"), E::Http, "upper:2"},
        {std::string("http://host-only/"), std::nullopt, E::Http, "host-only"},
        {std::string("HTTP://upper.case:81"), std::nullopt, E::Http, "upper.case:81"},
        // Only an HTTP proxy serves the connection test; the others are named.
        {std::string("socks5://127.0.0.1:1080"), std::nullopt, E::NotHttp, "socks5"},
        {std::string("SOCKS4a://127.0.0.1:1080"), std::nullopt, E::NotHttp, "socks4a"},
        {std::string("https://proxy.test:443"), std::nullopt, E::NotHttp, "https"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment env;
        env.proxyFromEnvironmentOnly();
        env.set("http_proxy", c.lower);
        env.set("HTTP_PROXY", c.upper);
        std::string entry = "stale";
        EXPECT_EQ(p::environmentProxy("http", "example.com", entry), c.expected)
            << c.lower.value_or("-") << " / " << c.upper.value_or("-");
        EXPECT_EQ(entry, c.entry) << c.lower.value_or("-") << " / " << c.upper.value_or("-");
    }
}

// Which variable names the proxy of an address of each scheme. The expected
// answers are libcurl 7.88's, as it sent a request for http://example.com/ or
// https://example.com/ to loopback listeners standing for each variable, with
// one exception: libcurl passes over HTTP_PROXY, which is read here.
TEST(SystemProxy, EachSchemeReadsTheVariablesLibcurlReads)
{
    using E = p::EEnvironmentProxy;
    using Variables = std::vector<std::pair<const char*, const char*>>;
    struct Case {
        const char* scheme;
        Variables set;
        E expected;
        const char* entry;
    };
    const Case cases[] = {
        {"http", {{"all_proxy", "http://all:1"}}, E::Http, "all:1"},
        {"http", {{"ALL_PROXY", "http://ALL:2"}}, E::Http, "ALL:2"},
        {"http", {{"all_proxy", "http://all:1"}, {"ALL_PROXY", "http://ALL:2"}}, E::Http, "all:1"},
        {"http", {{"all_proxy", ""}, {"ALL_PROXY", "http://ALL:2"}}, E::Http, "ALL:2"},
        {"http", {{"http_proxy", "http://http:3"}, {"all_proxy", "http://all:1"}}, E::Http, "http:3"},
        {"http", {{"http_proxy", ""}, {"all_proxy", "http://all:1"}}, E::Http, "all:1"},
        {"http", {{"https_proxy", "http://https:4"}}, E::None, ""},
        {"http", {{"all_proxy", "socks5://all:1080"}}, E::NotHttp, "socks5"},
        // libcurl would take all_proxy here: HTTP_PROXY is the user's proxy for http.
        {"http", {{"HTTP_PROXY", "http://HTTP:5"}, {"all_proxy", "http://all:1"}}, E::Http, "HTTP:5"},
        {"https", {{"https_proxy", "http://https:4"}, {"http_proxy", "http://http:3"}}, E::Http, "https:4"},
        {"https", {{"HTTPS_PROXY", "http://HTTPS:6"}, {"http_proxy", "http://http:3"}}, E::Http, "HTTPS:6"},
        {"https", {{"https_proxy", "http://https:4"}, {"HTTPS_PROXY", "http://HTTPS:6"}}, E::Http, "https:4"},
        {"https", {{"https_proxy", ""}, {"HTTPS_PROXY", "http://HTTPS:6"}}, E::Http, "HTTPS:6"},
        {"https", {{"http_proxy", "http://http:3"}, {"all_proxy", "http://all:1"}}, E::Http, "all:1"},
        {"https", {{"http_proxy", "http://http:3"}, {"HTTP_PROXY", "http://HTTP:5"}}, E::None, ""},
    };
    for (const auto& c : cases) {
        ScopedEnvironment env;
        env.proxyFromEnvironmentOnly();
        const std::string trace = c.scheme + (" " + env.setAll(c.set));
        std::string entry = "stale";
        EXPECT_EQ(p::environmentProxy(c.scheme, "example.com", entry), c.expected) << trace;
        EXPECT_EQ(entry, c.entry) << trace;
    }
}

TEST(SystemProxy, NoProxyOfTheEnvironmentSendsTheHostDirect)
{
    using E = p::EEnvironmentProxy;
    struct Case {
        std::optional<std::string> lower;
        std::optional<std::string> upper;
        const char* proxy;
        E expected;
    };
    const Case cases[] = {
        {std::string("example.com"), std::nullopt, "http://10.0.0.1:3128", E::Bypassed},
        {std::nullopt, std::string("example.com"), "http://10.0.0.1:3128", E::Bypassed},
        // As libcurl 7.88 reads them: an empty variable counts as unset.
        {std::string(""), std::string("example.com"), "http://10.0.0.1:3128", E::Bypassed},
        {std::string("other.test"), std::string("example.com"), "http://10.0.0.1:3128", E::Http},
        {std::string("other.test"), std::nullopt, "http://10.0.0.1:3128", E::Http},
        // A proxy that is never used for the host is no fault to report.
        {std::string("*"), std::nullopt, "socks5://10.0.0.1:1080", E::Bypassed},
        // Without any proxy variable, no_proxy still sends the host direct:
        // the desktop's settings are not asked for it.
        {std::string("example.com"), std::nullopt, nullptr, E::Bypassed},
        {std::nullopt, std::string("*"), nullptr, E::Bypassed},
        {std::string("other.test"), std::nullopt, nullptr, E::None},
    };
    for (const auto& c : cases) {
        ScopedEnvironment env;
        env.proxyFromEnvironmentOnly();
        env.set("http_proxy", c.proxy ? std::optional<std::string>(c.proxy) : std::nullopt);
        env.set("no_proxy", c.lower);
        env.set("NO_PROXY", c.upper);
        std::string entry = "stale";
        EXPECT_EQ(p::environmentProxy("http", "example.com", entry), c.expected)
            << c.lower.value_or("-") << " / " << c.upper.value_or("-") << " / " << (c.proxy ? c.proxy : "-");
        if (c.expected == E::Bypassed) {
            EXPECT_EQ(entry, "") << c.lower.value_or("-");
        }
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

namespace {

// The Turkish locale, in which the C library lower-cases 'I' to a letter that
// is no single byte and so leaves the byte 'I' as it is. Made with localedef
// in a folder of this test's own when the system has not made it; the folder
// goes with the test, as the tests leave nothing in the temporary folder. It
// is asked for there only once it is made: the C library remembers a name it
// did not find in a folder and does not look for it there again.
class TurkishLocale {
public:
    TurkishLocale() : m_previous(std::setlocale(LC_ALL, nullptr))
    {
        if (std::setlocale(LC_ALL, name))
            return;
        std::string folder = (std::filesystem::temp_directory_path() / "brevinor-locales-XXXXXX").string();
        if (!::mkdtemp(folder.data()))
            return;
        m_folder = folder;
        m_env.set("LOCPATH", folder);
        const std::string command =
            "localedef -i tr_TR -f UTF-8 '" + (m_folder / name).string() + "' >/dev/null 2>&1";
        // localedef also ends with 1 after mere warnings; the locale's use tells.
        [[maybe_unused]] const int status = std::system(command.c_str());
        std::setlocale(LC_ALL, name);
    }
    ~TurkishLocale()
    {
        std::setlocale(LC_ALL, m_previous.c_str());
        if (!m_folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }
    TurkishLocale(const TurkishLocale&) = delete;
    TurkishLocale& operator=(const TurkishLocale&) = delete;

    bool inForce() const
    {
        const char* current = std::setlocale(LC_ALL, nullptr);
        return current && std::string(current) == name;
    }

private:
    static constexpr const char* name = "tr_TR.UTF-8";
    const std::string m_previous;
    std::filesystem::path m_folder;
    ScopedEnvironment m_env;
};

} // namespace

TEST(SystemProxy, LetterCaseFoldsAlikeInEveryLocale)
{
    TurkishLocale turkish;
    if (!turkish.inForce())
        GTEST_SKIP() << "tr_TR.UTF-8 cannot be made here";
    // Called through a pointer: the compiler would judge the call by the C
    // locale's rule instead of making it.
    int (*const volatile lower)(int) = ::tolower;
    ASSERT_EQ(lower('I'), 'I') << "the locale's own folding, which the match must not follow";
    struct Case {
        const char* host;
        const char* noProxy;
    };
    const Case cases[] = {
        {"INTRANET.LAN", "intranet.lan"},
        {"intranet.lan", "INTRANET.LAN"},
        {"wiki.INTRANET.LAN", ".intranet.lan"},
        {"Intranet.Lan", "iNTRANET.lAN"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(p::isNoProxyHost(c.noProxy, c.host)) << c.host << " / " << c.noProxy;

    ScopedEnvironment env;
    env.proxyFromEnvironmentOnly();
    env.set("http_proxy", std::string("http://10.0.0.1:3128"));
    env.set("no_proxy", std::string("intranet.lan"));
    std::string entry;
    EXPECT_EQ(p::environmentProxy("http", "INTRANET.LAN", entry), p::EEnvironmentProxy::Bypassed);
    EXPECT_EQ(p::proxyScheme("SOCKS5H://PROXY.LAN:1080"), "socks5h");
}

// libproxy's own answer for the environment it reads (it has no other
// settings to read here), as the connection test reads it.
TEST(SystemProxy, UserSettingComesFromLibproxy)
{
    struct Case {
        std::optional<std::string> configured;
        p::EUserProxy kind;
        const char* entry;
    };
    const Case cases[] = {
        {std::nullopt, p::EUserProxy::Direct, ""},
        {std::string("http://user:secret@127.0.0.1:3128/any"), p::EUserProxy::Http, "127.0.0.1:3128"},
        {std::string("http://proxy.test:8080"), p::EUserProxy::Http, "proxy.test:8080"},
        // Only an HTTP proxy serves the connection test, and a proxy of
        // another kind is not passed by for a direct connection.
        {std::string("socks5://127.0.0.1:1080"), p::EUserProxy::NotHttp, "socks5"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment env;
        env.proxyFromEnvironmentOnly();
        env.set("http_proxy", c.configured);
        std::vector<std::string> proxies{"stale"};
        EXPECT_EQ(p::userProxiesForUrl("http://example.com/", proxies), 0u) << c.configured.value_or("-");
        std::string entry = "stale";
        EXPECT_EQ(p::readUserProxies(proxies, entry), c.kind) << c.configured.value_or("-");
        EXPECT_EQ(entry, c.entry) << c.configured.value_or("-");
    }
}

// The desktop's answer in its order of preference: the first HTTP proxy
// serves, unless a direct connection comes before it; a direct connection
// counts only where no proxy comes before it, so a proxy the test cannot
// speak to is refused rather than passed by.
TEST(SystemProxy, UserProxiesAreReadInOrderAndNeverPassedByForADirectConnection)
{
    struct Case {
        std::vector<std::string> proxies;
        p::EUserProxy kind;
        const char* entry;
    };
    const Case cases[] = {
        {{}, p::EUserProxy::Direct, ""},
        {{"direct://"}, p::EUserProxy::Direct, ""},
        {{"direct://", "socks5://127.0.0.4:1080"}, p::EUserProxy::Direct, ""},
        {{"direct://", "http://proxy.test:3128"}, p::EUserProxy::Direct, ""},
        {{"http://proxy.test:3128"}, p::EUserProxy::Http, "proxy.test:3128"},
        {{"HTTP://u:p@Proxy.test:3128/"}, p::EUserProxy::Http, "Proxy.test:3128"},
        {{"http://proxy.test"}, p::EUserProxy::Http, "proxy.test"},
        {{"socks5://127.0.0.4:1080", "http://proxy.test:3128"}, p::EUserProxy::Http, "proxy.test:3128"},
        {{"socks5://127.0.0.4:1080"}, p::EUserProxy::NotHttp, "socks5"},
        {{"socks://127.0.0.4:1080", "direct://"}, p::EUserProxy::NotHttp, "socks"},
        {{"https://proxy.test:443", "socks4://127.0.0.4:1080"}, p::EUserProxy::NotHttp, "https"},
        {{"proxy.test:3128", "direct://"}, p::EUserProxy::NotHttp, ""},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const auto& proxy : c.proxies)
            trace += proxy + " ";
        std::string entry = "stale";
        EXPECT_EQ(p::readUserProxies(c.proxies, entry), c.kind) << trace;
        EXPECT_EQ(entry, c.entry) << trace;
    }
}
