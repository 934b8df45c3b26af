#include "app/settings/settings_text.h"

#include <QTextCodec>

#include <algorithm>
#include <map>

namespace quarvel::settings {

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

// Qt's writer escapes at most four hexadecimal digits per character; a longer
// escape cannot come from it.
constexpr uint largestEscape = 0xFFFF;

int digitValue(char c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// '\' is the key separator '/', "%XX" and "%UXXXX" a character; any other
// use of '%' is none that the writer makes.
std::optional<QString> unescapeKey(const QByteArray& text)
{
    QString out;
    for (int i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\\') {
            out += QLatin1Char('/');
            ++i;
            continue;
        }
        if (c != '%') {
            out += QLatin1Char(c);
            ++i;
            continue;
        }
        const bool wide = i + 1 < text.size() && text[i + 1] == 'U';
        const int first = i + (wide ? 2 : 1);
        const int count = wide ? 4 : 2;
        if (first + count > text.size())
            return std::nullopt;
        uint code = 0;
        for (int k = first; k < first + count; ++k) {
            const int digit = digitValue(text[k], 16);
            if (digit < 0)
                return std::nullopt;
            code = code * 16 + static_cast<uint>(digit);
        }
        out += QChar(static_cast<ushort>(code));
        i = first + count;
    }
    return out;
}

void appendEscapedKey(const QString& key, QByteArray& out)
{
    for (const QChar qc : key) {
        uint ch = qc.unicode();
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'
                   || ch == '-' || ch == '.') {
            out += static_cast<char>(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += hexDigits[ch / 16];
            out += hexDigits[ch % 16];
        } else {
            out += "%U";
            char code[4];
            for (int k = 3; k >= 0; --k, ch >>= 4)
                code[k] = hexDigits[ch % 16];
            out.append(code, 4);
        }
    }
}

std::optional<QChar> simpleEscape(char c)
{
    switch (c) {
    case 'a': return QChar('\a');
    case 'b': return QChar('\b');
    case 'f': return QChar('\f');
    case 'n': return QChar('\n');
    case 'r': return QChar('\r');
    case 't': return QChar('\t');
    case 'v': return QChar('\v');
    case '"':
    case '?':
    case '\'':
    case '\\': return QChar(QLatin1Char(c));
    default: return std::nullopt;
    }
}

// The value after "=": blanks before it are skipped; unquoted, a ';' starts a
// comment and blanks at its end that no escape made are dropped; quoted, the
// quotes enclose all of it. Bytes outside escapes are decoded run by run as Qt
// decodes them: Latin-1, or with its UTF-8 codec after a byte-order mark (a
// run ends at an escape, a quote or a comma, and a mark at its start goes).
std::optional<QString> unescapeValue(const QByteArray& text, QTextCodec* utf8)
{
    const int n = text.size();
    int i = 0;
    while (i < n && isBlank(QLatin1Char(text[i])))
        ++i;
    const bool quoted = i < n && text[i] == '"';
    if (quoted)
        ++i;
    QString out;
    QByteArray run;
    const auto endRun = [&] {
        if (!run.isEmpty())
            out += utf8 ? utf8->toUnicode(run) : QString::fromLatin1(run.constData(), run.size());
        run.clear();
    };
    int kept = 0; // the end of what the last escape wrote
    while (i < n) {
        const char c = text[i++];
        if (c == '\\') {
            endRun();
            if (i >= n)
                return std::nullopt; // a continued line
            const char e = text[i++];
            if (const std::optional<QChar> simple = simpleEscape(e)) {
                out += *simple;
            } else if (e == 'x' || digitValue(e, 8) >= 0) {
                const int base = e == 'x' ? 16 : 8;
                uint code = e == 'x' ? 0 : static_cast<uint>(e - '0');
                int digits = e == 'x' ? 0 : 1;
                for (int digit = 0; i < n && (digit = digitValue(text[i], base)) >= 0; ++i, ++digits) {
                    code = code * static_cast<uint>(base) + static_cast<uint>(digit);
                    if (code > largestEscape)
                        return std::nullopt;
                }
                if (digits == 0)
                    return std::nullopt;
                out += QChar(static_cast<ushort>(code));
            } else {
                return std::nullopt;
            }
            kept = out.size();
            continue;
        }
        if (quoted && c == '"') {
            endRun();
            while (i < n && isBlank(QLatin1Char(text[i])))
                ++i;
            if (i < n && text[i] != ';')
                return std::nullopt;
            return out;
        }
        if (!quoted) {
            if (c == '"' || c == ',') // a quote inside, or a list
                return std::nullopt;
            if (c == ';')
                break;
        } else if (c == ',') {
            endRun();
        }
        run += c;
    }
    endRun();
    if (quoted)
        return std::nullopt;
    int end = out.size();
    while (end > kept && isBlank(out[end - 1]))
        --end;
    out.truncate(end);
    return out;
}

// Qt's escaping without a codec: controls and everything from 0x7F on as
// escapes, a digit after a numeric escape escaped too, and quotes round a
// value with ';', ',' or '=' or with a blank at either end.
void appendEscapedValue(const QString& value, QByteArray& out)
{
    const int start = out.size();
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    for (const QChar qc : value) {
        const uint ch = qc.unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        if (escapeNextIfDigit && ch < 0x80 && digitValue(static_cast<char>(ch), 16) >= 0) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case '\0':
            out += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '"':
        case '\\':
            out += '\\';
            out += static_cast<char>(ch);
            break;
        default:
            if (ch <= 0x1F || ch >= 0x7F) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else {
                out += static_cast<char>(ch);
            }
        }
    }
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// The key QSettings would look up: no empty part.
bool isUsableKey(const QString& key)
{
    return !key.isEmpty() && !key.startsWith(QLatin1Char('/')) && !key.endsWith(QLatin1Char('/'))
        && !key.contains(QLatin1String("//"));
}

// "[General]" holds the keys without a section; "[%General]" is a section
// that is really called so.
std::optional<QString> sectionPrefix(const QByteArray& header)
{
    const QByteArray name = header.mid(1, header.size() - 2).trimmed();
    if (name.compare("general", Qt::CaseInsensitive) == 0)
        return QString();
    if (name.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(name.mid(1)) + QLatin1Char('/');
    const std::optional<QString> section = unescapeKey(name);
    if (!section || !isUsableKey(*section))
        return std::nullopt;
    return *section + QLatin1Char('/');
}

} // namespace

SettingsText parseSettingsText(const QByteArray& data)
{
    static const QByteArray byteOrderMark("\xEF\xBB\xBF");
    SettingsText out;
    out.utf8 = data.startsWith(byteOrderMark);
    QTextCodec* utf8 = out.utf8 ? QTextCodec::codecForName("UTF-8") : nullptr;
    out.sections.push_back(SettingsSection{0, QString(), QByteArray()});
    int number = 0;
    for (int start = 0; start < data.size();) {
        int end = start;
        while (end < data.size() && data[end] != '\n' && data[end] != '\r')
            ++end;
        const QByteArray raw = data.mid(start, end - start);
        start = end + (end + 1 < data.size() && data[end] == '\r' && data[end + 1] == '\n' ? 2 : 1);
        ++number;
        // Qt looks for the first header after the mark but reads the keys
        // before it with the mark as part of the first one.
        const QByteArray afterMark = number == 1 && out.utf8 ? raw.mid(byteOrderMark.size()) : raw;
        const QByteArray line = afterMark.trimmed();
        if (line.isEmpty())
            continue;
        const bool comment = line.startsWith(';') && afterMark.size() == raw.size();
        if (!comment && line.startsWith('[')) {
            // A header that cannot be read hides its keys until the next one.
            out.sections.push_back(
                SettingsSection{number, line.endsWith(']') ? sectionPrefix(line) : std::nullopt, afterMark});
            continue;
        }
        SettingsLine entry{number, static_cast<int>(out.sections.size()) - 1, raw, QString(), std::nullopt, comment};
        const std::optional<QString>& prefix = out.sections.back().prefix;
        const QByteArray text = raw.trimmed();
        const int equals = text.indexOf('=');
        if (!comment && prefix && equals > 0) {
            const std::optional<QString> key = unescapeKey(text.left(equals).trimmed());
            if (key && isUsableKey(*prefix + *key)) {
                entry.key = *prefix + *key;
                entry.text = unescapeValue(text.mid(equals + 1), utf8);
            }
        }
        out.lines.push_back(std::move(entry));
    }
    return out;
}

QByteArray formatSettingsText(const std::vector<std::pair<QString, QString>>& entries,
                              const std::vector<KeptSection>& kept, bool utf8)
{
    struct Block {
        QString prefix;
        std::vector<std::pair<QString, QString>> entries; // names within the section
        std::vector<QByteArray> kept;
    };
    // [General] first, then the other sections by their prefixes as QString
    // orders them, whatever order the entries and kept lines come in.
    std::vector<Block> blocks;
    std::map<QString, std::size_t> blockIndex;
    const auto blockOf = [&blocks, &blockIndex](const QString& prefix) -> Block& {
        const auto [found, added] = blockIndex.emplace(prefix, blocks.size());
        if (added)
            blocks.push_back(Block{prefix, {}, {}});
        return blocks[found->second];
    };
    for (const auto& [key, text] : entries) {
        const int slash = key.indexOf(QLatin1Char('/'));
        blockOf(slash < 0 ? QString() : key.left(slash + 1)).entries.emplace_back(key.mid(slash + 1), text);
    }
    for (const KeptSection& section : kept) {
        if (section.prefix) {
            std::vector<QByteArray>& lines = blockOf(*section.prefix).kept;
            lines.insert(lines.end(), section.lines.begin(), section.lines.end());
        }
    }
    std::stable_sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) {
        return a.prefix.isEmpty() != b.prefix.isEmpty() ? a.prefix.isEmpty() : a.prefix < b.prefix;
    });

    QByteArray out = utf8 ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    bool first = true;
    const auto startSection = [&out, &first](const QByteArray& header) {
        if (!first)
            out += '\n';
        first = false;
        out += header + '\n';
    };
    for (const Block& block : blocks) {
        QByteArray name;
        appendEscapedKey(block.prefix.left(block.prefix.size() - 1), name);
        if (name.isEmpty())
            startSection("[General]");
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            startSection("[%" + name + ']');
        else
            startSection('[' + name + ']');
        for (const auto& [key, text] : block.entries) {
            appendEscapedKey(key, out);
            out += '=';
            appendEscapedValue(text, out);
            out += '\n';
        }
        for (const QByteArray& line : block.kept)
            out += line + '\n';
    }
    for (const KeptSection& section : kept) {
        if (section.prefix)
            continue;
        startSection(section.header);
        for (const QByteArray& line : section.lines)
            out += line + '\n';
    }
    return out;
}

} // namespace quarvel::settings
