#pragma once
// The library's logic is written once for both text forms (8-bit and UTF-16);
// these helpers give it literals and copies in either form.

#include <string>

namespace quarvel::shell {

template <typename Char>
using Text = std::basic_string<Char>;

// An ASCII literal in the form `Char`.
template <typename Char>
Text<Char> literal(const char* ascii)
{
    Text<Char> text;
    for (; *ascii; ++ascii)
        text += static_cast<Char>(*ascii);
    return text;
}

// The caller's zero-terminated text, copied.
template <typename Char>
Text<Char> copyText(const Char* text)
{
    return text ? Text<Char>(text) : Text<Char>();
}

} // namespace quarvel::shell
