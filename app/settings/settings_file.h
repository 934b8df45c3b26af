#pragma once
// The settings file format that AppSettings registers with QSettings: the
// INI text of Qt's native format (settings_text.h), decoded by our own code so
// that nothing in the file reaches Qt's value deserialiser. Only the
// program's own keys are decoded (settings_codec.h). Every other line
// (comments too), and a line of the program's whose value cannot be read, is
// kept as it stood and written back so, in its place among the kept lines of
// its section, unless the program writes that key itself. A file that cannot
// be read whole is moved aside, never overwritten (settings_aside.h).

#include <QByteArray>
#include <QIODevice>
#include <QMetaType>
#include <QSettings>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace quarvel::settings {

// A settings file is a few hundred bytes; anything much larger is no file of ours.
inline constexpr std::int64_t maxSettingsFileBytes = 256 * 1024;

// A line of the file that the program does not take, as the format's map
// holds it: under a key that starts with "//", which no key of a file and no
// key given to QSettings can be (QSettings drops leading slashes).
struct KeptLine {
    // The section the line was read in, when its header can be read; else
    // that header as it stood.
    std::optional<QString> prefix;
    QByteArray header;
    // The line's full key, when it has one that can be read.
    QString key;
    QByteArray text; // the line as it stood, without its line end
};

bool operator==(const KeptLine& a, const KeptLine& b);

// KeptLine as a QVariant type that compares by value; the reader and the
// writer make sure of it before they use it.
void registerKeptLine();

// The entry that says the file began with a UTF-8 byte-order mark, which is
// written again so that kept lines keep their meaning.
inline const QString byteOrderMarkKey = QStringLiteral("//utf8");

// The reader and writer of the format. Reading gives false for a file that
// cannot be read whole and could not be moved aside (it is never written
// then); a file moved aside reads as empty.
bool readSettingsFile(QIODevice& device, QSettings::SettingsMap& map);
// Writes settingsFileText(map), unless the reader would refuse it, a text
// larger than maxSettingsFileBytes: false then (for a file with the error
// 223, ErrorFileTooLarge), and the old file stays.
bool writeSettingsFile(QIODevice& device, const QSettings::SettingsMap& map);
// The text of the file that holds `map`. Values of a type the format does not
// hold (none that the program writes) are logged and left out.
QByteArray settingsFileText(const QSettings::SettingsMap& map);

// What the writes of this thread's settings file came to since the last call:
// whether one wrote and flushed a whole file (which QSettings then renames
// over the old one), and the error (a Win32-style number) of the last one
// that failed, 0 when none did.
struct SWriteOutcome {
    bool written = false;
    std::uint32_t error = 0;
};
SWriteOutcome takeWriteOutcome();

// Test seam: a moment inside a save, when the lock is held and the new copy
// is open. Called on the writer's thread with the copy's descriptor just
// before its first byte is written; none by default.
void setBeforeFirstByte(std::function<void(int handle)> observer);

// Registered on first use, with the extension "conf".
QSettings::Format settingsFileFormat();

} // namespace quarvel::settings

Q_DECLARE_METATYPE(quarvel::settings::KeptLine)
