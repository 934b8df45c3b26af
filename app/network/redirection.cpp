#include "app/network/redirection.h"

#include <algorithm>
#include <memory>

namespace thisapp {

namespace {

// Blanks as libcurl tells them, whatever the process's locale.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size()
        && std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return asciiLower(a) == asciiLower(b); });
}

// The value of a header line after its name and ':', as libcurl copies it:
// read as C text (up to a NUL), blanks skipped at the start, ended by the
// first carriage return (else line feed), blanks dropped at the end.
std::string headerValue(std::string_view line)
{
    std::string_view value = line.substr(0, line.find('\0'));
    value.remove_prefix(std::min(value.find(':') + 1, value.size()));
    while (!value.empty() && isSpace(value.front()))
        value.remove_prefix(1);
    std::size_t end = value.find('\r');
    if (end == std::string_view::npos)
        end = value.find('\n');
    value = value.substr(0, end);
    while (!value.empty() && isSpace(value.back()))
        value.remove_suffix(1);
    return std::string(value);
}

// The first digit of a status line's code ("HTTP/1.1 302 Found" is 3), read
// as libcurl reads it: blanks after the version's blank are skipped. 0 when
// no digit follows.
int statusClass(std::string_view line)
{
    std::size_t at = line.find(' ');
    while (at < line.size() && isSpace(line[at]))
        ++at;
    return at < line.size() && line[at] >= '0' && line[at] <= '9' ? line[at] - '0' : 0;
}

// libcurl's own reading of its URL interface's codes (Curl_uc_to_curlcode).
CURLcode transferCode(CURLUcode code)
{
    switch (code) {
    case CURLUE_UNSUPPORTED_SCHEME:
        return CURLE_UNSUPPORTED_PROTOCOL;
    case CURLUE_OUT_OF_MEMORY:
        return CURLE_OUT_OF_MEMORY;
    case CURLUE_USER_NOT_ALLOWED:
        return CURLE_LOGIN_DENIED;
    default:
        return CURLE_URL_MALFORMAT;
    }
}

} // namespace

void CLocationReader::take(std::string_view line)
{
    if (!m_inHead) {
        // Only an answer's status line starts a head, and only after answers
        // that another follows: interim ones (1xx) and a proxy's to a tunnel
        // (2xx). After any other, what comes is a trailer of its body, even
        // one named like a status line ("HTTP/1.1: 302"), and libcurl follows
        // no Location there.
        if (!m_final && line.compare(0, 5, "HTTP/") == 0) {
            m_inHead = true;
            m_final = statusClass(line) >= 3;
            m_location.clear();
        }
        return;
    }
    if (line == "\r\n" || line == "\n") {
        m_inHead = false;
        return;
    }
    if (m_location.empty() && startsWithNoCase(line, "Location:"))
        m_location = headerValue(line);
}

CURLcode resolveRedirection(const CurlApi& api, const std::string& base, const std::string& location,
                            std::string& target)
{
    if (!api.hasUrlInterface())
        return CURLE_NOT_BUILT_IN;
    const std::unique_ptr<CURLU, decltype(api.curl_url_cleanup)> url(api.curl_url(), api.curl_url_cleanup);
    if (!url)
        return CURLE_OUT_OF_MEMORY;
    // The address as libcurl reads it for a request, then the Location with
    // the flags its following sets for a redirection.
    CURLUcode code =
        api.curl_url_set(url.get(), CURLUPART_URL, base.c_str(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME);
    if (code == CURLUE_OK)
        code = api.curl_url_set(url.get(), CURLUPART_URL, location.c_str(), CURLU_URLENCODE | CURLU_ALLOW_SPACE);
    char* resolved = nullptr;
    if (code == CURLUE_OK)
        code = api.curl_url_get(url.get(), CURLUPART_URL, &resolved, 0);
    if (code != CURLUE_OK)
        return transferCode(code);
    const std::unique_ptr<char, decltype(api.curl_free)> owned(resolved, api.curl_free);
    if (!owned)
        return CURLE_OUT_OF_MEMORY;
    target = owned.get();
    return CURLE_OK;
}

} // namespace thisapp
