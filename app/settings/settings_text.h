#pragma once
// The text of the settings file: the INI form that Qt's native format writes
// on Linux ([sections], escaped keys, escaped and perhaps quoted values, one
// per line), so files of earlier versions read and files written now read
// in them too. Values are taken back only in the forms that writer produces;
// multi-line values, lists and escapes it never writes leave a line whose
// value cannot be read. Every line keeps its bytes, so that what cannot be
// read can be written back as it stood.

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace quarvel::settings {

// One run of lines under a section header; the first holds the lines before
// any header, which belong to [General].
struct SettingsSection {
    int number = 0; // the header's line; 0 for the first section
    // The key prefix of the section's lines: empty for [General], else the
    // section's name and "/". None when the header cannot be read.
    std::optional<QString> prefix;
    QByteArray header; // the header line as it stood
};

struct SettingsLine {
    int number = 0;  // 1 for the first line of the file
    int section = 0; // index into SettingsText::sections
    QByteArray raw;  // the line's bytes without its line end
    // The full key ("Section/key" outside [General]); empty when the line has
    // no key that can be read.
    QString key;
    // The unescaped value text, "@" forms as written; none when unreadable.
    std::optional<QString> text;
    // A comment (";" first), which Qt's reader passes over: it has no key.
    bool comment = false;
};

struct SettingsText {
    // The file began with a UTF-8 byte-order mark: values are UTF-8 then, as
    // Qt reads them, and Latin-1 otherwise.
    bool utf8 = false;
    std::vector<SettingsSection> sections;
    // Every line but blank lines and section headers.
    std::vector<SettingsLine> lines;
};

// Lines end at "\n", "\r" or "\r\n".
SettingsText parseSettingsText(const QByteArray& data);

// A section's lines to be written back as they were read: under the header
// of `prefix` when it can be read, else under the header line as it stood.
struct KeptSection {
    std::optional<QString> prefix;
    QByteArray header;
    std::vector<QByteArray> lines;
};

// Full keys with their value texts in the writer's order; keys are expected
// as QSettings hands them over (no empty part). Kept lines follow the entries
// of their section; sections whose header cannot be read come last.
QByteArray formatSettingsText(const std::vector<std::pair<QString, QString>>& entries,
                              const std::vector<KeptSection>& kept = {}, bool utf8 = false);

} // namespace quarvel::settings
