#include "app/network/connection_checker.h"

#include "curl_test_support.h"
#include "loopback_http_server.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <dlfcn.h>
#include <fstream>
#include <new>
#include <optional>
#include <thread>

using brevinor::test::headerValue;
using brevinor::test::hasHeader;
using brevinor::test::LoopbackHttpServer;
using brevinor::test::requestLine;
using brevinor::test::ScopedEnvironment;
using thisapp::CConnectionChecker;
using thisapp::NetProxyA;

namespace {

NetProxyA loopbackProxy(const LoopbackHttpServer& server, const std::string& login = {},
                        const std::string& password = {})
{
    NetProxyA proxy;
    proxy.host = "127.0.0.1";
    proxy.port = server.port();
    proxy.login = login;
    proxy.password = password;
    return proxy;
}

// Requests through the system's libcurl; the environment names no proxy
// but those a test sets.
class ConnectionCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(curl.isLoaded());
        env.proxyFromEnvironmentOnly();
    }

    brevinor::test::SystemCurl curl;
    ScopedEnvironment env;
};

using ConnectionCheckDeathTest = ConnectionCheck;

} // namespace

TEST_F(ConnectionCheck, ThroughALoopbackProxyItsOwnFailuresFailAndEveryOtherStatusCounts)
{
    struct Case {
        int status;
        const char* login;
        const char* password;
        const char* authorization; // expected Proxy-Authorization, null for none
        SErrorChain expected;
    };
    // The Basic credentials were encoded with base64(1).
    const Case cases[] = {
        {200, "", "", nullptr, {}},
        {404, "user", "secret", "Basic dXNlcjpzZWNyZXQ=", {}},
        {500, "", "secret", nullptr, {}},
        {200, "proxy user", "pa ss", "Basic cHJveHkgdXNlcjpwYSBzcw==", {}},
        // Credentials refused, or none given where the proxy wants some.
        {407, "user", "secret", "Basic dXNlcjpzZWNyZXQ=", {{51, 407}, {}, {}}},
        {407, "", "", nullptr, {{51, 407}, {}, {}}},
        // The proxy could not reach the site, or not in time.
        {502, "", "", nullptr, {{51, 502}, {}, {}}},
        {504, "user", "secret", "Basic dXNlcjpzZWNyZXQ=", {{51, 504}, {}, {}}},
    };
    for (const auto& c : cases) {
        LoopbackHttpServer proxyServer(LoopbackHttpServer::Answer, c.status);
        CConnectionChecker checker;
        const NetProxyA proxy = loopbackProxy(proxyServer, c.login, c.password);
        SErrorChain result{{9, 9}, {9, 9}, {9, 9}};
        std::uint32_t httpCode = 1;
        checker.check(result, &httpCode, &curl, &proxy);
        EXPECT_EQ(result, c.expected) << c.status;
        EXPECT_EQ(httpCode, static_cast<std::uint32_t>(c.status));

        const auto requests = proxyServer.requests();
        ASSERT_EQ(requests.size(), 1u) << c.status;
        const std::string& head = requests.front();
        EXPECT_EQ(requestLine(head), "POST http://example.com/ HTTP/1.1");
        EXPECT_EQ(headerValue(head, "Host"), "example.com");
        EXPECT_EQ(headerValue(head, "Content-Length"), "0");
        EXPECT_EQ(headerValue(head, "User-Agent"), "Brevinor/1.2.3.135");
        EXPECT_EQ(hasHeader(head, "Proxy-Authorization"), c.authorization != nullptr) << c.login;
        if (c.authorization) {
            EXPECT_EQ(headerValue(head, "Proxy-Authorization"), c.authorization);
        }
    }
}

// libcurl percent-decodes the proxy credentials it is given, and 7.88 does
// so once more for each new connection of one transfer; what reaches the
// proxy must still be what was typed, byte for byte, in every request of a
// check: the first, each after a redirection that closed the connection, and
// the tunnel (CONNECT) to the https address a redirection leads to. The
// header's Base64 is read back with Qt's decoder, and Basic joins name and
// password with ':'.
TEST_F(ConnectionCheck, CredentialsReachTheProxyExactlyAsTypedInEveryRequest)
{
    struct Credentials {
        const char* login;
        const char* password;
    };
    const Credentials typed[] = {
        {"bob", "ab%41c"},
        {"bob", "p%00x"},
        {"bob", "%25"},
        {"al%40ice", "%2525"},
        {"bob", "100%"},
        {"bob", "a:b@c"},
        {"al%40ice", "pw"},
        {"bob", "\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c"}, // "пароль"
        {"us er+", " p;w=x?#/ "},
    };
    // Each answer ends its connection (Connection: close), so every request
    // is a new connection.
    struct Road {
        const char* what;
        std::vector<int> statuses;
        const char* location;
        SErrorChain expected;
        std::vector<std::string> requestLines;
    };
    const Road roads[] = {
        {"one request", {200}, nullptr, {}, {"POST http://example.com/ HTTP/1.1"}},
        {"three redirections",
         {302, 302, 302, 200},
         "http://example.com/",
         {},
         {"POST http://example.com/ HTTP/1.1", "GET http://example.com/ HTTP/1.1", "GET http://example.com/ HTTP/1.1",
          "GET http://example.com/ HTTP/1.1"}},
        {"a redirection to https",
         {302, 502},
         "https://example.com/",
         {{51, 502}, {}, {}},
         {"POST http://example.com/ HTTP/1.1", "CONNECT example.com:443 HTTP/1.1"}},
    };
    for (const auto& road : roads) {
        for (const auto& c : typed) {
            SCOPED_TRACE(std::string(road.what) + ": " + c.login + " / " + c.password);
            LoopbackHttpServer proxyServer(LoopbackHttpServer::Answer);
            proxyServer.setStatuses(road.statuses);
            if (road.location)
                proxyServer.setLocation(road.location);
            CConnectionChecker checker;
            const NetProxyA proxy = loopbackProxy(proxyServer, c.login, c.password);
            SErrorChain result{{9, 9}, {}, {}};
            checker.check(result, nullptr, &curl, &proxy);
            EXPECT_EQ(result, road.expected);
            const auto requests = proxyServer.requests();
            std::vector<std::string> lines;
            for (const auto& head : requests) {
                lines.push_back(requestLine(head));
                const std::string header = headerValue(head, "Proxy-Authorization");
                ASSERT_EQ(header.rfind("Basic ", 0), 0u) << requestLine(head) << ": " << header;
                const QByteArray sent = QByteArray::fromBase64(QByteArray::fromStdString(header.substr(6)));
                EXPECT_EQ(sent.toStdString(), std::string(c.login) + ":" + c.password) << requestLine(head);
            }
            EXPECT_EQ(lines, road.requestLines);
        }
    }
}

TEST_F(ConnectionCheck, WithoutAProxyTheEnvironmentsProxyIsNotUsedAndAnyStatusCounts)
{
    LoopbackHttpServer environmentProxy(LoopbackHttpServer::Answer, 200);
    env.set("http_proxy", environmentProxy.url());
    env.set("HTTP_PROXY", environmentProxy.url());

    // Without a proxy these are the site's own answers: the site was reached.
    for (int status : {204, 407, 502, 504}) {
        LoopbackHttpServer target(LoopbackHttpServer::Answer, status);
        CConnectionChecker checker;
        checker.setUrl(target.url());
        const NetProxyA none;
        SErrorChain result;
        std::uint32_t httpCode = 0;
        checker.check(result, &httpCode, &curl, &none);
        EXPECT_EQ(result, SErrorChain()) << status;
        EXPECT_EQ(httpCode, static_cast<std::uint32_t>(status));
        ASSERT_EQ(target.requests().size(), 1u) << status;
        EXPECT_EQ(requestLine(target.requests().front()), "POST / HTTP/1.1");
    }
    EXPECT_TRUE(environmentProxy.requests().empty());
}

TEST_F(ConnectionCheck, IPv6ProxyIsReachedAtItsPort)
{
    LoopbackHttpServer proxyServer(LoopbackHttpServer::Answer, 200, "::1");
    if (proxyServer.port() == 0)
        GTEST_SKIP() << "no IPv6 loopback here";
    CConnectionChecker checker;
    NetProxyA proxy;
    proxy.host = "[::1]";
    proxy.port = proxyServer.port();
    SErrorChain result{{9, 9}, {}, {}};
    checker.check(result, nullptr, &curl, &proxy);
    EXPECT_EQ(result, SErrorChain());
    ASSERT_EQ(proxyServer.requests().size(), 1u);
    EXPECT_EQ(requestLine(proxyServer.requests().front()), "POST http://example.com/ HTTP/1.1");
}

namespace {

// With listeners on the default ports that none of the requests may reach.
class GuardedCheck : public ConnectionCheck {
protected:
    void TearDown() override { EXPECT_EQ(never.reached(), ""); }

    brevinor::test::NeverReachedPorts never;
};

} // namespace

TEST_F(GuardedCheck, ATunnelTheProxyRefusesGivesTheProxysOwnFailure)
{
    // An https address goes through the proxy as a tunnel (CONNECT); the
    // proxy's answer to that never reaches the site, which is not asked.
    for (int status : {407, 502, 504}) {
        LoopbackHttpServer proxyServer(LoopbackHttpServer::Answer, status);
        CConnectionChecker checker;
        checker.setUrl("https://example.com/");
        const NetProxyA proxy = loopbackProxy(proxyServer, "user", "secret");
        SErrorChain result;
        std::uint32_t httpCode = 0;
        checker.check(result, &httpCode, &curl, &proxy);
        EXPECT_EQ(result, (SErrorChain{{51, status}, {}, {}})) << status;
        EXPECT_EQ(httpCode, static_cast<std::uint32_t>(status));
        ASSERT_EQ(proxyServer.requests().size(), 1u) << status;
        EXPECT_EQ(requestLine(proxyServer.requests().front()), "CONNECT example.com:443 HTTP/1.1");
    }
    // Any other refusal of the tunnel stays libcurl's failure.
    LoopbackHttpServer forbidding(LoopbackHttpServer::Answer, 403);
    CConnectionChecker checker;
    checker.setUrl("https://example.com/");
    const NetProxyA proxy = loopbackProxy(forbidding);
    SErrorChain result;
    checker.check(result, nullptr, &curl, &proxy);
    EXPECT_EQ(result.first.type, 50);
}

TEST_F(GuardedCheck, RedirectionsEndAfterTheLimitAndOnlyGoToHttp)
{
    // A proxy that answers every request with a redirection to the same address.
    LoopbackHttpServer looping(LoopbackHttpServer::Answer, 302);
    looping.setLocation("http://example.com/");
    CConnectionChecker checker;
    const NetProxyA proxy = loopbackProxy(looping, "user", "secret");
    SErrorChain result;
    checker.check(result, nullptr, &curl, &proxy);
    EXPECT_EQ(result, (SErrorChain{{50, 47}, {}, {}})); // CURLE_TOO_MANY_REDIRECTS
    const auto requests = looping.requests();
    EXPECT_EQ(requests.size(), 6u) << "the request and five redirections";
    for (const auto& head : requests)
        EXPECT_EQ(headerValue(head, "Proxy-Authorization"), "Basic dXNlcjpzZWNyZXQ=");

    // A site that redirects to another protocol: the redirection is not followed.
    LoopbackHttpServer other(LoopbackHttpServer::Silent);
    for (const std::string scheme : {"ftp", "telnet", "smb"}) {
        LoopbackHttpServer site(LoopbackHttpServer::Answer, 302);
        site.setLocation(scheme + "://127.0.0.1:" + std::to_string(other.port()) + "/");
        CConnectionChecker direct;
        direct.setUrl(site.url());
        const NetProxyA none;
        direct.check(result, nullptr, &curl, &none);
        EXPECT_EQ(result, (SErrorChain{{50, 1}, {}, {}})) << scheme; // CURLE_UNSUPPORTED_PROTOCOL
        EXPECT_EQ(site.requests().size(), 1u) << scheme;
    }
    // Text that begins with a name and ':' but no "//" is a URL of that
    // scheme, which libcurl's own following refuses as curl -L does (exit 1);
    // given to libcurl as a new address it would be read as a host and port
    // over http.
    const std::string port = std::to_string(other.port());
    for (const auto& location : {"127.0.0.1:" + port + "/", "localhost:" + port + "/x"}) {
        LoopbackHttpServer site(LoopbackHttpServer::Answer, 302);
        site.setLocation(location);
        CConnectionChecker direct;
        direct.setUrl(site.url());
        direct.setTimeouts(2000, 2000);
        const NetProxyA none;
        direct.check(result, nullptr, &curl, &none);
        EXPECT_EQ(result, (SErrorChain{{50, 1}, {}, {}})) << location;
        EXPECT_EQ(site.requests().size(), 1u) << location;
    }
    EXPECT_EQ(other.connections(), 0);
}

// A libcurl without the URL interface (before 7.62) still checks; only a
// redirection, which the check could not resolve as libcurl's own following
// does, ends it with 50/4 instead of a request to a guessed address.
TEST_F(GuardedCheck, WithoutTheUrlInterfaceARedirectionEndsTheCheck)
{
    brevinor::test::SystemCurl old;
    ASSERT_TRUE(old.isLoaded());
    old.curl_url = nullptr;
    old.curl_url_cleanup = nullptr;
    old.curl_url_set = nullptr;
    old.curl_url_get = nullptr;
    old.curl_free = nullptr;
    const NetProxyA none;
    LoopbackHttpServer answering(LoopbackHttpServer::Answer, 200);
    CConnectionChecker plain;
    plain.setUrl(answering.url());
    SErrorChain result{{9, 9}, {}, {}};
    plain.check(result, nullptr, &old, &none);
    EXPECT_EQ(result, SErrorChain());

    LoopbackHttpServer target(LoopbackHttpServer::Answer, 200);
    LoopbackHttpServer site(LoopbackHttpServer::Answer, 302);
    site.setLocation(target.url());
    CConnectionChecker redirected;
    redirected.setUrl(site.url());
    redirected.check(result, nullptr, &old, &none);
    EXPECT_EQ(result, (SErrorChain{{50, 4}, {}, {}})); // CURLE_NOT_BUILT_IN
    EXPECT_EQ(site.requests().size(), 1u);
    EXPECT_EQ(target.connections(), 0);
}

// The check follows redirections itself, the way libcurl documents that it
// follows them (CURLOPT_POSTREDIR): 301, 302 and 303 turn the POST into a
// GET, 307 and 308 keep it.
TEST_F(GuardedCheck, RedirectionsKeepOrDropThePostAsLibcurlDoes)
{
    const std::pair<int, const char*> cases[] = {
        {301, "GET"}, {302, "GET"}, {303, "GET"}, {307, "POST"}, {308, "POST"},
    };
    for (const auto& [status, method] : cases) {
        LoopbackHttpServer proxyServer(LoopbackHttpServer::Answer);
        proxyServer.setStatuses({status, 200});
        proxyServer.setLocation("http://example.com/next");
        CConnectionChecker checker;
        const NetProxyA proxy = loopbackProxy(proxyServer);
        SErrorChain result{{9, 9}, {}, {}};
        std::uint32_t httpCode = 0;
        checker.check(result, &httpCode, &curl, &proxy);
        EXPECT_EQ(result, SErrorChain()) << status;
        EXPECT_EQ(httpCode, 200u) << status;
        const auto requests = proxyServer.requests();
        ASSERT_EQ(requests.size(), 2u) << status;
        EXPECT_EQ(requestLine(requests[1]), method + std::string(" http://example.com/next HTTP/1.1")) << status;
        EXPECT_EQ(hasHeader(requests[1], "Content-Length"), std::string(method) == "POST") << status;
    }
}

namespace {

// What libcurl's own following makes of the check's request (CURLOPT_FOLLOWLOCATION):
// an empty POST to the check's address through `proxy`, at most five
// redirections, to http and https only. Its outcome; the proxy records the
// requests.
CURLcode followAsLibcurlDoes(const thisapp::CurlApi& curl, const LoopbackHttpServer& proxy)
{
    CURL* handle = curl.curl_easy_init();
    if (!handle)
        return CURLE_FAILED_INIT;
    const std::string proxyUrl = proxy.url();
    const auto discard = +[](char*, std::size_t size, std::size_t count, void*) { return size * count; };
    CURLcode code = CURLE_OK;
    const auto set = [&](CURLoption option, auto value) {
        if (code == CURLE_OK)
            code = curl.curl_easy_setopt(handle, option, value);
    };
    set(CURLOPT_URL, "http://example.com/");
    set(CURLOPT_PROXY, proxyUrl.c_str());
    set(CURLOPT_NOPROXY, "");
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDSIZE, 0L);
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, CConnectionChecker::maxRedirects);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_TIMEOUT_MS, 10000L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_WRITEFUNCTION, discard);
    if (code == CURLE_OK)
        code = curl.curl_easy_perform(handle);
    curl.curl_easy_cleanup(handle);
    return code;
}

std::vector<std::string> requestLines(LoopbackHttpServer& server, std::size_t from = 0)
{
    std::vector<std::string> lines;
    const auto requests = server.requests();
    for (std::size_t i = from; i < requests.size(); ++i)
        lines.push_back(requestLine(requests[i]));
    return lines;
}

} // namespace

// Every Location form goes where libcurl's own following takes it, each row
// asked of libcurl and of the check through the same proxy: the requests the
// proxy receives (method and address as libcurl encodes it) and the outcome
// (libcurl's code, or success) are the same. The last rows' first answer is
// written as it stands: only the final answer's head leads on, not an
// interim answer's nor a trailer after a chunked body.
TEST_F(GuardedCheck, ARedirectionGoesWhereLibcurlsOwnFollowingTakesIt)
{
    struct Row {
        const char* what;
        std::vector<int> statuses;
        std::string location;
        std::string firstAnswer = {};
    };
    const std::string chunked = "HTTP/1.1 302 Found\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n";
    const Row rows[] = {
        {"absolute", {302, 200}, "http://example.com/next"},
        {"relative, with dot segments", {302, 200}, "a/../b/./c?d#e"},
        {"absolute path", {301, 200}, "/a/b"},
        {"another host, scheme-relative", {303, 200}, "//other.example:8080/x"},
        {"307 keeps the POST", {307, 200}, "/kept"},
        {"blanks round it", {308, 200}, " \t/next \t"},
        {"a blank", {302, 200}, "http://example.com/a b"},
        {"a blank in the query", {302, 200}, "http://example.com/?q=a b"},
        {"a relative blank", {302, 200}, "a b?c d"},
        {"a blank in the fragment", {302, 200}, "http://example.com/a#b c"},
        {"a path not in ASCII", {302, 200}, "http://example.com/\xc3\xa9?q=a"},
        {"a host not in ASCII", {302, 200}, "http://ex\xc3\xa4mple.com/"},
        {"a scheme without //", {302, 200}, "http:x"},
        {"a host and port without //", {302, 200}, "localhost:8080/x"},
        {"another protocol", {302, 200}, "ftp://example.com/"},
        {"a port that is none", {302, 200}, "http://example.com:99999/"},
        {"nothing but blanks", {302}, " "},
        {"past the limit", {302}, "/again"},
        {"an empty one, then another", {200}, "",
         "HTTP/1.1 302 Found\r\nLocation: \r\nLocation: /second\r\nContent-Length: 0\r\n\r\n"},
        {"in an interim answer", {200}, "",
         "HTTP/1.1 100 Continue\r\nLocation: /interim\r\n\r\nHTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n"},
        {"in a trailer only", {200}, "", chunked + "\r\n2\r\nok\r\n0\r\nLocation: /trailer\r\n\r\n"},
        {"a trailer named like a status line", {200}, "",
         chunked + "Location: /head\r\n\r\n0\r\nHTTP/1.1: 302\r\nLocation: /trailer\r\n\r\n"},
        {"that trailer after a code with blanks before it", {200}, "",
         "HTTP/1.1 \t 302 Found\r\nTransfer-Encoding: chunked\r\nLocation: /head\r\n\r\n0\r\nHTTP/1.1: 302\r\n"
         "Location: /trailer\r\n\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        LoopbackHttpServer proxyServer(LoopbackHttpServer::Answer);
        proxyServer.setLocation(row.location);
        proxyServer.setStatuses(row.statuses);
        proxyServer.setNextAnswer(row.firstAnswer);
        const CURLcode libcurls = followAsLibcurlDoes(curl, proxyServer);
        const std::vector<std::string> expected = requestLines(proxyServer);
        ASSERT_FALSE(expected.empty());

        proxyServer.setStatuses(row.statuses);
        proxyServer.setNextAnswer(row.firstAnswer);
        CConnectionChecker checker;
        const NetProxyA proxy = loopbackProxy(proxyServer);
        SErrorChain result{{9, 9}, {}, {}};
        checker.check(result, nullptr, &curl, &proxy);
        const SErrorChain same = libcurls == CURLE_OK
            ? SErrorChain()
            : SErrorChain{{50, static_cast<std::int32_t>(libcurls)}, {}, {}};
        EXPECT_EQ(result, same);
        EXPECT_EQ(requestLines(proxyServer, expected.size()), expected);
    }
}

// A user name and password in a Location go with the request to the address
// it names, and with a relative redirection from there (the same address),
// never with a later request whose address does not name them, on that host
// or another. libcurl 7.88's own following differs: it sends them only to the
// host it started with, and then also with later requests there. The Basic
// credentials are read back with Qt's Base64 decoder.
TEST_F(GuardedCheck, CredentialsInALocationGoOnlyWithTheRequestsOfThatAddress)
{
    const auto sent = [](const std::string& head) {
        const std::string header = headerValue(head, "Authorization");
        return header.rfind("Basic ", 0) == 0
            ? QByteArray::fromBase64(QByteArray::fromStdString(header.substr(6))).toStdString()
            : header;
    };
    LoopbackHttpServer other(LoopbackHttpServer::Answer, 200);
    LoopbackHttpServer named(LoopbackHttpServer::Answer);
    const std::string namedAuthority = named.host() + ":" + std::to_string(named.port());
    struct Road {
        std::string next; // where `named` redirects
        LoopbackHttpServer* reached;
        const char* credentials;
    };
    const Road roads[] = {
        {"/b", &named, "alice:s:cret"},
        {"http://" + namedAuthority + "/b", &named, ""},
        {other.url() + "b", &other, ""},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.next);
        named.setStatuses({302, 200});
        named.setLocation(road.next);
        LoopbackHttpServer first(LoopbackHttpServer::Answer, 302);
        first.setLocation("http://alice:s%3Acret@" + namedAuthority + "/a");
        const std::size_t before = named.requests().size();
        CConnectionChecker checker;
        checker.setUrl(first.url());
        const NetProxyA none;
        SErrorChain result{{9, 9}, {}, {}};
        checker.check(result, nullptr, &curl, &none);
        EXPECT_EQ(result, SErrorChain());
        ASSERT_EQ(first.requests().size(), 1u);
        EXPECT_EQ(sent(first.requests().front()), "");
        const auto atNamed = named.requests();
        ASSERT_GT(atNamed.size(), before);
        EXPECT_EQ(requestLine(atNamed[before]), "GET /a HTTP/1.1");
        EXPECT_EQ(sent(atNamed[before]), "alice:s:cret");
        const std::string last = road.reached->requests().back();
        EXPECT_EQ(requestLine(last), "GET /b HTTP/1.1");
        EXPECT_EQ(sent(last), road.credentials);
    }
}

namespace {

// The child's side: a request to `url` with the address space capped
// `headroom` bytes above what the process maps before it; 0 when it
// completed, 3 when the cap could not be set, 4 when the request failed.
int checkWithCappedAddressSpace(const thisapp::CurlApi& curl, const std::string& url, rlim_t headroom)
{
    alarm(120); // a request that never ends kills the child instead
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + headroom;
    if (pages <= 0 || setrlimit(RLIMIT_AS, &limit) != 0)
        return 3;
    CConnectionChecker checker;
    checker.setUrl(url);
    checker.setTimeouts(10000, 100000);
    const NetProxyA none;
    SErrorChain result;
    std::uint32_t httpCode = 0;
    checker.check(result, &httpCode, &curl, &none);
    return result == SErrorChain() && httpCode == 200 ? 0 : 4;
}

} // namespace

// A response body far longer than the memory the process may still take
// must pass through without being kept (a loopback peer could otherwise
// drive the program out of memory).
TEST_F(ConnectionCheckDeathTest, EndlessBodyKeepsMemoryFlat)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr rlim_t headroom = rlim_t(256) << 20;
    LoopbackHttpServer site(LoopbackHttpServer::Stream, 200, "127.0.0.1", 3 * headroom);
    EXPECT_EXIT(std::_Exit(checkWithCappedAddressSpace(curl, site.url(), headroom)), ::testing::ExitedWithCode(0),
                "");
}

TEST_F(ConnectionCheck, SilentPeerIsCutByTheTimeOut)
{
    LoopbackHttpServer silent(LoopbackHttpServer::Silent);
    CConnectionChecker checker;
    checker.setTimeouts(2000, 1500);
    const NetProxyA proxy = loopbackProxy(silent);
    SErrorChain result;
    std::uint32_t httpCode = 7;
    checker.check(result, &httpCode, &curl, &proxy);
    EXPECT_EQ(result, (SErrorChain{{50, 28}, {}, {}})); // CURLE_OPERATION_TIMEDOUT
    EXPECT_EQ(httpCode, 0u);
    EXPECT_EQ(silent.requests().size(), 1u);
}

TEST_F(ConnectionCheck, CancelEndsARequestTheSilentPeerHolds)
{
    LoopbackHttpServer silent(LoopbackHttpServer::Silent);
    CConnectionChecker checker; // default time limits: far longer than the test waits
    const NetProxyA proxy = loopbackProxy(silent);
    SErrorChain result;
    std::thread worker([&] {
        std::uint32_t httpCode = 0;
        checker.check(result, &httpCode, &curl, &proxy);
    });
    EXPECT_TRUE(silent.waitForRequests(1, 10000));
    // The running request holds the checker: a second one is refused at once.
    SErrorChain second;
    std::uint32_t secondCode = 5;
    checker.check(second, &secondCode, &curl, &proxy);
    EXPECT_EQ(second, (SErrorChain{{5, 8}, {}, {}}));
    EXPECT_EQ(secondCode, 0u);
    checker.cancel();
    worker.join();
    EXPECT_EQ(result, (SErrorChain{{50, 42}, {}, {}})); // CURLE_ABORTED_BY_CALLBACK

    // Cancelled for good: the next request stops at its first callback.
    LoopbackHttpServer answering(LoopbackHttpServer::Answer, 200);
    const NetProxyA other = loopbackProxy(answering);
    checker.check(result, nullptr, &curl, &other);
    EXPECT_EQ(result.first.type, 50);
}

TEST_F(ConnectionCheck, MissingBindingOrArguments)
{
    CConnectionChecker checker;
    const NetProxyA proxy;
    thisapp::CurlApi unbound;
    struct Case {
        const char* what;
        const thisapp::CurlApi* api;
        const NetProxyA* proxy;
        SErrorCode expected;
    };
    const Case cases[] = {
        {"no binding object", nullptr, &proxy, {5, 5}},
        {"no request", &curl, nullptr, {5, 5}},
        {"library not bound", &unbound, &proxy, {5, 90}},
    };
    for (const auto& c : cases) {
        SErrorChain result;
        std::uint32_t httpCode = 3;
        checker.check(result, &httpCode, c.api, c.proxy);
        EXPECT_EQ(result, (SErrorChain{c.expected, {}, {}})) << c.what;
        EXPECT_EQ(httpCode, 0u) << c.what;
    }
}

// The options as libcurl receives them, through a binding whose setopt
// records instead of calling libcurl, and whose perform only counts.
namespace {

struct SRecordedOption {
    CURLoption option;
    std::string value; // text options as they are, numbers in decimal
};
std::vector<SRecordedOption> recordedOptions;
std::vector<CURLoption> refusedOptions;
int performed = 0;

CURLcode recordingSetopt(CURL*, CURLoption option, ...)
{
    va_list args;
    va_start(args, option);
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        recordedOptions.push_back({option, std::to_string(va_arg(args, long))});
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        const char* text = va_arg(args, const char*);
        recordedOptions.push_back({option, text ? text : "(null)"});
    } else {
        recordedOptions.push_back({option, "(function)"});
    }
    va_end(args);
    const bool refused = std::find(refusedOptions.begin(), refusedOptions.end(), option) != refusedOptions.end();
    return refused ? CURLE_UNKNOWN_OPTION : CURLE_OK;
}

CURLcode answeringGetinfo(CURL*, CURLINFO, ...)
{
    return CURLE_OK;
}

class RecordingCurl : public ::testing::Test {
protected:
    void SetUp() override
    {
        recordedOptions.clear();
        refusedOptions.clear();
        performed = 0;
        api.curl_easy_setopt = &recordingSetopt;
        api.curl_easy_init = [] { return reinterpret_cast<CURL*>(&performed); };
        api.curl_easy_perform = [](CURL*) {
            ++performed;
            return CURLE_OK;
        };
        api.curl_easy_getinfo = &answeringGetinfo;
        api.curl_easy_cleanup = [](CURL*) {};
        api.module = ::dlopen(nullptr, RTLD_NOW); // any real handle: marks the binding as made
    }

    // The recorded options from the first of `first` on.
    std::vector<std::pair<CURLoption, std::string>> recordedFrom(CURLoption first) const
    {
        std::vector<std::pair<CURLoption, std::string>> found;
        for (const auto& recorded : recordedOptions) {
            if (recorded.option == first || !found.empty())
                found.emplace_back(recorded.option, recorded.value);
        }
        return found;
    }

    thisapp::CurlApi api;
    CURL* const handle = reinterpret_cast<CURL*>(&api);
};

} // namespace

TEST_F(RecordingCurl, ProxyGoesToLibcurlWithItsSchemeAndPortSpelledOut)
{
    using Options = std::vector<std::pair<CURLoption, std::string>>;
    struct Case {
        const char* host;
        std::uint32_t port;
        const char* login;
        const char* password;
        SErrorCode expected;
        Options options;
    };
    const Case cases[] = {
        {"proxy", 3128, "", "", {}, {{CURLOPT_PROXY, "http://proxy:3128"}, {CURLOPT_NOPROXY, ""}}},
        {"proxy:3128", 9999, "", "", {}, {{CURLOPT_PROXY, "http://proxy:3128"}, {CURLOPT_NOPROXY, ""}}},
        {"proxy:3128", 0, "", "", {}, {{CURLOPT_PROXY, "http://proxy:3128"}, {CURLOPT_NOPROXY, ""}}},
        {"10.0.0.1", 65535, "", "", {}, {{CURLOPT_PROXY, "http://10.0.0.1:65535"}, {CURLOPT_NOPROXY, ""}}},
        {"proxy",
         8080,
         "user",
         "",
         {},
         {{CURLOPT_PROXY, "http://proxy:8080"}, {CURLOPT_NOPROXY, ""}, {CURLOPT_PROXYUSERPWD, "user:"}}},
        {"proxy", 8080, "", "pw", {}, {{CURLOPT_PROXY, "http://proxy:8080"}, {CURLOPT_NOPROXY, ""}}},
        // IPv6 addresses keep their brackets and get the port after them.
        {"[::1]", 3128, "", "", {}, {{CURLOPT_PROXY, "http://[::1]:3128"}, {CURLOPT_NOPROXY, ""}}},
        {"[2001:db8::1]:8080", 1, "", "", {}, {{CURLOPT_PROXY, "http://[2001:db8::1]:8080"}, {CURLOPT_NOPROXY, ""}}},
        // No host: no proxy, and nothing to set.
        {"", 8080, "user", "pw", {}, {}},
        // A port that is none is refused, never replaced by a default.
        {"proxy", 0, "user", "pw", {5, 3001}, {}},
        {"proxy", 0xFFFFFFFFu, "user", "pw", {5, 3001}, {}},
        {"proxy", 65536, "user", "pw", {5, 3001}, {}},
        {"socks5://proxy", 1080, "user", "pw", {5, 3002}, {}},
        {"alice:secret@proxy", 3128, "user", "pw", {5, 3003}, {}},
        // Basic authentication would make "a" the user name and "b:pw" the password.
        {"proxy", 3128, "a:b", "pw", {5, 3006}, {}},
        {"proxy", 3128, ":", "", {5, 3006}, {}},
    };
    for (const auto& c : cases) {
        recordedOptions.clear();
        NetProxyA proxy;
        proxy.host = c.host;
        proxy.port = c.port;
        proxy.login = c.login;
        proxy.password = c.password;
        EXPECT_EQ(thisapp::setCurlProxyOptions(api, handle, proxy), c.expected) << c.host << " " << c.port;
        EXPECT_EQ(recordedFrom(CURLOPT_PROXY), c.options) << c.host << " " << c.port;
        EXPECT_EQ(recordedOptions.size(), c.options.size()) << c.host << " " << c.port;
    }
}

TEST_F(RecordingCurl, FirstRefusedOptionEndsTheSequence)
{
    NetProxyA proxy;
    proxy.host = "proxy";
    proxy.port = 8080;
    proxy.login = "user";
    refusedOptions = {CURLOPT_PROXYUSERPWD};
    EXPECT_EQ(thisapp::setCurlProxyOptions(api, handle, proxy), (SErrorCode{50, CURLE_UNKNOWN_OPTION}));
    EXPECT_EQ(recordedOptions.back().option, CURLOPT_PROXYUSERPWD);

    EXPECT_EQ(thisapp::setCurlProxyOptions(api, nullptr, proxy), (SErrorCode{5, 6}));
    thisapp::CurlApi unbound;
    EXPECT_EQ(thisapp::setCurlProxyOptions(unbound, handle, proxy), (SErrorCode{5, 90}));
}

TEST_F(RecordingCurl, OnlyHttpAndHttpsAreRequestedWithAnOlderLibcurlToo)
{
    using Options = std::vector<std::pair<CURLoption, std::string>>;
    const long both = CURLPROTO_HTTP | CURLPROTO_HTTPS;
    const std::string httpAndHttps = std::to_string(both);
    const CURLoption mask = thisapp::protocolsMask;
    struct Case {
        const char* what;
        long protocols;
        std::vector<CURLoption> refused;
        SErrorCode expected;
        Options options;
    };
    const Case cases[] = {
        {"libcurl 7.85 or later", both, {}, {}, {{CURLOPT_PROTOCOLS_STR, "http,https"}}},
        {"an older libcurl",
         both,
         {CURLOPT_PROTOCOLS_STR},
         {},
         {{CURLOPT_PROTOCOLS_STR, "http,https"}, {mask, httpAndHttps}}},
        {"no protocol list at all",
         both,
         {CURLOPT_PROTOCOLS_STR, mask},
         {50, CURLE_UNKNOWN_OPTION},
         {{CURLOPT_PROTOCOLS_STR, "http,https"}, {mask, httpAndHttps}}},
        {"http only", CURLPROTO_HTTP, {}, {}, {{CURLOPT_PROTOCOLS_STR, "http"}}},
        {"https only, older libcurl",
         CURLPROTO_HTTPS,
         {CURLOPT_PROTOCOLS_STR},
         {},
         {{CURLOPT_PROTOCOLS_STR, "https"}, {mask, std::to_string(CURLPROTO_HTTPS)}}},
    };
    for (const auto& c : cases) {
        recordedOptions.clear();
        refusedOptions = c.refused;
        EXPECT_EQ(thisapp::setCurlProtocols(api, handle, c.protocols), c.expected) << c.what;
        EXPECT_EQ(recordedFrom(CURLOPT_PROTOCOLS_STR), c.options) << c.what;
    }
}

// A request that ends in an exception leaves no "already running" behind,
// and its handle is cleaned up.
TEST_F(RecordingCurl, AThrowInsideARequestLeavesTheCheckerFree)
{
    static int cleanups = 0;
    cleanups = 0;
    api.curl_easy_cleanup = [](CURL*) { ++cleanups; };
    api.curl_easy_perform = [](CURL*) -> CURLcode { throw std::bad_alloc(); };
    thisapp::CConnectionChecker checker;
    const NetProxyA proxy{0, "proxy", 3128, "", ""};
    SErrorChain result;
    EXPECT_THROW(checker.check(result, nullptr, &api, &proxy), std::bad_alloc);
    EXPECT_EQ(cleanups, 1);

    api.curl_easy_perform = [](CURL*) {
        ++performed;
        return CURLE_OK;
    };
    checker.check(result, nullptr, &api, &proxy);
    EXPECT_EQ(result, SErrorChain());
    EXPECT_EQ(performed, 1);
    EXPECT_EQ(cleanups, 2);
}

TEST_F(RecordingCurl, ARefusedOptionSendsNothing)
{
    thisapp::CConnectionChecker checker;
    NetProxyA proxy;
    proxy.host = "proxy";
    proxy.port = 3128;
    for (CURLoption option : {CURLOPT_FOLLOWLOCATION, CURLOPT_PROXY, CURLOPT_TIMEOUT_MS, CURLOPT_HEADERDATA}) {
        refusedOptions = {option};
        SErrorChain result;
        checker.check(result, nullptr, &api, &proxy);
        EXPECT_EQ(result, (SErrorChain{{50, CURLE_UNKNOWN_OPTION}, {}, {}})) << option;
        EXPECT_EQ(performed, 0) << option;
    }
    // Without a proxy, the option that keeps the environment's proxy out counts the same.
    refusedOptions = {CURLOPT_PROXY};
    SErrorChain result;
    const NetProxyA direct;
    checker.check(result, nullptr, &api, &direct);
    EXPECT_EQ(result.first, (SErrorCode{50, CURLE_UNKNOWN_OPTION}));
    EXPECT_EQ(performed, 0);

    // A proxy that cannot be read is refused where its options would be set:
    // neither it nor a direct connection in its place.
    refusedOptions.clear();
    recordedOptions.clear();
    const NetProxyA unreadable{0, "socks5://proxy", 1080, "user", "pw"};
    checker.check(result, nullptr, &api, &unreadable);
    EXPECT_EQ(result, (SErrorChain{{5, 3002}, {}, {}}));
    EXPECT_EQ(performed, 0);
    EXPECT_TRUE(recordedFrom(CURLOPT_PROXY).empty());

    refusedOptions.clear();
    checker.check(result, nullptr, &api, &proxy);
    EXPECT_EQ(result, SErrorChain());
    EXPECT_EQ(performed, 1);
}
