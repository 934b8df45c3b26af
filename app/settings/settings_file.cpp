#include "app/settings/settings_file.h"

#include "app/settings/proxy_port.h"
#include "app/settings/settings_keys.h"
#include "app/settings/settings_notices.h"
#include "app/settings/settings_text.h"
#include "foundation/errors/app_error_messages.h"
#include "foundation/log/logger.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/local_time.h"
#include "platform/private_file.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quarvel::settings {

namespace {

const char* const logTag = "settings";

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

// What a reader gets for the text of a key: the value, or why there is none.
struct SDecodedValue {
    std::optional<QVariant> value;
    const char* problem = nullptr; // for the log, when there is no value
};

SDecodedValue decoded(QVariant value)
{
    return {std::move(value), nullptr};
}

SDecodedValue undecodable(const char* problem)
{
    return {std::nullopt, problem};
}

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

bool isProgramKey(const QString& key)
{
    return std::any_of(programKeys.begin(), programKeys.end(),
                       [&key](const char* name) { return key == QLatin1String(name); });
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
    if (logger::isEnabled(logger::Error)) {
        logger::logError(logTag) << text;
        return;
    }
    if (!keep)
        return;
    SPendingProblems& pending = pendingProblems();
    std::lock_guard<std::mutex> guard(pending.mutex);
    if (pending.texts.size() < maxPendingProblems)
        pending.texts.push_back(text);
}

std::string lineName(const QIODevice& device, const SettingsLine& line)
{
    std::string text = "Line " + std::to_string(line.number) + " of the settings file " + deviceName(device).toStdString();
    if (isPlainName(line.key))
        text += " (" + line.key.toStdString() + ")";
    return text;
}

// Never the value: it may be a password.
void reportPassedOver(const QIODevice& device, const SettingsLine& line, const char* problem)
{
    report(lineName(device, line) + " " + problem + "; it is passed over and the default used", isFile(device));
}

// What the reader of a file that cannot be read whole meets.
struct SContent {
    std::optional<QByteArray> data;
    std::string problem;
};

// The bytes of a file that is no endless or special one and not too large to
// be ours; QSettings has opened it, a sequential device is not a regular file.
SContent limitedContent(QIODevice& device)
{
    const std::string tooLarge = "is larger than " + std::to_string(maxSettingsFileBytes) + " bytes";
    if (device.isSequential())
        return {std::nullopt, "is not a regular file"};
    if (device.size() > maxSettingsFileBytes)
        return {std::nullopt, tooLarge};
    QByteArray data = device.read(maxSettingsFileBytes + 1);
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    if (file && file->error() != QFileDevice::NoError)
        return {std::nullopt, "cannot be read to its end (" + file->errorString().toStdString() + ")"};
    if (data.size() > maxSettingsFileBytes)
        return {std::nullopt, tooLarge};
    return {std::move(data), std::string()};
}

// Files that could not be read whole nor moved aside: never replaced while
// they stay there, unchanged (QSettings reads a changed file again first).
struct SRefusedFiles {
    std::mutex mutex;
    std::set<QString> paths;
};

SRefusedFiles& refusedFiles()
{
    static SRefusedFiles refused;
    return refused;
}

void setRefused(const QString& path, bool refused)
{
    SRefusedFiles& files = refusedFiles();
    std::lock_guard<std::mutex> guard(files.mutex);
    if (refused)
        files.paths.insert(path);
    else
        files.paths.erase(path);
}

bool isRefused(const QString& path)
{
    SRefusedFiles& files = refusedFiles();
    std::lock_guard<std::mutex> guard(files.mutex);
    if (files.paths.count(path) == 0)
        return false;
    // Gone or emptied, it holds nothing to lose.
    const QFileInfo info(path);
    if (info.exists() && info.size() > 0)
        return true;
    files.paths.erase(path);
    return false;
}

// "<file>.unreadable-YYYYMMDD-hhmmss" in local time, beside the file.
std::string asideName(const std::string& path)
{
    const platform::SLocalTime now = platform::localTimeNow();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, ".unreadable-%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    return path + stamp;
}

// A file that cannot be read whole is the user's all the same: it is moved
// aside whole, so that nothing written later replaces it. An empty private
// file takes its place, since the next save (perhaps by the store reading
// now) gives its copy the permissions of the file it replaces, and with none
// there those of the user's defaults. Gives whether it was moved.
bool setAside(QFileDevice& file, const std::string& problem)
{
    const QString path = file.fileName();
    const std::string name = QFile::encodeName(path).toStdString();
    const std::string base = asideName(name);
    std::string target = base;
    std::uint32_t moved = platform::ErrorAlreadyExists;
    for (int attempt = 2; moved == platform::ErrorAlreadyExists && attempt <= 100; ++attempt) {
        moved = platform::moveOpenFileAside(name, file.handle(), target);
        if (moved == platform::ErrorAlreadyExists)
            target = base + "-" + std::to_string(attempt);
    }
    const std::string what = "The settings file " + name + " " + problem;
    if (moved == platform::ErrorSuccess) {
        platform::preparePrivateFile(name);
        report(what + "; it was moved whole to " + target + " and the defaults are used", true);
        postNotice({ENoticeKind::NotRead, QFile::decodeName(QByteArray::fromStdString(target)), {}});
        return true;
    }
    setRefused(path, true);
    report(what + "; it could not be moved aside (" + systemErrorText(moved)
               + "), so it is left as it is, never replaced, and the defaults are used",
           true);
    postNotice({ENoticeKind::NotRead, path, {err::Win32, static_cast<std::int32_t>(moved)}});
    return false;
}

// Keys of kept lines: "//" and a tag of their section ("s" and its prefix,
// or "u" and the number of a section whose header cannot be read),
// then the line's place among the kept lines of that section. Sorting the
// keys sorts each section's lines into the order they were read in.
QString keptKey(const QString& sectionTag, int place)
{
    return QStringLiteral("//") + sectionTag + QLatin1Char('/') + QString::number(place).rightJustified(8, QLatin1Char('0'));
}

// The prefix's UTF-16 code units in hexadecimal: one tag for each prefix,
// with no "/" in it.
QString sectionTag(const SettingsSection& section, int unreadableNumber)
{
    if (!section.prefix)
        return QLatin1Char('u') + QString::number(unreadableNumber).rightJustified(8, QLatin1Char('0'));
    QString tag = QStringLiteral("s");
    for (const QChar c : *section.prefix)
        tag += QString::number(c.unicode(), 16).rightJustified(4, QLatin1Char('0'));
    return tag;
}

// Whether `a` is read after `b` by Qt: sections in the order of their names
// (those of one name joined in file order), lines in file order within.
bool readAfter(const SettingsText& text, const SettingsLine& a, const SettingsLine& b)
{
    const QString& first = *text.sections[a.section].prefix;
    const QString& second = *text.sections[b.section].prefix;
    return first != second ? second < first : a.number > b.number;
}

void registerKeptLine()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<KeptLine>();
        QMetaType::registerEqualsComparator<KeptLine>();
    });
}

thread_local SWriteOutcome lastWrite;

} // namespace

bool operator==(const KeptLine& a, const KeptLine& b)
{
    return a.prefix == b.prefix && a.header == b.header && a.key == b.key && a.text == b.text;
}

bool readSettingsFile(QIODevice& device, QSettings::SettingsMap& map)
{
    registerKeptLine();
    const SContent content = limitedContent(device);
    if (!content.data) {
        if (auto* file = qobject_cast<QFileDevice*>(&device); file && !device.isSequential())
            return setAside(*file, content.problem);
        report("The settings file " + deviceName(device).toStdString() + " " + content.problem
                   + "; it is passed over and the defaults used",
               isFile(device));
        return false;
    }
    if (isFile(device))
        setRefused(deviceName(device), false);

    const SettingsText text = parseSettingsText(*content.data);
    if (text.utf8)
        map.insert(byteOrderMarkKey, true);
    // A key given more than once takes the line Qt reads last.
    std::map<QString, const SettingsLine*> winners;
    for (const SettingsLine& line : text.lines) {
        if (line.key.isEmpty())
            continue;
        const SettingsLine*& winner = winners[line.key];
        if (!winner || readAfter(text, line, *winner))
            winner = &line;
    }

    int unreadableSections = 0;
    // Sections of one name are one to Qt: their lines are counted together.
    std::map<QString, int> places;
    auto line = text.lines.cbegin();
    for (std::size_t index = 0; index < text.sections.size(); ++index) {
        const SettingsSection& section = text.sections[index];
        const QString tag = sectionTag(section, unreadableSections);
        const auto keep = [&](const QString& key, const QByteArray& bytes) {
            const KeptLine kept{section.prefix, section.prefix ? QByteArray() : section.header, key, bytes};
            map.insert(keptKey(tag, places[tag]++), QVariant::fromValue(kept));
        };
        if (!section.prefix) {
            ++unreadableSections;
            report("Line " + std::to_string(section.number) + " of the settings file " + deviceName(device).toStdString()
                       + " is a section header that cannot be read; the section is kept as it stands",
                   isFile(device));
            keep(QString(), section.header);
        }
        for (; line != text.lines.cend() && line->section == static_cast<int>(index); ++line) {
            if (!line->key.isEmpty() && winners[line->key] != &*line)
                continue;
            if (line->key.isEmpty()) {
                if (section.prefix && !line->comment)
                    report(lineName(device, *line) + " cannot be read; it is kept as it stands", isFile(device));
                keep(QString(), line->raw);
                continue;
            }
            if (!isProgramKey(line->key)) {
                keep(line->key, line->raw);
                continue;
            }
            const SDecodedValue result = line->text ? decodeValue(line->key, *line->text)
                                                    : undecodable("holds a value that cannot be read");
            if (result.value) {
                map.insert(line->key, *result.value);
                continue;
            }
            reportPassedOver(device, *line, result.problem);
            keep(line->key, line->raw);
        }
    }
    return true;
}

QByteArray settingsFileText(const QSettings::SettingsMap& map)
{
    registerKeptLine();
    const int keptType = qMetaTypeId<KeptLine>();
    std::vector<std::pair<QString, QString>> entries;
    std::set<QString> written;
    // The kept lines of each section, in key order, which is their order.
    std::vector<std::pair<QString, std::vector<KeptLine>>> keptSections;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString& key = it.key();
        if (key == byteOrderMarkKey)
            continue;
        if (it.value().userType() == keptType) {
            const QString tag = key.left(key.lastIndexOf(QLatin1Char('/')));
            if (keptSections.empty() || keptSections.back().first != tag)
                keptSections.emplace_back(tag, std::vector<KeptLine>());
            keptSections.back().second.push_back(it.value().value<KeptLine>());
        } else if (std::optional<QString> text = storedText(it.value())) {
            entries.emplace_back(key, *text);
            written.insert(key);
        } else {
            auto record = logger::logError(logTag);
            record << "The setting";
            if (isPlainName(key))
                record << " " << key.toStdString();
            record << " has a value of a type that the settings file does not hold; it is not written";
        }
    }
    // A line of a key the program writes now is replaced by what it writes.
    std::vector<KeptSection> kept;
    for (const auto& [tag, lines] : keptSections) {
        KeptSection section{lines.front().prefix, lines.front().header, {}};
        for (const KeptLine& line : lines) {
            if (line.key.isEmpty() || written.count(line.key) == 0)
                section.lines.push_back(line.text);
        }
        // Without a header that can be read, the first line kept is the header.
        if (!section.prefix && !section.lines.empty())
            section.lines.erase(section.lines.begin());
        kept.push_back(std::move(section));
    }
    return formatSettingsText(entries, kept, map.contains(byteOrderMarkKey));
}

bool writeSettingsFile(QIODevice& device, const QSettings::SettingsMap& map)
{
    const QByteArray text = settingsFileText(map);
    auto* file = qobject_cast<QFileDevice*>(&device);
    // The reader would set such a file aside at the next start, and the
    // settings would begin from the defaults: it is not written, and the old
    // file stays. The save's commit tells why.
    if (text.size() > maxSettingsFileBytes) {
        if (file)
            lastWrite.error = platform::ErrorFileTooLarge;
        return false;
    }
    if (!file)
        return device.write(text) == text.size();
    if (isRefused(file->fileName())) {
        lastWrite.error = platform::ErrorAccessDenied;
        return false;
    }
    // Written to the descriptor itself: QFileDevice keeps the reason of a
    // failed write only as text, and the user is told the reason. Flushed to
    // the disk here too: QSaveFile flushes its copy before the rename, but
    // renames it over the file also when that flush fails.
    if (!file->flush() || file->handle() < 0)
        return device.write(text) == text.size();
    std::uint32_t error = platform::writeFile(file->handle(), text.constData(), static_cast<std::size_t>(text.size()));
    if (error == platform::ErrorSuccess)
        error = platform::flushFile(file->handle());
    if (error != platform::ErrorSuccess)
        lastWrite.error = error;
    else
        lastWrite.written = true;
    return error == platform::ErrorSuccess;
}

SWriteOutcome takeWriteOutcome()
{
    return std::exchange(lastWrite, SWriteOutcome());
}

std::string systemErrorText(std::uint32_t code)
{
    return thisapp::CErrMsg().message(std::string(), SErrorCode{err::Win32, static_cast<std::int32_t>(code)});
}

void reportSettingsFileProblem(const std::string& text)
{
    report(text, true);
}

void logPendingSettingsProblems()
{
    if (!logger::isEnabled(logger::Error))
        return;
    std::vector<std::string> texts;
    {
        SPendingProblems& pending = pendingProblems();
        std::lock_guard<std::mutex> guard(pending.mutex);
        texts.swap(pending.texts);
    }
    for (const std::string& text : texts)
        logger::logError(logTag) << text;
}

QSettings::Format settingsFileFormat()
{
    // Keys keep their case, as in Qt's native format on Linux.
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), readSettingsFile, writeSettingsFile, Qt::CaseSensitive);
    return format;
}

} // namespace quarvel::settings
