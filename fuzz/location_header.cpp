// The header lines of a transfer's answers as libcurl hands them to the
// connection test (one line per call, each ending in its line feed), read for
// the Location a redirection follows, and that Location resolved as libcurl's
// following resolves it. Never a crash; the Location is a blank-free stretch
// of one header line of the last answer's head that begins with
// "Location:", no interim answer or tunnel answer before it changes it, no
// line after a redirection's head does (trailers), and what the resolution
// hands back is an absolute address, without blanks before its fragment.
#include "app/network/curl_api.h"
#include "app/network/redirection.h"
#include "platform/dynamic_library.h"
#include "proxy_rule_checks.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzz_support::require;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string lower(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return folded;
}

std::string read(const std::vector<std::string_view>& lines)
{
    thisapp::CLocationReader reader;
    for (std::string_view line : lines)
        reader.take(line);
    return reader.location();
}

const thisapp::CurlApi& curl()
{
    static thisapp::CurlApi api;
    if (!api.isLoaded()) {
        const std::string path = quarvel::platform::systemLibraryPath("libcurl.so.4");
        const SErrorCode error = api.load(path.c_str());
        if (error.code != 0) {
            std::fprintf(stderr, "libcurl (%s) not bound: %d/%d\n", path.c_str(), error.type, error.code);
            std::abort();
        }
    }
    return api;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < input.size();) {
        const std::size_t end = std::min(input.find('\n', start), input.size() - 1) + 1;
        lines.push_back(input.substr(start, end - start));
        start = end;
    }

    const std::string location = read(lines);
    if (!location.empty()) {
        require(!isSpace(location.front()) && !isSpace(location.back()));
        require(location.find_first_of(std::string("\r\n\0", 3)) == std::string::npos);
        bool found = false;
        for (std::string_view line : lines) {
            found = found
                || (lower(line.substr(0, 9)) == "location:" && line.find(location) != std::string_view::npos);
        }
        require(found);
    }
    // An interim answer or a tunnel's before it never counts.
    for (std::string_view earlier : {"HTTP/1.1 100 Continue\r\n", "HTTP/1.1 200 Connection established\r\n"}) {
        std::vector<std::string_view> after = {earlier, "Location: /earlier\r\n", "\r\n"};
        after.insert(after.end(), lines.begin(), lines.end());
        require(read(after) == location || lines.empty() || lines.front().substr(0, 5) != "HTTP/");
    }
    // After a redirection's head, whatever comes is a trailer, even one named
    // like a status line.
    std::vector<std::string_view> trailers = {"HTTP/1.1 302 Found\r\n", "Location: /head\r\n", "\r\n"};
    trailers.insert(trailers.end(), lines.begin(), lines.end());
    require(read(trailers) == "/head");

    std::string target = "untouched";
    const CURLcode code = thisapp::resolveRedirection(curl(), "http://example.com/a/b?c", location, target);
    // Blanks are encoded, but not in a fragment: libcurl's following keeps
    // it as written, and then refuses the address (3) as the check does.
    if (code == CURLE_OK)
        require(target.find("://") != std::string::npos
                && target.substr(0, target.find('#')).find_first_of(" \r\n") == std::string::npos);
    else
        require(target == "untouched");
    return 0;
}
