#include "foundation/text/properties_reader.h"

#include "foundation/text/strings.h"
#include "foundation/text/unicode_escape.h"

namespace quarvel::file::internal {

namespace {

std::size_t firstNonBlank(const std::string& line)
{
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (!util::isAsciiBlank(static_cast<unsigned char>(line[i])))
            return i;
    }
    return std::string::npos;
}

std::size_t lastNonBlank(const std::string& line)
{
    for (std::size_t i = line.size(); i > 0; --i) {
        if (!util::isAsciiBlank(static_cast<unsigned char>(line[i - 1])))
            return i - 1;
    }
    return std::string::npos;
}

// At an escaped u whose digits start at `pos`: appends the character and
// returns the index of the last byte used, or appends the letter itself when
// no four hexadecimal digits follow.
std::size_t appendUnicodeEscape(std::string& value, const std::string& line, std::size_t pos)
{
    const int unit = pos + 4 <= line.size() ? text::internal::hexQuadValue(&line[pos]) : -1;
    if (unit < 0) {
        value += line[pos - 1];
        return pos - 1;
    }
    std::size_t last = pos + 3;
    int low = -1;
    if (last + 6 < line.size() && line[last + 1] == '\\' && (line[last + 2] == 'u' || line[last + 2] == 'U'))
        low = text::internal::hexQuadValue(&line[last + 3]);
    if (text::internal::appendEscapedUnit(value, unit, low))
        last += 6;
    return last;
}

void deliver(const std::string& logical, const PropertiesTarget& target, SErrorCode& result)
{
    std::string name;
    std::string value;
    splitPropertiesLine(logical, name, value);
    util::trim(name);
    if (name.empty())
        return;
    if (target.expander) {
        target.expander->expand(name);
        target.expander->expand(value);
        util::trim(name);
        if (name.empty())
            return;
    }
    if (!target.prefix.empty())
        name.insert(0, target.prefix);
    if (!target.unfiltered && target.filter && !target.filter->accept(name))
        return;
    const vars::internal::SVariableOptions options;
    const SErrorCode set = target.setter->setVariable(name, value, &options);
    if (!err::isOk(set) && err::isOk(result))
        result = set;
}

} // namespace

bool PropertiesLineJoiner::add(std::string line)
{
    const std::size_t first = firstNonBlank(line);
    if (first != std::string::npos && (line[first] == '#' || line[first] == '!'))
        return false;
    line.erase(0, first);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty())
        return false;

    const std::size_t last = lastNonBlank(line);
    m_continuing = line[last] == '\\' && last > 0 && line[last - 1] != '\\';
    if (m_continuing)
        line.resize(last);
    m_logical += line;
    return !m_continuing;
}

std::string PropertiesLineJoiner::take()
{
    std::string logical;
    logical.swap(m_logical);
    m_continuing = false;
    return logical;
}

// Only the first unescaped "=" or ":" separates; a byte counts as escaped when
// the byte before it is a backslash, so a run of k backslashes gives k - 1.
// In the name a backslash protects only the separators; in the value it makes
// n, r, t and \uXXXX into the characters they stand for.
void splitPropertiesLine(const std::string& logical, std::string& name, std::string& value)
{
    name.clear();
    value.clear();
    bool inName = true;
    bool escaped = false;
    for (std::size_t i = 0; i < logical.size(); ++i) {
        const char c = logical[i];
        const bool thisEscaped = escaped;
        escaped = c == '\\';
        std::string& out = inName ? name : value;
        if (c == '\\') {
            if (thisEscaped)
                out += '\\';
            continue;
        }
        if (util::isAsciiBlank(static_cast<unsigned char>(c)) && out.empty())
            continue;
        if (inName) {
            if ((c == '=' || c == ':') && !thisEscaped)
                inName = false;
            else
                name += c;
            continue;
        }
        if (!thisEscaped) {
            value += c;
            continue;
        }
        switch (c) {
        case 'n':
            value += '\n';
            break;
        case 'r':
            value += '\r';
            break;
        case 't':
            value += '\t';
            break;
        case 'u':
        case 'U':
            i = appendUnicodeEscape(value, logical, i + 1);
            break;
        default:
            value += c;
            break;
        }
    }
}

SErrorCode readPropertiesLines(const std::function<bool(std::string&, SErrorCode&)>& nextLine,
                               const std::function<bool()>& canceled, const PropertiesTarget& target)
{
    SErrorCode result = err::ok();
    PropertiesLineJoiner joiner;
    std::string line;
    for (;;) {
        // A canceled read drops a line still waiting for its continuation.
        if (canceled())
            return result;
        SErrorCode failure = err::ok();
        if (!nextLine(line, failure)) {
            // So does a failed read: the rest of that entry was never read,
            // and a cut value must not pass for the whole one.
            if (!err::isOk(failure))
                return err::isOk(result) ? failure : result;
            break;
        }
        if (joiner.add(line))
            deliver(joiner.take(), target, result);
    }
    // A continuation that runs into the end of the file still makes an entry.
    if (joiner.pending())
        deliver(joiner.take(), target, result);
    return result;
}

} // namespace quarvel::file::internal
