#include "platform/gui/file_names.h"

#include <QTextCodec>

namespace quarvel::platform {

namespace {

constexpr int mibUtf8 = 106;
constexpr int mibAscii = 3;
constexpr char16_t escapeBase = 0xDC00;
constexpr char16_t escapeFirst = 0xDC80;
constexpr char16_t escapeLast = 0xDCFF;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the sequence that `lead` begins, and the range its second
// byte must fall in; 0 for a byte that cannot begin one.
int sequenceLength(unsigned char lead, unsigned char& low, unsigned char& high)
{
    low = 0x80;
    high = 0xBF;
    switch (lead) {
    case 0xE0: low = 0xA0; break;  // below: overlong
    case 0xED: high = 0x9F; break; // above: a surrogate
    case 0xF0: low = 0x90; break;  // below: overlong
    case 0xF4: high = 0x8F; break; // above: past U+10FFFF
    default: break;
    }
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// How many bytes from `at` form a valid sequence: its length when whole, 0
// when it is broken, and -1 when the input ends inside a sequence that is
// valid so far.
int validPrefix(const unsigned char* at, int available)
{
    unsigned char low = 0, high = 0;
    const int length = sequenceLength(at[0], low, high);
    if (length == 0)
        return 0;
    for (int k = 1; k < length; ++k) {
        if (k >= available)
            return -1;
        const bool inRange = k == 1 ? (at[k] >= low && at[k] <= high) : isContinuation(at[k]);
        if (!inRange)
            return 0;
    }
    return length;
}

char32_t decodeSequence(const unsigned char* at, int length)
{
    static const unsigned char leadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t value = at[0] & leadMask[length];
    for (int k = 1; k < length; ++k)
        value = (value << 6) | (at[k] & 0x3F);
    return value;
}

void appendUtf8(QByteArray& out, char32_t value)
{
    if (value < 0x80) {
        out.append(static_cast<char>(value));
    } else if (value < 0x800) {
        out.append(static_cast<char>(0xC0 | (value >> 6)));
        out.append(static_cast<char>(0x80 | (value & 0x3F)));
    } else if (value < 0x10000) {
        out.append(static_cast<char>(0xE0 | (value >> 12)));
        out.append(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (value & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (value >> 18)));
        out.append(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (value & 0x3F)));
    }
}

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
            const int valid = validPrefix(data + i, size - i);
            if (valid < 0 && state) {
                for (int k = 0; i + k < size; ++k)
                    state->state_data[0] |= static_cast<uint>(data[i + k]) << (8 * k);
                state->remainingChars = size - i;
                break;
            }
            if (valid <= 0) {
                out.append(QChar(static_cast<char16_t>(escapeBase + data[i++])));
                ++escaped;
                continue;
            }
            const char32_t value = decodeSequence(data + i, valid);
            if (value >= 0x10000) {
                out.append(QChar(QChar::highSurrogate(value)));
                out.append(QChar(QChar::lowSurrogate(value)));
            } else {
                out.append(QChar(static_cast<char16_t>(value)));
            }
            i += valid;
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
        if (state && state->remainingChars > 0) {
            const auto high = static_cast<char16_t>(state->state_data[0]);
            state->remainingChars = 0;
            state->state_data[0] = 0;
            if (length > 0 && QChar::isLowSurrogate(in[0].unicode())) {
                appendUtf8(out, QChar::surrogateToUcs4(high, in[0].unicode()));
                i = 1;
            } else {
                out.append(replacement);
                ++invalid;
            }
        }
        for (; i < length; ++i) {
            const char16_t unit = in[i].unicode();
            if (QChar::isHighSurrogate(unit)) {
                if (i + 1 < length && QChar::isLowSurrogate(in[i + 1].unicode())) {
                    appendUtf8(out, QChar::surrogateToUcs4(unit, in[i + 1].unicode()));
                    ++i;
                } else if (i + 1 == length && state) {
                    state->state_data[0] = unit;
                    state->remainingChars = 1;
                } else {
                    out.append(replacement);
                    ++invalid;
                }
            } else if (unit >= escapeFirst && unit <= escapeLast) {
                out.append(static_cast<char>(unit - escapeBase));
            } else if (QChar::isLowSurrogate(unit)) {
                out.append(replacement);
                ++invalid;
            } else {
                appendUtf8(out, unit);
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
    if (current == losslessFileNameCodec())
        return true;
    if (!current || (current->mibEnum() != mibUtf8 && current->mibEnum() != mibAscii))
        return false;
    QTextCodec::setCodecForLocale(losslessFileNameCodec());
    return true;
}

} // namespace quarvel::platform
