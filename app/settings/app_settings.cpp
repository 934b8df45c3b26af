#include "app/settings/app_settings.h"

#include "app/app_identity.h"
#include "app/settings/settings_file.h"
#include "app/settings/settings_lock.h"
#include "app/settings/settings_notices.h"
#include "app/settings/settings_place.h"
#include "foundation/product/product.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/private_file.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QStandardPaths>

#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace quarvel {

namespace {

QString productFolderName(std::uint32_t productId)
{
    const SProductInfo* product = findProduct(productId);
    return product ? QString::fromStdString(product->name) : QStringLiteral("Unknown");
}

// Where Qt's native format keeps the settings of the user's scope.
QString settingsFilePath(std::uint32_t productId)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
        + QString::fromUtf8(organisationNameText) + QLatin1Char('/') + productFolderName(productId)
        + QStringLiteral(".conf");
}

// What QSettings is given for a file it must not touch (not a regular file,
// or one that cannot be reached): a path below /dev/null, which cannot
// exist, so the store starts with the defaults and writes nothing.
QString untouchable(const QString& path)
{
    return QDir::cleanPath(QStringLiteral("/dev/null/") + path);
}

} // namespace

// A step of QSettings under the settings' lock. When the lock cannot be taken
// the road to the file is closed for the step, which fails at once and makes
// nothing (QSettings keeps what it would have written), and opened again
// after it.
class AppSettings::Step {
public:
    using EWait = settings::SettingsLock::EWait;

    Step(platform::SPrivateFile place, EWait wait) : m_place(std::move(place)), m_lock(m_place, wait)
    {
        if (m_lock.problem() != platform::ErrorSuccess)
            platform::closeRoad(m_place);
    }
    ~Step()
    {
        if (m_lock.problem() != platform::ErrorSuccess)
            platform::reopenRoad(m_place);
    }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

    const settings::SettingsLock& lock() const { return m_lock; }

private:
    const platform::SPrivateFile m_place;
    settings::SettingsLock m_lock;
};

namespace {

// The name QSettings gets for the file the store reached.
QString nameForQSettings(const QString& path, const platform::SPrivateFile& place, bool readable)
{
    return place.state == platform::SPrivateFile::EState::Reached && readable
        ? QFile::decodeName(QByteArray::fromStdString(place.path))
        : untouchable(path);
}

// Enough for the file and the lock QSettings writes beside it: one block.
constexpr std::size_t replacementProbeBytes = 4096;

// The log line of the last save that failed, until a save succeeds. QSettings
// keeps the changes a failed save could not write and tries them again at
// every later store and commit, the commits of stores opened inside the
// failed one among them: the same failure is logged once while it lasts.
struct SLastFailure {
    std::mutex mutex;
    std::string text;
};

SLastFailure& lastFailure()
{
    static SLastFailure failure;
    return failure;
}

// Whether `text` differs from the last failure logged; it is the last one then.
bool isNewFailure(const std::string& text)
{
    SLastFailure& failure = lastFailure();
    std::lock_guard<std::mutex> guard(failure.mutex);
    if (failure.text == text)
        return false;
    failure.text = text;
    return true;
}

void forgetFailure()
{
    SLastFailure& failure = lastFailure();
    std::lock_guard<std::mutex> guard(failure.mutex);
    failure.text.clear();
}

// Logs that the settings were not saved to `path` (`why` says why, after a
// colon, when it is known) and posts `notice`; false.
bool reportNotSaved(const QString& path, const std::string& why, const std::string& consequence,
                    const settings::SSettingsNotice& notice)
{
    const std::string text = "The settings could not be saved to " + path.toStdString() + why + "; " + consequence;
    if (isNewFailure(text))
        settings::reportSettingsFileProblem(text);
    settings::postNotice(notice);
    return false;
}

SErrorCode win32Reason(std::uint32_t code)
{
    return code == platform::ErrorSuccess ? SErrorCode{} : SErrorCode{err::Win32, static_cast<std::int32_t>(code)};
}

bool reportNotSaved(const QString& path, std::uint32_t code, const std::string& consequence)
{
    const std::string why = code == platform::ErrorSuccess ? std::string() : ": " + settings::systemErrorText(code);
    return reportNotSaved(path, why, consequence, {settings::ENoticeKind::NotSaved, path, win32Reason(code)});
}

// The lock file `lock` could not be taken for `code`: told with its name.
bool reportLockNotTaken(const QString& path, const QString& lock, std::uint32_t code)
{
    return reportNotSaved(path, ": its lock file " + lock.toStdString() + " cannot be taken: " + settings::systemErrorText(code),
                          "the file is left as it was", {settings::ENoticeKind::LockNotTaken, lock, win32Reason(code)});
}

} // namespace

QString settingsRegistryPath(std::uint32_t productId)
{
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\") + QString::fromUtf8(organisationNameText)
        + QLatin1Char('\\') + productFolderName(productId) + QLatin1Char('\\');
}

AppSettings::AppSettings(std::uint32_t productId)
    : AppSettings(productId, settingsFilePath(productId), openingFor(settingsFilePath(productId)))
{
}

// Problems kept while logging was off are logged ahead of any this store
// meets; then the file is prepared, or the place a store still open reached
// is shared. QSettings reads it as the store is made, and writes there too
// what a failed save left it.
AppSettings::SOpening AppSettings::openingFor(const QString& path)
{
    settings::logPendingSettingsProblems();
    platform::SPrivateFile place = settings::acquirePlace(path);
    auto step = std::make_unique<Step>(place, Step::EWait::ForTheProgram);
    return {std::move(place), std::move(step)};
}

// A store whose first read cannot take the program's lock reads nothing
// (QSettings notes the file's size and time after it has read it, so a copy
// another save put in place meanwhile would be taken for the one read), and
// writes nothing either: what it would write rests on no reading. QSettings
// gets a name that can be no file for it, so that what the other stores of
// the file read and keep to write stays as it is.
AppSettings::AppSettings(std::uint32_t productId, const QString& filePath, SOpening opening)
    : QSettings(nameForQSettings(filePath, opening.place, opening.step->lock().othersKeptOut()),
                settings::settingsFileFormat()),
      productId(productId),
      filePath(filePath),
      m_place(std::move(opening.place)),
      m_unread(opening.step->lock().othersKeptOut() ? platform::ErrorSuccess : opening.step->lock().problem()),
      m_unreadLock(opening.step->lock().lockName())
{
    // Where a lock is in the way of writing what a failed save left,
    // QSettings read no file through the closed road: with nothing to write,
    // it reads it now, while no other process of the program writes. (With
    // something to write, it stopped before reading and keeps what it had.)
    if (m_unread == platform::ErrorSuccess && opening.step->lock().problem() != platform::ErrorSuccess
        && platform::reopenRoad(m_place) && status() == QSettings::NoError)
        sync();
    opening.step.reset();
    announceReadProblem();
}

AppSettings::~AppSettings()
{
    if (m_unread != platform::ErrorSuccess) {
        settings::releasePlace();
        return;
    }
    // What this store changed and did not save is written here, under the
    // lock, where QSettings would write it as it goes, after this; where the
    // lock cannot be taken, the step fails at once and QSettings keeps it for
    // the next step of a store.
    {
        const Step step(m_place, Step::EWait::None);
        sync();
    }
    settings::releasePlace();
}

bool AppSettings::event(QEvent* event)
{
    if (event->type() != QEvent::UpdateRequest || m_unread != platform::ErrorSuccess)
        return QSettings::event(event);
    const Step step(m_place, Step::EWait::None);
    return QSettings::event(event);
}

void AppSettings::announceReadProblem()
{
    using EState = platform::SPrivateFile::EState;
    using settings::ENoticeKind;
    const std::string name = filePath.toStdString();
    const auto announce = [this](std::uint32_t code, const std::string& text) {
        settings::announceReadProblem(
            settings::SSettingsNotice{ENoticeKind::NotRead, filePath, {err::Win32, static_cast<std::int32_t>(code)}},
            text);
    };
    if (m_unread != platform::ErrorSuccess) {
        announce(m_unread, "The settings file " + name + " cannot be read: its lock file " + m_unreadLock.toStdString()
                               + " cannot be taken: " + settings::systemErrorText(m_unread) + "; the defaults are used");
        return;
    }
    if (m_place.state == EState::NotAFile) {
        announce(m_place.problem,
                 "The settings file " + name + " is not a regular file; it is passed over and the defaults used");
        return;
    }
    std::uint32_t code = m_place.state == EState::Unreachable ? m_place.problem : platform::ErrorSuccess;
    // QSettings could not open the file that is there: the user's choice
    // (a file made unreadable) is left as it is. A file that opens was read;
    // QSettings met the failure writing the changes of a failed save again,
    // which that save's commit told.
    if (m_place.state == EState::Reached && status() == QSettings::AccessError) {
        platform::Fd handle;
        code = platform::openFileForReading(m_place.path, handle);
    }
    if (code == platform::ErrorSuccess) {
        settings::announceReadProblem(std::nullopt, std::string());
        return;
    }
    announce(code, "The settings file " + name + " cannot be opened for reading: " + settings::systemErrorText(code)
                       + "; it is left as it is and the defaults are used");
}

AppSettings::SSave AppSettings::writeStep()
{
    settings::takeWriteOutcome();
    const bool failed = QSettings(fileName(), format()).status() != QSettings::NoError;
    const settings::SWriteOutcome written = settings::takeWriteOutcome();
    return {failed, written.written, written.error};
}

bool AppSettings::commit()
{
    if (m_unread != platform::ErrorSuccess)
        return reportLockNotTaken(filePath, m_unreadLock, m_unread);
    const Step step(m_place, Step::EWait::ForAny);
    if (const std::uint32_t problem = step.lock().problem())
        return reportLockNotTaken(filePath, step.lock().lockName(), problem);
    const SSave saved = writeStep();
    if (saved.failed) {
        std::uint32_t code = m_place.state == platform::SPrivateFile::EState::Reached ? saved.error : m_place.problem;
        if (code == platform::ErrorSuccess)
            code = platform::replacementProblem(m_place.path, replacementProbeBytes);
        return reportNotSaved(filePath, code, "the file is left as it was");
    }
    if (saved.written) {
        // The rename that put the new file in place lasts only once its
        // folder is on the disk too.
        const std::uint32_t code = platform::flushFolder(m_place.folder);
        if (code != platform::ErrorSuccess)
            return reportNotSaved(filePath, code, "the new file may be lost if the system stops now");
    }
    forgetFailure();
    settings::noteSettingsSaved();
    return true;
}

} // namespace quarvel

CAppSettings::CAppSettings() : quarvel::AppSettings(currentProductId) {}
