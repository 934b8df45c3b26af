/*
 * Binds the shell library found beside the program and prepares the captions and the program path
 * that the menu and shortcut code passes to it. init() sets the caption template and then tries
 * the binding; later calls test isBound() before they use the pointers. Until init() or a language
 * change has set the template, the caption built from it is empty.
 */
#include "app/shell/shell_integration.h"

#include "foundation/paths/path_utils.h"
#include "foundation/product/product.h"
#include "foundation/text/strings.h"
#include "platform/process.h"

#include <QObject>

namespace {

const char libraryFileName[] = "libKestrane.so";

} // namespace

CShellIntegration::CShellIntegration() : CShellIntegration(quarvel::platform::programPath())
{
}

CShellIntegration::CShellIntegration(std::string programPath) : programPath(std::move(programPath))
{
}

CShellIntegration::~CShellIntegration()
{
    unloadLibrary();
}

// tr() gives the text of the language in force at the call, so the template has to be fetched
// again after a language change, as onLanguageChanged does.
QString CShellIntegration::translatedCaptionTemplate()
{
    return QObject::tr("Send To %1");
}

void CShellIntegration::init()
{
    captionTemplate = translatedCaptionTemplate();
    // Never a bare name: without the program's folder nothing is loaded.
    loadLibrary(quarvel::util::directoryOf(programPath));
}

SErrorCode CShellIntegration::loadLibrary(const std::string& folder)
{
    if (folder.empty())
        return quarvel::err::libError(quarvel::err::InvalidArgument);
    if (isBound())
        return quarvel::err::ok();
    std::string path = folder;
    quarvel::util::joinPath(path, libraryFileName);
    std::uint32_t error = 0;
    quarvel::platform::LibraryHandle library = quarvel::platform::loadLibrary(path, &error);
    if (!library)
        return {quarvel::err::Win32, static_cast<std::int32_t>(error)};
    if (!resolveKestraneApi(library, api, error)) {
        quarvel::platform::freeLibrary(library);
        // Pointers found before the failure lead into the library just freed, so they are dropped
        // too.
        api = KestraneApi();
        return {quarvel::err::Win32, static_cast<std::int32_t>(error)};
    }
    // Set last, since isBound() takes this field as proof that the whole table is filled.
    api.module = library;
    return quarvel::err::ok();
}

void CShellIntegration::unloadLibrary()
{
    if (api.module)
        quarvel::platform::freeLibrary(api.module);
    // With the module null again, a second call frees nothing and loadLibrary can bind anew.
    api = KestraneApi();
}

std::u16string CShellIntegration::contextMenuCaption() const
{
    QString caption = captionTemplate;
    // A translation without %1 is used as it stands; arg() would only print a warning.
    if (caption.contains(QLatin1String("%1")))
        caption = caption.arg(QString::fromStdString(currentProduct.name));
    // The caption names a registry key: a backslash would reach into a subkey.
    caption.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (caption.size() > maxCaptionLength) {
        int length = maxCaptionLength;
        // The cut must not split a surrogate pair: when the 255th unit is a high surrogate, the
        // caption ends after 254 units.
        if (caption.at(length - 1).isHighSurrogate())
            --length;
        caption.truncate(length);
    }
    return caption.toStdU16String();
}

std::u16string CShellIntegration::untranslatedCaption() const
{
    return u"Send To " + currentProductW.name;
}

std::u16string CShellIntegration::usableProgramPath() const
{
    // The command holds the path between double quotes, and Windows-style
    // command lines have no escape for a quote inside the program name.
    if (programPath.empty() || programPath.find('"') != std::string::npos)
        return {};
    return quarvel::util::utf8ToWide(programPath).value_or(std::u16string());
}
