#include "app/network/connection_checker.h"

#include "app/app_identity.h"
#include "foundation/product/product.h"

#include <algorithm>

namespace thisapp {

using quarvel::err::libError;

CConnectionChecker::CConnectionChecker()
{
    m_url.set(connectionTestUrl);
}

void CConnectionChecker::check(SErrorChain& result, std::uint32_t* httpCode, const CurlApi* api,
                               const NetProxyA* proxy)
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
    m_header.set({});
    m_body.set({});

    SErrorChain chain;
    CURL* handle = api->curl_easy_init();
    if (!handle) {
        chain.first = libError(quarvel::err::NoHttpRequest);
    } else {
        setOptions(chain, *api, handle, *proxy);
        CURLcode code = api->curl_easy_perform(handle);
        if (code != CURLE_OK) {
            chain = {{quarvel::err::Curl, static_cast<std::int32_t>(code)}, {}, {}};
        } else {
            long response = 0;
            code = api->curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response);
            status = static_cast<std::uint32_t>(response);
            if (code != CURLE_OK)
                chain = {{quarvel::err::Curl, static_cast<std::int32_t>(code)}, {}, {}};
            else if (!isProxyEmpty(*proxy) && isProxyFailureStatus(status))
                chain = {{quarvel::err::Http, static_cast<std::int32_t>(status)}, {}, {}};
        }
        api->curl_easy_cleanup(handle);
    }
    m_busy.set(false);
    result = chain;
}

void CConnectionChecker::setOptions(SErrorChain& chain, const CurlApi& api, CURL* handle, const NetProxyA& proxy)
{
    const std::string agent = userAgent();
    const std::string url = m_url.get();
    api.curl_easy_setopt(handle, CURLOPT_VERBOSE, 0L);
    api.curl_easy_setopt(handle, CURLOPT_USERAGENT, agent.c_str());
    api.curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    api.curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    api.curl_easy_setopt(handle, CURLOPT_POST, 1L);
    api.curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, 0L);
    // The worker thread must never get a signal, and no wait may be endless.
    api.curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    api.curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, m_connectTimeoutMs.get());
    api.curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, m_totalTimeoutMs.get());
    api.curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    api.curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &curlProgressCallback);
    api.curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
    if (!isProxyEmpty(proxy)) {
        chain = {setCurlProxyOptions(api, handle, proxy), {}, {}};
    } else {
        // Without a proxy of its own the request goes direct: the
        // environment's proxy variables must not slip in.
        api.curl_easy_setopt(handle, CURLOPT_PROXY, "");
    }
    api.curl_easy_setopt(handle, CURLOPT_NOBODY, 0L);
    api.curl_easy_setopt(handle, CURLOPT_HEADER, 0L);
    api.curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &curlWriteCallback);
    api.curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    api.curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &curlHeaderCallback);
    api.curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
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
    return append(m_header, data, length);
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

SErrorCode setCurlProxyOptions(const CurlApi& api, CURL* handle, const NetProxyA& proxy)
{
    if (!handle)
        return libError(quarvel::err::NullPointer);
    if (!api.isLoaded())
        return libError(quarvel::err::LibraryNotAvailable);
    if (isProxyEmpty(proxy))
        return {};
    const auto set = [&](CURLoption option, const std::string& value) {
        return api.curl_easy_setopt(handle, option, value.c_str());
    };
    CURLcode code = set(CURLOPT_PROXY, proxyAddress(proxy));
    // The user's chosen proxy serves every address, whatever no_proxy says.
    if (code == CURLE_OK)
        code = set(CURLOPT_NOPROXY, "");
    // Credentials go only with a user name: an empty one would still make
    // libcurl send an authorisation header.
    if (code == CURLE_OK && !proxy.login.empty()) {
        code = set(CURLOPT_PROXYUSERNAME, proxy.login);
        if (code == CURLE_OK)
            code = set(CURLOPT_PROXYPASSWORD, proxy.password);
    }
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
