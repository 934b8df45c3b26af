#pragma once
// Turning a Windows command line stored with a verb into the command of a
// desktop entry.

#include <string>
#include <vector>

namespace quarvel::shell::platform {

// Splits by the Windows rules: blanks and tabs separate arguments outside
// double quotes; 2n backslashes before a quote give n and the quote opens or
// closes, 2n+1 give n and a literal quote; "" inside quotes is one quote; the
// program name (the first argument) ends at its closing quote, with no escapes.
std::vector<std::string> splitWindowsCommandLine(const std::string& commandLine);

// A desktop entry's Exec line for the arguments: an argument that is exactly
// "%1" or "%L" (either case) becomes the file field code %f; others are
// quoted where needed and their "%" doubled.
std::string desktopExecLine(const std::vector<std::string>& arguments);

} // namespace quarvel::shell::platform
