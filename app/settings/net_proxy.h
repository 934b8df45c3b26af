#pragma once
// The proxy the program uses for its connection test, as stored in the
// settings and held by the application base.

#include <cstdint>
#include <string>

namespace quarvel::web {

enum EProxySelectType : std::uint32_t {
    ProxyNone = 0,
    ProxySystem = 1, // the system's proxy settings
    ProxyManual = 2, // the record below
};

namespace internal {

template <typename CharT>
struct NetProxy {
    using String = std::basic_string<CharT>;

    std::uint32_t type = 0; // proxy kind code: stored and shown, nothing branches on it
    String host;
    std::uint32_t port = 0;
    String login;
    String password; // in clear only in memory
};

template <typename CharT>
bool operator==(const NetProxy<CharT>& a, const NetProxy<CharT>& b)
{
    return a.type == b.type && a.host == b.host && a.port == b.port && a.login == b.login
        && a.password == b.password;
}

template <typename CharT>
bool operator!=(const NetProxy<CharT>& a, const NetProxy<CharT>& b)
{
    return !(a == b);
}

} // namespace internal
} // namespace quarvel::web
