#include "app/settings/settings_file.h"

#include "app/settings/settings_aside.h"
#include "app/settings/settings_codec.h"
#include "app/settings/settings_keys.h"
#include "app/settings/settings_notices.h"
#include "app/settings/settings_place.h"
#include "app/settings/settings_refused.h"
#include "app/settings/settings_text.h"

#include <QFileDevice>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace quarvel::settings {

namespace {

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
    return file ? shownName(file->fileName()) : QStringLiteral("(in memory)");
}

// Problems of the file are kept until logging is on; those of bytes in
// memory are logged or dropped.
void report(const QIODevice& device, const std::string& text)
{
    reportSettingsFileProblem(text, isFile(device));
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
    report(device, lineName(device, line) + " " + problem + "; it is passed over and the default used");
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

} // namespace

bool readSettingsFile(QIODevice& device, QSettings::SettingsMap& map)
{
    registerKeptLine();
    const SContent content = limitedContent(device);
    if (!content.data) {
        if (auto* file = qobject_cast<QFileDevice*>(&device); file && !device.isSequential())
            return setAside(*file, content.problem);
        report(device, "The settings file " + deviceName(device).toStdString() + " " + content.problem
                           + "; it is passed over and the defaults used");
        return false;
    }
    if (const auto* file = qobject_cast<const QFileDevice*>(&device))
        setRefused(file->fileName(), false);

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
            report(device, "Line " + std::to_string(section.number) + " of the settings file "
                               + deviceName(device).toStdString()
                               + " is a section header that cannot be read; the section is kept as it stands");
            keep(QString(), section.header);
        }
        for (; line != text.lines.cend() && line->section == static_cast<int>(index); ++line) {
            if (!line->key.isEmpty() && winners[line->key] != &*line)
                continue;
            if (line->key.isEmpty()) {
                if (section.prefix && !line->comment)
                    report(device, lineName(device, *line) + " cannot be read; it is kept as it stands");
                keep(QString(), line->raw);
                continue;
            }
            if (!isProgramKey(line->key)) {
                keep(line->key, line->raw);
                continue;
            }
            const SDecodedValue result = line->text ? decodeValue(line->key, *line->text)
                                                    : SDecodedValue{std::nullopt, "holds a value that cannot be read"};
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

} // namespace quarvel::settings
