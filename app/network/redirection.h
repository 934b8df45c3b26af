#pragma once
// A redirection taken as libcurl's own following takes it: the Location it
// reads from an answer's head, and the address it resolves that to.

#include "app/network/curl_api.h"

#include <curl/curl.h>

#include <string>
#include <string_view>

namespace thisapp {

// Reads the header lines libcurl hands to its header callback, one whole line
// per call, for every answer of a transfer in turn: a proxy's answer to a
// tunnel, interim answers, the final one, and trailers after a body.
class CLocationReader {
public:
    void take(std::string_view line);

    // The first Location of the last answer's head, with the blanks round it
    // dropped, as libcurl reads it (one that is empty then does not count,
    // and a later one does); empty when there is none.
    const std::string& location() const { return m_location; }

private:
    bool m_inHead = false; // between a status line and the blank line after it
    bool m_final = false;  // an answer that no other follows (3xx and above) has begun
    std::string m_location;
};

// Resolves `location` against `base`, the address just requested, the way
// libcurl's following does (its URL interface, with the encoding its
// following asks for: blanks and bytes outside ASCII percent-encoded, a
// relative reference taken against `base`). CURLE_OK with `target` the
// address to request next; otherwise the code libcurl's following ends with
// (CURLE_URL_MALFORMAT for what it cannot parse, CURLE_UNSUPPORTED_PROTOCOL
// for a scheme it does not know), and `target` is left as it was;
// CURLE_NOT_BUILT_IN when the library bound has no URL interface.
CURLcode resolveRedirection(const CurlApi& api, const std::string& base, const std::string& location,
                            std::string& target);

} // namespace thisapp
