#pragma once
// One HTTP request through libcurl that shows whether the network, and the
// proxy the fields name, can be reached (the options dialog's second worker
// task). Any request libcurl completes counts, whatever the site answers;
// through a proxy, the statuses that are the proxy's own failures do not.

#include "app/network/curl_api.h"
#include "app/network/proxy_entry.h"
#include "app/network/redirection.h"
#include "app/settings/net_proxy.h"
#include "foundation/errors/error_records.h"
#include "foundation/sync/sync.h"

#include <cstdint>
#include <string>
#include <vector>

namespace thisapp {

using NetProxyA = quarvel::web::internal::NetProxy<char>;

class CConnectionChecker {
public:
    // Time limits of a request: a peer that accepts and then stays silent
    // must not hold the dialog's close.
    static constexpr long defaultConnectTimeoutMs = 15000;
    static constexpr long defaultTotalTimeoutMs = 30000;
    // What is kept of the response's head and of its body, each: nothing
    // reads them, and the peer must not decide how much memory they take.
    static constexpr std::size_t keptBytes = 16 * 1024;

    CConnectionChecker();
    CConnectionChecker(const CConnectionChecker&) = delete;
    CConnectionChecker& operator=(const CConnectionChecker&) = delete;

    // Redirections followed, at most; each request carries the proxy's
    // credentials.
    static constexpr long maxRedirects = 5;

    // Sends the request through `api` with the proxy of `proxy` (directly when
    // that names no host). `*httpCode` gets the HTTP status (the proxy's answer
    // to a tunnel it refused), 0 when none was read. {5, 5} without `api` or
    // `proxy`; {5, 90} when `api` is not bound, {5, 8} while another request
    // of this checker runs, {5, 3000} without a request handle; the refusal
    // of setCurlProxyOptions when the proxy cannot be read, and {50, n} when
    // libcurl refuses an option: nothing is sent then; {50, n} when libcurl
    // fails (42 after a cancel, 47 past the redirection limit, 28 when the
    // redirections together take longer than the total time limit), {51,
    // status} when a proxy answers a request or a tunnel with one of its
    // failures (isProxyFailureStatus). Redirections are followed as libcurl
    // follows them (the Location of a 3xx answer, resolved by
    // resolveRedirection; 301, 302 and 303 turn the POST into a GET), each by
    // a request of its own that sets every option again: the last request's
    // status and outcome are the check's. A Location that libcurl's following
    // refuses is not requested: {50, 3} when it cannot be parsed, {50, 1}
    // for a scheme libcurl does not know ("localhost:8080/x"). Only http and
    // https addresses are requested ({50, 1} for another); without
    // `followOtherScheme` only those of the scheme of the checker's address.
    void check(SErrorChain& result, std::uint32_t* httpCode, const CurlApi* api, const NetProxyA* proxy,
               bool followOtherScheme = true);

    // Ends the running request at its next callback and every later one at
    // once; never cleared.
    void cancel();

    // Transfer callbacks: false ends the transfer.
    bool onHeader(const char* data, std::size_t length);
    bool onBody(const char* data, std::size_t length);
    bool onProgress();

    // Test seams: where the request goes and how long it may take.
    void setUrl(const std::string& url);
    std::string url();
    void setTimeouts(long connectMs, long totalMs);

    // Program name and version, the user agent of the request.
    static std::string userAgent();

private:
    // One request of a check, and what may differ between its redirections.
    struct SRequest {
        std::string url;
        bool post = true;
        long protocols = 0;     // CURLPROTO_HTTP, CURLPROTO_HTTPS or both
        long totalTimeoutMs = 0; // what is left of the check's total time limit
    };

    bool append(quarvel::sync::internal::SafeData<std::vector<char>>& buffer, const char* data, std::size_t length);
    SErrorChain followRedirections(std::uint32_t& status, const CurlApi& api, const NetProxyA& proxy,
                                   bool followOtherScheme);
    // Sends `request` on a handle of its own; `redirection` gets the
    // Location of an answer that redirects, as the server wrote it.
    SErrorChain send(std::uint32_t& status, std::string& redirection, const CurlApi& api, const NetProxyA& proxy,
                     const SRequest& request);
    SErrorCode setOptions(const CurlApi& api, CURL* handle, const NetProxyA& proxy, const SRequest& request);
    void perform(SErrorChain& chain, std::uint32_t& status, const CurlApi& api, CURL* handle, bool throughProxy);

    quarvel::sync::LockedFlag m_cancel{false};
    quarvel::sync::internal::SafeData<bool> m_busy;
    quarvel::sync::internal::SafeData<std::vector<char>> m_header;
    quarvel::sync::internal::SafeData<std::vector<char>> m_body;
    quarvel::sync::internal::SafeData<std::string> m_url;
    // The Location of the request being sent; only the thread that sends it
    // touches it (libcurl calls the header callback inside perform).
    CLocationReader m_location;
    quarvel::sync::LockedValue<long> m_connectTimeoutMs{defaultConnectTimeoutMs};
    quarvel::sync::LockedValue<long> m_totalTimeoutMs{defaultTotalTimeoutMs};
};

// 407 (the proxy refused the credentials or wants some), 502 and 504 (it
// could not reach the site): through a proxy these are the proxy's failures,
// not an answer of the site.
bool isProxyFailureStatus(std::uint32_t status);

// Appends `value` read as a signed 32-bit number, in decimal.
void appendDecimal(std::string& text, std::uint32_t value);

// The older, numeric form of CURLOPT_PROTOCOLS_STR, for a libcurl before
// 7.85 (the name itself is marked as deprecated in newer headers).
inline constexpr CURLoption protocolsMask = static_cast<CURLoption>(CURLOPTTYPE_LONG + 181);

// Only addresses of `protocols` (CURLPROTO_HTTP, CURLPROTO_HTTPS or both) are
// requested: libcurl refuses any other with CURLE_UNSUPPORTED_PROTOCOL before
// it connects. {5, 6} without a handle, {5, 90} when `api` is not bound,
// {50, n} when libcurl refuses both forms of the protocol list.
SErrorCode setCurlProtocols(const CurlApi& api, CURL* handle, long protocols = CURLPROTO_HTTP | CURLPROTO_HTTPS);

// The user name and password as CURLOPT_PROXYUSERPWD takes them: each
// percent-encoded, joined by ':'. libcurl decodes both once for the first
// connection of a transfer, whatever its version, so every byte arrives as
// typed (7.88 decodes them again for each later connection of the same
// transfer, which the check never makes); the separate name and password
// options are decoded by libcurl before 8.8 and taken as they are after,
// so no one spelling of them would serve every library the program may load.
std::string proxyCredentials(const std::string& login, const std::string& password);

// The proxy options of a request: the address read by readProxy as
// proxyUrl spells it, and the credentials (proxyCredentials) when a user name
// is given. {5, 6}
// without a handle, {5, 90} when `api` is not bound, {0, 0} with nothing set
// for a proxy without a host, readProxy's refusal with nothing set,
// {50, n} for the first option libcurl refuses.
SErrorCode setCurlProxyOptions(const CurlApi& api, CURL* handle, const NetProxyA& proxy);

// libcurl's callbacks; `user` is the checker.
std::size_t curlWriteCallback(char* data, std::size_t size, std::size_t count, void* user);
std::size_t curlHeaderCallback(char* data, std::size_t size, std::size_t count, void* user);
int curlProgressCallback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

} // namespace thisapp
