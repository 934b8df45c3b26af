#include "app/settings/settings_aside.h"

#include "app/settings/settings_notices.h"
#include "app/settings/settings_place.h"
#include "app/settings/settings_refused.h"
#include "platform/errors.h"
#include "platform/local_time.h"
#include "platform/private_file.h"

#include <QFile>

#include <cstdint>
#include <cstdio>

namespace quarvel::settings {

namespace {

// "<file>.unreadable-YYYYMMDD-hhmmss" in local time, beside the file.
std::string asideName(const std::string& path)
{
    const platform::SLocalTime now = platform::localTimeNow();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, ".unreadable-%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    return path + stamp;
}

} // namespace

// An empty private file takes the moved file's place, since the next save
// (perhaps by the store reading now) makes its copy with the permissions of
// the file it replaces, and with none there the user's defaults: a copy that
// a file system names from the start would then be refused.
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
    const QString keptAs = shownName(QFile::decodeName(QByteArray::fromStdString(target)));
    const std::string what = "The settings file " + QFile::encodeName(shownName(path)).toStdString() + " " + problem;
    if (moved == platform::ErrorSuccess) {
        platform::createPrivateFile(name);
        reportSettingsFileProblem(what + "; it was moved whole to " + QFile::encodeName(keptAs).toStdString()
                                  + " and the defaults are used");
        postNotice({ENoticeKind::NotRead, keptAs, {}});
        return true;
    }
    setRefused(path, true);
    reportSettingsFileProblem(what + "; it could not be moved aside (" + systemErrorText(moved)
                              + "), so it is left as it is, never replaced, and the defaults are used");
    postNotice({ENoticeKind::NotRead, shownName(path), {err::Win32, static_cast<std::int32_t>(moved)}});
    return false;
}

} // namespace quarvel::settings
