#pragma once
// How the main window reads what the user hands it outside the form's own
// controls: keys that reach the window, dropped URLs, and the folder of the
// input file.

#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>

namespace thisapp {

enum class EWindowKeyAction { None, SetInputFile, OpenInputDir, StartCalculation, StopCalculation };

// Ctrl (without Alt) with O or N chooses a file and with F9 opens its folder;
// F5 and F8 without Ctrl and Alt start and stop. Shift is not looked at.
EWindowKeyAction windowKeyAction(Qt::KeyboardModifiers modifiers, int key);

// Source ids of the two drop targets.
constexpr std::uint32_t dropSourceFileArea = 1;
constexpr std::uint32_t dropSourceFileField = 100;

// The absolute local path of the first dropped URL; empty for another source,
// an empty list, or a first URL that is not a local file (a web link must not
// empty the field). Further URLs are ignored.
QString droppedInputPath(std::uint32_t sourceId, const QList<QUrl>& urls);

// The folder that holds the (trimmed) input path, relative names taken from
// the current folder, as a file URL; an empty URL when the field is empty or
// the folder does not exist.
QUrl inputFolderUrl(const QString& fieldText);

} // namespace thisapp
