#include "app/network/connection_checker.h"

#include "app/app_identity.h"
#include "foundation/product/product.h"
#include "platform/system_proxy.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>

namespace thisapp {

using quarvel::err::libError;

CConnectionChecker::CConnectionChecker()
{
    m_url.set(connectionTestUrl);
}

void CConnectionChecker::check(SErrorChain& result, std::uint32_t* httpCode, const CurlApi* api,
                               const NetProxyA* proxy, bool followOtherScheme)
{
    std::uint32_t ignored = 0;
    std::uint32_t& status = httpCode ? *httpCode : ignored;
    status = 0;
    result = SErrorChain();
    if (!api || !proxy) {
        result.first = libError(quarvel::err::InvalidArgument);
        return;
    }
    if (!api->isLoaded()) {
        result.first = libError(quarvel::err::LibraryNotAvailable);
        return;
    }
    if (!quarvel::sync::internal::setIfClear(m_busy)) {
        result.first = libError(quarvel::err::AlreadyRunning);
        return;
    }
    // However this request ends, a thrown exception included, the next one
    // finds the checker free and the handle cleaned up.
    struct SBusyClear {
        quarvel::sync::internal::SafeData<bool>& busy;
        ~SBusyClear() { busy.set(false); }
    } const busyClear{m_busy};
    m_header.set({});
    m_body.set({});

    result = followRedirections(status, *api, *proxy, followOtherScheme);
}

SErrorChain CConnectionChecker::followRedirections(std::uint32_t& status, const CurlApi& api, const NetProxyA& proxy,
                                                   bool followOtherScheme)
{
    // libcurl 7.88 decodes the proxy's credentials once more for every new
    // connection of one transfer: after a redirection that closes the
    // connection, or for the tunnel to an https address it leads to, "ab%41c"
    // went out as "abAc". Each request of the check is therefore a transfer
    // of its own, on a handle of its own, whose one connection gets them
    // decoded once.
    std::string url = m_url.get();
    long protocols = CURLPROTO_HTTP | CURLPROTO_HTTPS;
    if (!followOtherScheme)
        protocols = quarvel::platform::proxyScheme(url) == "https" ? CURLPROTO_HTTPS : CURLPROTO_HTTP;
    SRequest request{url, true, protocols, m_totalTimeoutMs.get()};
    const auto start = std::chrono::steady_clock::now();
    for (long followed = 0;; ++followed) {
        std::string next;
        const SErrorChain chain = send(status, next, api, proxy, request);
        if (!quarvel::err::isOk(chain) || next.empty())
            return chain;
        if (followed == maxRedirects)
            return {{quarvel::err::Curl, CURLE_TOO_MANY_REDIRECTS}, {}, {}};
        // Where libcurl's following would go, or what it would refuse: a
        // Location it cannot parse is never given to it as a new address,
        // where it would be guessed at ("localhost:8080/x" read as a host).
        std::string target;
        if (const CURLcode refused = resolveRedirection(api, request.url, next, target))
            return {{quarvel::err::Curl, static_cast<std::int32_t>(refused)}, {}, {}};
        // As libcurl follows them: 301, 302 and 303 turn the POST into a GET.
        request.url = target;
        request.post = request.post && status != 301 && status != 302 && status != 303;
        // One time limit for the whole check, as for one transfer.
        const auto elapsed = std::chrono::steady_clock::now() - start;
        request.totalTimeoutMs = m_totalTimeoutMs.get()
            - static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
        if (request.totalTimeoutMs <= 0)
            return {{quarvel::err::Curl, CURLE_OPERATION_TIMEDOUT}, {}, {}};
    }
}

SErrorChain CConnectionChecker::send(std::uint32_t& status, std::string& redirection, const CurlApi& api,
                                     const NetProxyA& proxy, const SRequest& request)
{
    status = 0;
    const std::unique_ptr<CURL, decltype(api.curl_easy_cleanup)> handle(api.curl_easy_init(), api.curl_easy_cleanup);
    if (!handle)
        return {libError(quarvel::err::NoHttpRequest), {}, {}};
    // An option libcurl refuses would leave the request other than it must
    // be (a proxy, a limit), and a proxy that cannot be read exactly is never
    // replaced by a neighbour of it nor by a direct connection: either way it
    // is not sent.
    SErrorChain chain{setOptions(api, handle.get(), proxy, request), {}, {}};
    if (!quarvel::err::isOk(chain))
        return chain;
    m_location = CLocationReader();
    perform(chain, status, api, handle.get(), !isProxyEmpty(proxy));
    // libcurl follows the Location of any 3xx answer, as the server wrote it.
    if (quarvel::err::isOk(chain) && status >= 300 && status < 400)
        redirection = m_location.location();
    return chain;
}

void CConnectionChecker::perform(SErrorChain& chain, std::uint32_t& status, const CurlApi& api, CURL* handle,
                                 bool throughProxy)
{
    const auto curlError = [](CURLcode code) {
        return SErrorChain{{quarvel::err::Curl, static_cast<std::int32_t>(code)}, {}, {}};
    };
    CURLcode code = api.curl_easy_perform(handle);
    if (code != CURLE_OK) {
        chain = curlError(code);
        // A proxy that refuses the tunnel to an https address (CONNECT) ends
        // the transfer with a receive error; its own answer says why.
        long connectCode = 0;
        if (throughProxy && api.curl_easy_getinfo(handle, CURLINFO_HTTP_CONNECTCODE, &connectCode) == CURLE_OK
            && isProxyFailureStatus(static_cast<std::uint32_t>(connectCode))) {
            status = static_cast<std::uint32_t>(connectCode);
            chain = {{quarvel::err::Http, static_cast<std::int32_t>(connectCode)}, {}, {}};
        }
        return;
    }
    long response = 0;
    code = api.curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response);
    status = static_cast<std::uint32_t>(response);
    if (code != CURLE_OK)
        chain = curlError(code);
    else if (throughProxy && isProxyFailureStatus(status))
        chain = {{quarvel::err::Http, static_cast<std::int32_t>(status)}, {}, {}};
}

SErrorCode CConnectionChecker::setOptions(const CurlApi& api, CURL* handle, const NetProxyA& proxy,
                                          const SRequest& request)
{
    const std::string agent = userAgent();
    CURLcode code = CURLE_OK;
    // Each call runs only while every earlier one was taken.
    const auto set = [&](CURLoption option, auto value) {
        if (code == CURLE_OK)
            code = api.curl_easy_setopt(handle, option, value);
    };
    set(CURLOPT_VERBOSE, 0L);
    set(CURLOPT_USERAGENT, agent.c_str());
    set(CURLOPT_URL, request.url.c_str());
    // The check follows redirections itself (followRedirections).
    set(CURLOPT_FOLLOWLOCATION, 0L);
    if (request.post) {
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDSIZE, 0L);
    } else {
        set(CURLOPT_HTTPGET, 1L);
    }
    // The worker thread must never get a signal, and no wait may be endless.
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT_MS, m_connectTimeoutMs.get());
    set(CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &curlProgressCallback);
    set(CURLOPT_XFERINFODATA, this);
    if (code != CURLE_OK)
        return {quarvel::err::Curl, static_cast<std::int32_t>(code)};
    SErrorCode result = setCurlProtocols(api, handle, request.protocols);
    if (result.code != 0)
        return result;
    if (!isProxyEmpty(proxy)) {
        result = setCurlProxyOptions(api, handle, proxy);
        if (result.code != 0)
            return result;
    } else {
        // Without a proxy of its own the request goes direct: the
        // environment's proxy variables must not slip in.
        set(CURLOPT_PROXY, "");
    }
    set(CURLOPT_NOBODY, 0L);
    set(CURLOPT_HEADER, 0L);
    set(CURLOPT_WRITEFUNCTION, &curlWriteCallback);
    set(CURLOPT_WRITEDATA, this);
    set(CURLOPT_HEADERFUNCTION, &curlHeaderCallback);
    set(CURLOPT_HEADERDATA, this);
    if (code != CURLE_OK)
        return {quarvel::err::Curl, static_cast<std::int32_t>(code)};
    return {};
}

void CConnectionChecker::cancel()
{
    m_cancel.set(true);
}

bool CConnectionChecker::append(quarvel::sync::internal::SafeData<std::vector<char>>& buffer, const char* data,
                                std::size_t length)
{
    if (m_cancel.get())
        return false;
    if (!data || length == 0)
        return true;
    // The peer decides how much it sends: past the kept prefix the bytes are
    // taken and dropped.
    quarvel::sync::ScopedLock guard(&buffer);
    std::vector<char>& kept = buffer.value();
    const std::size_t room = kept.size() < keptBytes ? keptBytes - kept.size() : 0;
    kept.insert(kept.end(), data, data + std::min(room, length));
    return true;
}

bool CConnectionChecker::onHeader(const char* data, std::size_t length)
{
    if (!append(m_header, data, length))
        return false;
    if (data)
        m_location.take(std::string_view(data, length));
    return true;
}

bool CConnectionChecker::onBody(const char* data, std::size_t length)
{
    return append(m_body, data, length);
}

bool CConnectionChecker::onProgress()
{
    return !m_cancel.get();
}

void CConnectionChecker::setUrl(const std::string& url)
{
    m_url.set(url);
}

std::string CConnectionChecker::url()
{
    return m_url.get();
}

void CConnectionChecker::setTimeouts(long connectMs, long totalMs)
{
    m_connectTimeoutMs.set(connectMs);
    m_totalTimeoutMs.set(totalMs);
}

std::string CConnectionChecker::userAgent()
{
    std::string agent = currentProduct.name + "/";
    appendDecimal(agent, quarvel::productVersionMajor);
    for (std::uint32_t part : {quarvel::productVersionMinor, quarvel::productVersionBuild,
                               quarvel::productVersionRevision}) {
        agent += ".";
        appendDecimal(agent, part);
    }
    return agent;
}

bool isProxyFailureStatus(std::uint32_t status)
{
    return status == 407 || status == 502 || status == 504;
}

void appendDecimal(std::string& text, std::uint32_t value)
{
    text += std::to_string(static_cast<std::int32_t>(value));
}

SErrorCode setCurlProtocols(const CurlApi& api, CURL* handle, long protocols)
{
    if (!handle)
        return libError(quarvel::err::NullPointer);
    if (!api.isLoaded())
        return libError(quarvel::err::LibraryNotAvailable);
    std::string names;
    for (const auto& [bit, name] : {std::pair<long, const char*>{CURLPROTO_HTTP, "http"}, {CURLPROTO_HTTPS, "https"}}) {
        if (protocols & bit)
            names += (names.empty() ? "" : ",") + std::string(name);
    }
    CURLcode code = api.curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, names.c_str());
    // The text form came with libcurl 7.85; the library found at run time
    // may be older and know only the bit mask.
    if (code == CURLE_UNKNOWN_OPTION)
        code = api.curl_easy_setopt(handle, protocolsMask, protocols);
    if (code != CURLE_OK)
        return {quarvel::err::Curl, static_cast<std::int32_t>(code)};
    return {};
}

std::string proxyCredentials(const std::string& login, const std::string& password)
{
    const auto encoded = [](const std::string& text) {
        return QByteArray::fromStdString(text).toPercentEncoding().toStdString();
    };
    return encoded(login) + ":" + encoded(password);
}

SErrorCode setCurlProxyOptions(const CurlApi& api, CURL* handle, const NetProxyA& proxy)
{
    if (!handle)
        return libError(quarvel::err::NullPointer);
    if (!api.isLoaded())
        return libError(quarvel::err::LibraryNotAvailable);
    if (isProxyEmpty(proxy))
        return {};
    SProxyAddress address;
    const SErrorCode refused = readProxy(proxy, address);
    if (refused.code != 0)
        return refused;
    const auto set = [&](CURLoption option, const std::string& value) {
        return api.curl_easy_setopt(handle, option, value.c_str());
    };
    CURLcode code = set(CURLOPT_PROXY, proxyUrl(address));
    // The user's chosen proxy serves every address, whatever no_proxy says.
    if (code == CURLE_OK)
        code = set(CURLOPT_NOPROXY, "");
    // Credentials go only with a user name: an empty one would still make
    // libcurl send an authorisation header.
    if (code == CURLE_OK && !proxy.login.empty())
        code = set(CURLOPT_PROXYUSERPWD, proxyCredentials(proxy.login, proxy.password));
    if (code != CURLE_OK)
        return {quarvel::err::Curl, static_cast<std::int32_t>(code)};
    return {};
}

std::size_t curlWriteCallback(char* data, std::size_t size, std::size_t count, void* user)
{
    if (!user)
        return 0;
    const std::size_t length = size * count;
    return static_cast<CConnectionChecker*>(user)->onBody(data, length) ? length : 0;
}

std::size_t curlHeaderCallback(char* data, std::size_t size, std::size_t count, void* user)
{
    if (!user)
        return 0;
    const std::size_t length = size * count;
    return static_cast<CConnectionChecker*>(user)->onHeader(data, length) ? length : 0;
}

int curlProgressCallback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return user && static_cast<CConnectionChecker*>(user)->onProgress() ? 0 : 1;
}

} // namespace thisapp
