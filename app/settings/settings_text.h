#pragma once
// The text of the settings file: the INI form that Qt's native format writes
// on Linux ([sections], escaped keys, escaped and perhaps quoted values, one
// per line), so files of earlier versions read and files written now read
// in them too. Only what that writer produces is taken back; multi-line
// values, lists and escapes it never writes make their line unreadable.

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace quarvel::settings {

struct SettingsLine {
    int number = 0; // 1 for the first line of the file
    // The full key ("Section/key" outside [General]); empty when the line has
    // no key that can be read.
    QString key;
    // The unescaped value text, "@" forms as written; empty when unreadable.
    std::optional<QString> text;
};

// Every line that holds a key or fails to; blank lines, comments and section
// headers that can be read give no entry.
std::vector<SettingsLine> parseSettingsText(const QByteArray& data);

// Full keys with their value texts in the writer's order; keys are expected
// as QSettings hands them over (no empty part).
QByteArray formatSettingsText(const std::vector<std::pair<QString, QString>>& entries);

} // namespace quarvel::settings
