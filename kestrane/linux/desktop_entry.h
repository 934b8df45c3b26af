#pragma once
// Writing desktop entries by the freedesktop rules.

#include <string>

namespace quarvel::shell::platform {

// A value of type string: backslash, line breaks and tabs escaped, a leading
// blank kept as "\s".
std::string escapeDesktopValue(const std::string& text);

// One argument of an Exec line in double quotes: inside them """, "`", "$"
// and "\" get a backslash and "%" is doubled. The result still needs
// escapeDesktopValue as part of the whole line.
std::string quoteExecArgument(const std::string& argument);

} // namespace quarvel::shell::platform
