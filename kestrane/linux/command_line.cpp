/*
 * Splitting undoes the Windows quoting and yields plain arguments; building the Exec line puts
 * quoting back by the desktop entry's rules, through quoteExecArgument. The two functions share no
 * state and meet only in the vector of arguments. The Exec line still lacks the escaping of a
 * desktop entry value.
 */
#include "kestrane/linux/command_line.h"

#include "kestrane/linux/desktop_entry.h"

namespace quarvel::shell::platform {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isFileArgument(const std::string& argument)
{
    return argument == "%1" || argument == "%L" || argument == "%l";
}

// Characters that make an Exec argument need its quotes.
bool needsQuotes(const std::string& argument)
{
    // Without quotes an empty argument would vanish from the line.
    if (argument.empty())
        return true;
    for (char c : argument)
        if (std::string(" \t\n\"'\\><~|&;$*?#()`=%").find(c) != std::string::npos)
            return true;
    return false;
}

} // namespace

std::vector<std::string> splitWindowsCommandLine(const std::string& commandLine)
{
    std::vector<std::string> arguments;
    std::size_t i = 0;
    const std::size_t n = commandLine.size();
    while (i < n && isBlank(commandLine[i]))
        ++i;
    if (i >= n)
        return arguments;

    std::string program;
    if (commandLine[i] == '"') {
        ++i;
        while (i < n && commandLine[i] != '"')
            program += commandLine[i++];
        if (i < n)
            ++i;
    }
    // Text right after the closing quote still belongs to the program: "a b"c gives a bc.
    while (i < n && !isBlank(commandLine[i]))
        program += commandLine[i++];
    arguments.push_back(program);

    for (;;) {
        while (i < n && isBlank(commandLine[i]))
            ++i;
        if (i >= n)
            break;
        std::string argument;
        bool quoted = false;
        while (i < n && (quoted || !isBlank(commandLine[i]))) {
            std::size_t backslashes = 0;
            while (i < n && commandLine[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < n && commandLine[i] == '"') {
                argument.append(backslashes / 2, '\\');
                // Three backslashes before a quote add 3 / 2 = 1 backslash, and the odd one left
                // makes the quote literal.
                if (backslashes % 2) {
                    argument += '"';
                    ++i;
                } else if (quoted && i + 1 < n && commandLine[i + 1] == '"') {
                    argument += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument.append(backslashes, '\\');
                // The backslashes may have ended at a blank or at the end of the text, so the
                // loop's condition is tested again before a character is taken.
                if (i < n && (quoted || !isBlank(commandLine[i])))
                    argument += commandLine[i++];
            }
        }
        // Reached for "" too, which gives an empty argument.
        arguments.push_back(argument);
    }
    return arguments;
}

std::string desktopExecLine(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const auto& argument : arguments) {
        if (!line.empty())
            line += ' ';
        // Tested before needsQuotes, which also matches "%": otherwise "%1" would come out as
        // "%%1" in quotes.
        if (isFileArgument(argument))
            line += "%f";
        else if (needsQuotes(argument))
            line += quoteExecArgument(argument);
        else
            line += argument;
    }
    return line;
}

} // namespace quarvel::shell::platform
