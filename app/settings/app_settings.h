#pragma once
// The settings store: QSettings on the file of Qt's native format in the
// user's scope, under the organisation and the product name (on Linux
// ~/.config/<organisation>/<product>.conf), read and written by our own
// format (settings_file.h). Every reader and writer opens one for a single
// operation and lets it go; nothing is cached between them.

#include "platform/private_file.h"

#include <QSettings>
#include <QString>

#include <cstdint>
#include <memory>

namespace quarvel {

// The Windows registry key of a product's settings, kept for messages:
// "HKEY_CURRENT_USER\Software\<organisation>\<product>\", with "Unknown" for
// an id that the catalogue lacks.
QString settingsRegistryPath(std::uint32_t productId);

// The settings of one product. The folder is created private to the user
// (0700) and the file (0600) before anything can be written, and every new
// copy a save writes is private before its first byte, so a stored value is
// never readable by others, not even for a moment; permissions the user took
// away stay away. QSettings reaches the file through the folder the store
// opened (settings_place.h), so its every step (reading, the lock, the new
// copy and its rename) takes place there. A file that is not a regular one
// (a folder, a FIFO, a device, a socket) is never opened, and one that cannot
// be opened or reached (links that lead back to themselves) is left as it
// is: either is logged and noticed (settings_notices.h), and the store starts
// empty and writes nothing. Every step in which QSettings may write takes
// the settings' lock (settings_lock.h): when it cannot be taken, the road to
// the file is closed for that step, which fails at once, and what it would
// have written stays in the store for the next save. A store's first read and
// a save wait for the lock; a store whose first read cannot have it reads and
// writes nothing, and says so.
class AppSettings : public QSettings {
    Q_OBJECT
public:
    explicit AppSettings(std::uint32_t productId);
    ~AppSettings() override;

    // The settings file as the user names it (QSettings knows it, and
    // fileName() answers, by the way the store reaches it).
    QString userFileName() const { return filePath; }

    // Writes what was set through this store, or any other of the same file,
    // now, and puts it on the disk. When it cannot be written the file stays
    // as it was; when its folder cannot be flushed the new file may not last.
    // Either reason is noticed, and logged unless it is the failure the last
    // commit logged with no save since: false then. Every writer ends with
    // it, since a failure QSettings meets later, on its own, is never seen.
    bool commit();

    const std::uint32_t productId;

protected:
    // Qt's update after a change writes it too.
    bool event(QEvent* event) override;

private:
    // A step of QSettings under the settings' lock (settings_lock.h).
    class Step;
    // What a new store reached, and the step of its first read, which lasts
    // while QSettings reads as it is made.
    struct SOpening {
        platform::SPrivateFile place;
        std::unique_ptr<Step> step;
    };
    static SOpening openingFor(const QString& path);
    AppSettings(std::uint32_t productId, const QString& filePath, SOpening opening);

    // What a save did, the one record a commit is judged by: whether its
    // step failed, whether it wrote a new file, and why not (a Win32-style
    // number, 0 when the writer did not say).
    struct SSave {
        bool failed = false;
        bool written = false;
        std::uint32_t error = 0;
    };
    // Writes what the stores of the file hold unsaved. The step is a store
    // of its own, made for it alone, as a store keeps the first error it met
    // for its whole life: what that store met is this save's own, and the
    // writer's record says what it wrote.
    SSave writeStep();

    void announceReadProblem();

    const QString filePath;
    // What the store reached of the file.
    const platform::SPrivateFile m_place;
    // Why its first read could not take the program's lock (a Win32-style
    // number, 0 when it could), and that lock file: the store then reads and
    // writes nothing, and its saves fail with that reason.
    const std::uint32_t m_unread;
    const QString m_unreadLock;
};

} // namespace quarvel

// This program's settings.
class CAppSettings : public quarvel::AppSettings {
    Q_OBJECT
public:
    CAppSettings();
};
