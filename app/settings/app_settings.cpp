#include "app/settings/app_settings.h"

#include "app/app_identity.h"
#include "app/settings/settings_file.h"
#include "app/settings/settings_notices.h"
#include "foundation/product/product.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>
#include <string>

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

// Opening a FIFO would wait for a writer and a device may never end, so
// anything but a regular file (or none yet) is replaced by a path below
// /dev/null, which cannot exist: the store starts with the defaults and
// writes nothing. The reader checks the opened file again (settings_file.cpp).
QString openablePath(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return QDir::cleanPath(QStringLiteral("/dev/null/") + path);
    return path;
}

// QSettings replaces the file through a temporary copy that takes the
// permissions of the existing file, so a file that exists with 0600 before
// the first write keeps 0600 for ever.
void makePrivateBeforeFirstWrite(const QString& path)
{
    platform::preparePrivateFile(QFile::encodeName(path).toStdString());
}

// What must come before QSettings reads the file, in this order: problems
// kept while logging was off are logged ahead of any this store meets, and
// the file it may open is made private. Gives the path QSettings gets.
QString prepareForQSettings(const QString& path)
{
    settings::logPendingSettingsProblems();
    const QString openable = openablePath(path);
    if (openable == path)
        makePrivateBeforeFirstWrite(path);
    return openable;
}

// Enough for the file and the lock QSettings writes beside it: one block.
constexpr std::size_t replacementProbeBytes = 4096;

// The folder the file really is in, after links: QSaveFile writes its copy
// there and renames it there.
std::string realFolderOf(const QString& path)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    return QFile::encodeName(QFileInfo(real.isEmpty() ? path : real).absolutePath()).toStdString();
}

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

// Logs and notices that the settings were not saved to `path`; false.
bool reportNotSaved(const QString& path, std::uint32_t code, const std::string& consequence)
{
    const std::string reason = code == platform::ErrorSuccess ? std::string() : ": " + settings::systemErrorText(code);
    const std::string text = "The settings could not be saved to " + path.toStdString() + reason + "; " + consequence;
    if (isNewFailure(text))
        settings::reportSettingsFileProblem(text);
    settings::postNotice({settings::ENoticeKind::NotSaved, path,
                          code == platform::ErrorSuccess ? SErrorCode{}
                                                         : SErrorCode{err::Win32, static_cast<std::int32_t>(code)}});
    return false;
}

} // namespace

QString settingsRegistryPath(std::uint32_t productId)
{
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\") + QString::fromUtf8(organisationNameText)
        + QLatin1Char('\\') + productFolderName(productId) + QLatin1Char('\\');
}

AppSettings::AppSettings(std::uint32_t productId)
    : QSettings(prepareForQSettings(settingsFilePath(productId)), settings::settingsFileFormat()),
      productId(productId),
      filePath(settingsFilePath(productId))
{
    announceReadProblem();
}

void AppSettings::announceReadProblem()
{
    using settings::ENoticeKind;
    const std::string name = filePath.toStdString();
    if (fileName() != filePath) {
        const bool folder = QFileInfo(filePath).isDir();
        const std::uint32_t code = folder ? platform::ErrorAccessDenied : platform::ErrorNotSupported;
        settings::announceReadProblem(
            settings::SSettingsNotice{ENoticeKind::NotRead, filePath, {err::Win32, static_cast<std::int32_t>(code)}},
            "The settings file " + name + " is not a regular file; it is passed over and the defaults used");
        return;
    }
    // QSettings could not open the file that is there: the user's choice
    // (a file made unreadable) is left as it is. A file that opens was read;
    // QSettings met the failure writing the changes of a failed save again,
    // which that save's commit told.
    if (status() == QSettings::AccessError) {
        platform::Fd handle;
        const std::uint32_t code = platform::openFileForReading(QFile::encodeName(filePath).toStdString(), handle);
        if (code == platform::ErrorSuccess) {
            settings::announceReadProblem(std::nullopt, std::string());
            return;
        }
        settings::announceReadProblem(
            settings::SSettingsNotice{ENoticeKind::NotRead, filePath, {err::Win32, static_cast<std::int32_t>(code)}},
            "The settings file " + name + " cannot be opened for reading: " + settings::systemErrorText(code)
                + "; it is left as it is and the defaults are used");
        return;
    }
    settings::announceReadProblem(std::nullopt, std::string());
}

bool AppSettings::commit()
{
    settings::takeWriteOutcome();
    sync();
    const settings::SWriteOutcome outcome = settings::takeWriteOutcome();
    if (status() != QSettings::NoError) {
        std::uint32_t code = outcome.error;
        if (code == platform::ErrorSuccess)
            code = platform::replacementProblem(QFile::encodeName(filePath).toStdString(), replacementProbeBytes);
        return reportNotSaved(filePath, code, "the file is left as it was");
    }
    if (outcome.written) {
        // The rename that put the new file in place lasts only once its
        // folder is on the disk too.
        const std::uint32_t code = platform::flushFolder(realFolderOf(filePath));
        if (code != platform::ErrorSuccess)
            return reportNotSaved(filePath, code, "the new file may be lost if the system stops now");
    }
    forgetFailure();
    return true;
}

} // namespace quarvel

CAppSettings::CAppSettings() : quarvel::AppSettings(currentProductId) {}
