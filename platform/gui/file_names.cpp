/*
 * Gives Qt a UTF-8 codec that loses no byte, and makes it the locale's codec so that file names
 * survive the trip through QString. Decoding turns a stray byte 0xE9 into U+DCE9; encoding
 * subtracts the same base and gets 0xE9 back. One codec object serves all callers, so what a
 * stream carries between chunks lives in the caller's ConverterState. fileSystemName reaches the
 * codec only through QFile::encodeName, hence only after useLosslessFileNames has installed it.
 */
#include "platform/gui/file_names.h"

#include "platform/utf8.h"

#include <QFile>
#include <QTextCodec>

namespace quarvel::platform {

namespace {

constexpr int mibUtf8 = 106;
constexpr int mibAscii = 3;
// An escape is this base plus the byte. ASCII bytes are decoded before any escaping, so escapes
// start at 0x80.
constexpr char16_t escapeBase = 0xDC00;
constexpr char16_t escapeFirst = 0xDC80;
constexpr char16_t escapeLast = 0xDCFF;

// A stream decoder keeps the bytes of a sequence cut at the end of one chunk
// (at most three) in the converter state until the next chunk arrives; an
// encoder keeps a high surrogate the same way.
class LosslessUtf8Codec : public QTextCodec {
public:
    QByteArray name() const override { return QByteArrayLiteral("UTF-8-escaped-bytes"); }
    // A private number: the built-in UTF-8 codec keeps 106.
    int mibEnum() const override { return -4106; }

protected:
    QString convertToUnicode(const char* in, int length, ConverterState* state) const override
    {
        QByteArray bytes;
        // Bytes held from the last chunk go in front of this one, lowest byte of state_data first:
        // E2 82 is held as 0x82E2, and a following AC completes U+20AC.
        if (state && state->remainingChars > 0) {
            for (int k = 0; k < state->remainingChars; ++k)
                bytes.append(static_cast<char>((state->state_data[0] >> (8 * k)) & 0xFF));
            state->remainingChars = 0;
            state->state_data[0] = 0;
        }
        bytes.append(in, length);
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
        const int size = bytes.size();

        QString out;
        out.reserve(size);
        int escaped = 0;
        for (int i = 0; i < size;) {
            if (data[i] < 0x80) {
                out.append(QChar(data[i++]));
                continue;
            }
            const utf8::SSequence sequence = utf8::decode(data + i, static_cast<std::size_t>(size - i));
            // Without a state no further chunk can follow, so a cut sequence falls through and is
            // escaped byte by byte.
            if (sequence.status == utf8::EStatus::CutShort && state) {
                for (int k = 0; i + k < size; ++k)
                    state->state_data[0] |= static_cast<uint>(data[i + k]) << (8 * k);
                state->remainingChars = size - i;
                break;
            }
            // Each byte of a sequence that is not whole and valid stands for
            // itself, so that it encodes back to the same byte.
            if (sequence.status != utf8::EStatus::Valid) {
                // Only one byte is consumed, so decoding resumes at the very next one: C3 41 gives
                // U+DCC3 and then "A".
                out.append(QChar(static_cast<char16_t>(escapeBase + data[i++])));
                ++escaped;
                continue;
            }
            const char32_t value = sequence.value;
            if (value >= 0x10000) {
                out.append(QChar(QChar::highSurrogate(value)));
                out.append(QChar(QChar::lowSurrogate(value)));
            } else {
                out.append(QChar(static_cast<char16_t>(value)));
            }
            i += static_cast<int>(sequence.length);
        }
        if (state)
            state->invalidChars += escaped;
        return out;
    }

    QByteArray convertFromUnicode(const QChar* in, int length, ConverterState* state) const override
    {
        const char replacement = (state && (state->flags & ConvertInvalidToNull)) ? '\0' : '?';
        QByteArray out;
        out.reserve(length * 3);
        int invalid = 0;
        int i = 0;
        // If the held high surrogate finds no low one here, it alone is replaced; i stays 0, so
        // the loop still encodes the first unit.
        if (state && state->remainingChars > 0) {
            const auto high = static_cast<char16_t>(state->state_data[0]);
            state->remainingChars = 0;
            state->state_data[0] = 0;
            if (length > 0 && QChar::isLowSurrogate(in[0].unicode())) {
                utf8::append(out, QChar::surrogateToUcs4(high, in[0].unicode()));
                i = 1;
            } else {
                out.append(replacement);
                ++invalid;
            }
        }
        for (; i < length; ++i) {
            const char16_t unit = in[i].unicode();
            if (QChar::isHighSurrogate(unit)) {
                // Pairs must be tested before escapes, because a pair's low half can lie in the
                // escape range: U+10080 is D800 DC80 and must become four bytes, not end in a bare
                // 0x80.
                if (i + 1 < length && QChar::isLowSurrogate(in[i + 1].unicode())) {
                    utf8::append(out, QChar::surrogateToUcs4(unit, in[i + 1].unicode()));
                    ++i;
                } else if (i + 1 == length && state) {
                    state->state_data[0] = unit;
                    state->remainingChars = 1;
                } else {
                    out.append(replacement);
                    ++invalid;
                }
            } else if (unit >= escapeFirst && unit <= escapeLast) {
                // Not counted as invalid, since the original byte is restored.
                out.append(static_cast<char>(unit - escapeBase));
            } else if (QChar::isLowSurrogate(unit)) {
                // Low surrogates outside the escape range stand for no byte.
                out.append(replacement);
                ++invalid;
            } else {
                utf8::append(out, unit);
            }
        }
        if (state)
            state->invalidChars += invalid;
        return out;
    }
};

} // namespace

QTextCodec* losslessFileNameCodec()
{
    // Qt keeps every codec it is given until it unloads.
    static QTextCodec* const codec = new LosslessUtf8Codec();
    return codec;
}

bool useLosslessFileNames()
{
    const QTextCodec* current = QTextCodec::codecForLocale();
    // A repeated call ends here; the codec's own MIB number would fail the test below.
    if (current == losslessFileNameCodec())
        return true;
    if (!current || (current->mibEnum() != mibUtf8 && current->mibEnum() != mibAscii))
        return false;
    QTextCodec::setCodecForLocale(losslessFileNameCodec());
    return true;
}

std::optional<std::string> fileSystemName(const QString& name)
{
    const QByteArray bytes = QFile::encodeName(name);
    // Checked on the encoded bytes, which are what the system would read. An empty name passes and
    // gives an empty string, not nullopt.
    if (bytes.contains('\0'))
        return std::nullopt;
    return bytes.toStdString();
}

} // namespace quarvel::platform
