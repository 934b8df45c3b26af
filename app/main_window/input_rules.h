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

// The path a dropped file URL names on this machine, by its exact bytes: the
// URL's path percent-decoded and then decoded as file names are (so names that
// are not UTF-8 keep their bytes). Empty unless the scheme is "file", the host
// is empty or "localhost" (no user or port), and the path is absolute and holds
// no NUL: a URL such as "file::/x" names a compiled-in resource to Qt, and a
// "file://host/x" names another machine.
QString localFilePath(const QUrl& url);

// localFilePath of the first dropped URL; empty for another source, an empty
// list, or a first URL that names no local file (a web link must not empty the
// field). Further URLs are ignored.
QString droppedInputPath(std::uint32_t sourceId, const QList<QUrl>& urls);

// The form of an input path that QFileInfo and QFile must see: a path that
// does not begin with "/" is taken from the current folder, as "./" and the
// path, without the folder's full path, which may be longer than the system
// takes whole. Qt reads a path beginning with ":" as a compiled-in resource,
// and an input never names one. Empty stays empty.
QString fileSystemPath(const QString& path);

// The file a path text given by the user names. A Linux file name may begin or
// end with blanks, tabs, line feeds or U+00A0, so the text is taken byte for
// byte when it names an existing item (a link that leads nowhere included);
// only when it names nothing is its trimmed form taken, so that a pasted path
// with a stray line feed still works. Relative names are taken from the
// current folder, as fileSystemPath does. Empty stays empty.
QString usedInputPath(const QString& text);

// The folder that holds the input path (usedInputPath of the field), relative
// names taken from the current folder, as a file URL of its full path (also
// one longer than the system takes whole); an empty URL when the field is
// empty, the folder does not exist or its full path cannot be told.
QUrl inputFolderUrl(const QString& fieldText);

} // namespace thisapp
