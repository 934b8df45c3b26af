#include "app/settings/settings_codec.h"

#include "app/settings/proxy_port.h"
#include "app/settings/settings_keys.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <utility>

namespace quarvel::settings {

namespace {

enum class ENumber { None, Int32, UInt32, Port };

// The keys that the program writes as numbers, with the type they are read
// as; every other key holds text.
ENumber numberTypeOf(const QString& key)
{
    static constexpr std::array<std::pair<const char*, ENumber>, 8> numbers = {{
        {keyDefaultCryptoLibrary, ENumber::Int32},
        {keyDefaultCryptoHashAlgorithm, ENumber::Int32},
        {keyWhatCopyToClipboard, ENumber::Int32},
        {keyLogLevel, ENumber::Int32},
        {keyNetProxySelectType, ENumber::Int32},
        {keyNetProxyPort, ENumber::Port},
        {keyNetProxyType, ENumber::Int32},
        {keyLocaleId, ENumber::UInt32},
    }};
    for (const auto& [name, type] : numbers) {
        if (key == QLatin1String(name))
            return type;
    }
    return ENumber::None;
}

struct SNumber {
    std::optional<std::int64_t> value;
    bool outOfRange = false;
};

// A number as earlier versions read it, with QString::toInt or toUInt:
// decimal digits with a sign ('+' too) and blanks around them. One that does
// not fit the type is none, never taken modulo 2^32.
SNumber decimalNumber(const QString& text, ENumber type)
{
    bool ok = false;
    const std::int64_t value = type == ENumber::Int32 ? static_cast<std::int64_t>(text.toInt(&ok))
                                                      : static_cast<std::int64_t>(text.toUInt(&ok));
    if (ok)
        return {value, false};
    // Only for the log: digits that are a number of another range.
    const QString digits = text.trimmed();
    const int sign = digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+')) ? 1 : 0;
    const bool number = digits.size() > sign && std::all_of(digits.begin() + sign, digits.end(), [](QChar c) {
                            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                        });
    return {std::nullopt, number};
}

// "LocaleId" as earlier versions wrote it: a Qt unsigned long in the stream
// form QSettings uses (Qt 4.0: the type 132 in four bytes, no null flag, then
// the value in eight bytes, both big-endian).
SNumber unsignedLongBlob(const QString& text)
{
    static constexpr unsigned char header[] = {0x00, 0x00, 0x00, 0x84};
    const QString prefix = QStringLiteral("@Variant(");
    if (!text.startsWith(prefix) || !text.endsWith(QLatin1Char(')')))
        return {};
    const QString payload = text.mid(prefix.size(), text.size() - prefix.size() - 1);
    if (payload.size() != 12)
        return {};
    std::uint64_t value = 0;
    for (int i = 0; i < payload.size(); ++i) {
        const ushort byte = payload[i].unicode();
        if (byte > 0xFF || (i < 4 && byte != header[i]))
            return {};
        if (i >= 4)
            value = (value << 8) | byte;
    }
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return {std::nullopt, true};
    return {static_cast<std::int64_t>(value), false};
}

SDecodedValue decoded(QVariant value)
{
    return {std::move(value), nullptr};
}

SDecodedValue undecodable(const char* problem)
{
    return {std::nullopt, problem};
}

} // namespace

SDecodedValue decodeValue(const QString& key, const QString& text)
{
    const ENumber type = numberTypeOf(key);
    if (type == ENumber::None) {
        // Qt's writer doubles a leading '@' and wraps text with a null
        // character in "@String()"; any other "@" form is a value type that
        // the program does not write.
        const QString wrapped = QStringLiteral("@String(");
        if (!text.startsWith(QLatin1Char('@')))
            return decoded(text);
        if (text.startsWith(QLatin1String("@@")))
            return decoded(text.mid(1));
        if (text.startsWith(wrapped) && text.endsWith(QLatin1Char(')')))
            return decoded(text.mid(wrapped.size(), text.size() - wrapped.size() - 1));
        return undecodable("holds a stored form that the program does not write");
    }
    if (type == ENumber::Port) {
        // The rule of the port field and of an address's ":port": a sign or
        // a blank makes no port here either.
        const std::optional<std::uint32_t> port = web::portNumber(text.toStdString());
        return port ? decoded(static_cast<int>(*port)) : undecodable("holds no port number");
    }
    const bool blob = key == QLatin1String(keyLocaleId) && text.startsWith(QLatin1Char('@'));
    const SNumber number = blob ? unsignedLongBlob(text) : decimalNumber(text, type);
    const std::int64_t low = type == ENumber::Int32 ? std::numeric_limits<std::int32_t>::min() : 0;
    const std::int64_t high = type == ENumber::Int32 ? std::numeric_limits<std::int32_t>::max()
                                                     : std::numeric_limits<std::uint32_t>::max();
    if (number.outOfRange || (number.value && (*number.value < low || *number.value > high)))
        return undecodable("holds a number out of the range of its type");
    if (!number.value)
        return undecodable("holds no number");
    if (type == ENumber::Int32)
        return decoded(static_cast<int>(*number.value));
    return decoded(static_cast<uint>(*number.value));
}

std::optional<QString> storedText(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString();
    case QMetaType::QString: {
        const QString text = value.toString();
        if (text.contains(QChar::Null))
            return QStringLiteral("@String(") + text + QLatin1Char(')');
        return text.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + text : text;
    }
    default:
        return std::nullopt;
    }
}

} // namespace quarvel::settings
