// A request whose option libcurl refuses, through the system's libcurl with
// one option turned down: what the listeners hear shows that nothing left.
#include "app/network/connection_checker.h"

#include "curl_test_support.h"
#include "loopback_http_server.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

using brevinor::test::LoopbackHttpServer;
using thisapp::NetProxyA;

namespace {

decltype(&::curl_easy_setopt) libcurlSetopt = nullptr;
CURLoption refusedOption = CURLOPT_LASTENTRY;

// libcurl's own setopt, except for the one option it turns down as a libcurl
// built without it would. The argument is passed on by the type the option's
// number says it has.
CURLcode refusingSetopt(CURL* handle, CURLoption option, ...)
{
    if (option == refusedOption)
        return CURLE_UNKNOWN_OPTION;
    va_list args;
    va_start(args, option);
    CURLcode code = CURLE_OK;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        code = libcurlSetopt(handle, option, va_arg(args, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        code = libcurlSetopt(handle, option, va_arg(args, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        code = libcurlSetopt(handle, option, va_arg(args, void (*)()));
    else if (option < CURLOPTTYPE_BLOB)
        code = libcurlSetopt(handle, option, va_arg(args, curl_off_t));
    else
        code = libcurlSetopt(handle, option, va_arg(args, void*));
    va_end(args);
    return code;
}

} // namespace

// Neither through the proxy nor direct in its place, nor through the
// environment's proxy: a refused option of the proxy, or the one that keeps
// the environment's proxy out, ends the check with libcurl's refusal.
TEST(ConnectionCheckRefusedOption, SendsNothingAndIsTheResult)
{
    brevinor::test::SystemCurl curl;
    ASSERT_TRUE(curl.isLoaded());
    libcurlSetopt = curl.curl_easy_setopt;
    curl.curl_easy_setopt = &refusingSetopt;
    brevinor::test::ScopedEnvironment env;
    env.proxyFromEnvironmentOnly();
    brevinor::test::NeverReachedPorts never;
    LoopbackHttpServer proxyServer(LoopbackHttpServer::Answer, 200);
    LoopbackHttpServer environmentProxy(LoopbackHttpServer::Answer, 200);
    LoopbackHttpServer site(LoopbackHttpServer::Answer, 200);
    env.set("http_proxy", environmentProxy.url());
    const NetProxyA userProxy{0, "127.0.0.1", proxyServer.port(), "alice", "s3cret"};
    const NetProxyA noProxy;
    struct Case {
        CURLoption option;
        const NetProxyA& proxy;
    };
    const Case cases[] = {
        {CURLOPT_PROXY, userProxy},
        {CURLOPT_NOPROXY, userProxy},
        {CURLOPT_PROXYUSERPWD, userProxy},
        {CURLOPT_PROXY, noProxy},
    };
    for (const Case& c : cases) {
        refusedOption = c.option;
        thisapp::CConnectionChecker checker;
        checker.setUrl(site.url());
        SErrorChain result;
        std::uint32_t httpCode = 7;
        checker.check(result, &httpCode, &curl, &c.proxy);
        EXPECT_EQ(result, (SErrorChain{{50, CURLE_UNKNOWN_OPTION}, {}, {}})) << c.option << " " << c.proxy.host;
        EXPECT_EQ(httpCode, 0u) << c.option;
    }
    EXPECT_EQ(proxyServer.connections(), 0);
    EXPECT_EQ(environmentProxy.connections(), 0);
    EXPECT_EQ(site.connections(), 0);
    EXPECT_EQ(never.reached(), "");

    // The same binding, refusing nothing, is heard: the listeners would have
    // heard a request that left.
    refusedOption = CURLOPT_LASTENTRY;
    thisapp::CConnectionChecker checker;
    checker.setUrl(site.url());
    SErrorChain result;
    checker.check(result, nullptr, &curl, &userProxy);
    EXPECT_EQ(result, SErrorChain());
    EXPECT_EQ(proxyServer.requests().size(), 1u);
}
