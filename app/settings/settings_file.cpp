#include "app/settings/settings_file.h"

#include "app/settings/settings_keys.h"
#include "app/settings/settings_text.h"
#include "foundation/log/logger.h"

#include <QFileDevice>

#include <array>
#include <charconv>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarvel::settings {

namespace {

const char* const logTag = "settings";

enum class ENumber { None, Int32, UInt32 };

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
        {keyNetProxyPort, ENumber::Int32},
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

// Decimal digits with an optional '-', as Qt writes an integer.
SNumber decimalNumber(const QString& text)
{
    const std::string digits = text.toLatin1().toStdString();
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (end != digits.data() + digits.size() || (error != std::errc() && error != std::errc::result_out_of_range))
        return {};
    if (error == std::errc::result_out_of_range)
        return {std::nullopt, true};
    return {value, false};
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

// The value a reader gets for the text of `key`, or none with `problem` set.
std::optional<QVariant> decodeValue(const QString& key, const QString& text, const char*& problem)
{
    const ENumber type = numberTypeOf(key);
    if (type == ENumber::None) {
        // Qt's writer doubles a leading '@' and wraps text with a null
        // character in "@String()"; any other "@" form is a value type that
        // the program does not write.
        const QString wrapped = QStringLiteral("@String(");
        if (!text.startsWith(QLatin1Char('@')))
            return QVariant(text);
        if (text.startsWith(QLatin1String("@@")))
            return QVariant(text.mid(1));
        if (text.startsWith(wrapped) && text.endsWith(QLatin1Char(')')))
            return QVariant(text.mid(wrapped.size(), text.size() - wrapped.size() - 1));
        problem = "holds a stored form that the program does not write";
        return std::nullopt;
    }
    const bool blob = key == QLatin1String(keyLocaleId) && text.startsWith(QLatin1Char('@'));
    const SNumber number = blob ? unsignedLongBlob(text) : decimalNumber(text);
    const std::int64_t low = type == ENumber::Int32 ? std::numeric_limits<std::int32_t>::min() : 0;
    const std::int64_t high = type == ENumber::Int32 ? std::numeric_limits<std::int32_t>::max()
                                                     : std::numeric_limits<std::uint32_t>::max();
    if (number.outOfRange || (number.value && (*number.value < low || *number.value > high))) {
        problem = "holds a number out of the range of its type";
        return std::nullopt;
    }
    if (!number.value) {
        problem = "holds no number";
        return std::nullopt;
    }
    if (type == ENumber::Int32)
        return QVariant(static_cast<int>(*number.value));
    return QVariant(static_cast<uint>(*number.value));
}

bool isFile(const QIODevice& device)
{
    return qobject_cast<const QFileDevice*>(&device) != nullptr;
}

QString deviceName(const QIODevice& device)
{
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    return file ? file->fileName() : QStringLiteral("(in memory)");
}

// A key from the file is named in the log only when it is a plain name, so
// that the file cannot write into the log.
bool isPlainName(const QString& key)
{
    if (key.isEmpty() || key.size() > 64)
        return false;
    for (const QChar c : key) {
        if (c.unicode() > 0x7F || !(c.isLetterOrNumber() || c == QLatin1Char('/') || c == QLatin1Char('_')))
            return false;
    }
    return true;
}

// Problems met while logging is still off (the stored log level is itself a
// setting, and QSettings reads an unchanged file only once), kept for the
// first store opened once it is on.
struct SPendingProblems {
    std::mutex mutex;
    std::vector<std::string> texts;
};

SPendingProblems& pendingProblems()
{
    static SPendingProblems pending;
    return pending;
}

constexpr std::size_t maxPendingProblems = 64;

// Problems of the file are kept; those of bytes in memory are logged or dropped.
void report(const std::string& text, bool keep)
{
    auto* log = logger::internal::LogSender<char>::instance();
    if (log->isEnabled(logger::Error)) {
        logger::logError(log, logTag) << text;
        return;
    }
    if (!keep)
        return;
    SPendingProblems& pending = pendingProblems();
    std::lock_guard<std::mutex> guard(pending.mutex);
    if (pending.texts.size() < maxPendingProblems)
        pending.texts.push_back(text);
}

// Never the value: it may be a password.
void reportPassedOver(const QIODevice& device, const SettingsLine& line, const char* problem)
{
    std::string text = "Line " + std::to_string(line.number) + " of the settings file " + deviceName(device).toStdString();
    if (isPlainName(line.key))
        text += " (" + line.key.toStdString() + ")";
    report(text + " " + problem + "; it is passed over and the default used", isFile(device));
}

// The bytes of a file that is no endless or special one and not too large to
// be ours; QSettings has opened it, a sequential device is not a regular file.
std::optional<QByteArray> limitedContent(QIODevice& device)
{
    if (device.isSequential() || device.size() > maxSettingsFileBytes)
        return std::nullopt;
    QByteArray data = device.read(maxSettingsFileBytes + 1);
    if (data.size() > maxSettingsFileBytes)
        return std::nullopt;
    return data;
}

// The text of a value as Qt's native format writes it; none for a type that
// the file does not hold.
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

} // namespace

bool readSettingsFile(QIODevice& device, QSettings::SettingsMap& map)
{
    const std::optional<QByteArray> data = limitedContent(device);
    if (!data) {
        report("The settings file " + deviceName(device).toStdString() + " is not a regular file of at most "
                   + std::to_string(maxSettingsFileBytes) + " bytes; it is passed over and the defaults used",
               isFile(device));
        return false;
    }
    for (const SettingsLine& line : parseSettingsText(*data)) {
        if (line.key.isEmpty()) {
            reportPassedOver(device, line, "cannot be read");
            continue;
        }
        if (!line.text) {
            reportPassedOver(device, line, "holds a value that cannot be read");
            continue;
        }
        const char* problem = "";
        if (std::optional<QVariant> value = decodeValue(line.key, *line.text, problem))
            map.insert(line.key, *value);
        else
            reportPassedOver(device, line, problem);
    }
    return true;
}

bool writeSettingsFile(QIODevice& device, const QSettings::SettingsMap& map)
{
    std::vector<std::pair<QString, QString>> entries;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (std::optional<QString> text = storedText(it.value())) {
            entries.emplace_back(it.key(), *text);
        } else {
            auto record = logger::logError(logTag);
            record << "The setting";
            if (isPlainName(it.key()))
                record << " " << it.key().toStdString();
            record << " has a value of a type that the settings file does not hold; it is not written";
        }
    }
    const QByteArray text = formatSettingsText(entries);
    return device.write(text) == text.size();
}

void reportSettingsFileProblem(const std::string& text)
{
    report(text, true);
}

void logPendingSettingsProblems()
{
    auto* log = logger::internal::LogSender<char>::instance();
    if (!log->isEnabled(logger::Error))
        return;
    std::vector<std::string> texts;
    {
        SPendingProblems& pending = pendingProblems();
        std::lock_guard<std::mutex> guard(pending.mutex);
        texts.swap(pending.texts);
    }
    for (const std::string& text : texts)
        logger::logError(log, logTag) << text;
}

QSettings::Format settingsFileFormat()
{
    // Keys keep their case, as in Qt's native format on Linux.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), readSettingsFile, writeSettingsFile, Qt::CaseSensitive);
    return format;
}

} // namespace quarvel::settings
