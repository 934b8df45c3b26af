#pragma once
// The settings file format that AppSettings registers with QSettings: the
// INI text of Qt's native format (settings_text.h), decoded by our own code so
// that nothing in the file reaches Qt's value deserialiser. Numbers of the
// program's numeric keys are checked against their type; the "LocaleId" blob
// of earlier versions is decoded by hand. A value that cannot be read, or a
// file that is no regular file of at most maxSettingsFileBytes, is logged and
// passed over, so every reader gets its default for it.

#include <QIODevice>
#include <QSettings>

#include <cstdint>
#include <string>

namespace quarvel::settings {

// A settings file is a few hundred bytes; anything much larger is no file of ours.
inline constexpr std::int64_t maxSettingsFileBytes = 256 * 1024;

// The reader and writer of the format. Reading gives false only for a file
// that is passed over whole; a bad line is logged and left out.
bool readSettingsFile(QIODevice& device, QSettings::SettingsMap& map);
// Values of a type the format does not hold (none that the program writes)
// are logged and left out.
bool writeSettingsFile(QIODevice& device, const QSettings::SettingsMap& map);

// Problems of the settings file go to the log at once when logging is on;
// until then they are kept (at most 64), and this logs them once it is on.
void reportSettingsFileProblem(const std::string& text);
void logPendingSettingsProblems();

// Registered on first use, with the extension "conf".
QSettings::Format settingsFileFormat();

} // namespace quarvel::settings
