/*
 * Two layers of escaping for desktop entries, applied from the inside out: first each Exec
 * argument is quoted, then the whole line is escaped as a value.
 */
#include "kestrane/linux/desktop_entry.h"

namespace quarvel::shell::platform {

std::string escapeDesktopValue(const std::string& text)
{
    std::string escaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        case '\t': escaped += "\\t"; break;
        case ' ': escaped += i == 0 ? "\\s" : " "; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string quoteExecArgument(const std::string& argument)
{
    std::string quoted = "\"";
    for (char c : argument) {
        // The value's escaping later doubles this backslash, so a "$" ends up in the file as two
        // backslashes and "$".
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace quarvel::shell::platform
