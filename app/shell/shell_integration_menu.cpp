// The context-menu entry for every file.
#include "app/shell/shell_integration.h"

#include "app/shell/shell_log.h"
#include "app/shell/shell_settings.h"
#include "foundation/product/product.h"

namespace {

const char16_t everyFile[] = u"*";
const char16_t folders[] = u"Directory";

} // namespace

SErrorCode CShellIntegration::createContextMenuEntry()
{
    const std::u16string program = usableProgramPath();
    // The file manager puts the chosen file's path in place of %L.
    const std::u16string command = u"\"" + program + u"\" -ifile \"%L\"";
    currentCaption = contextMenuCaption();
    if (!isBound())
        return quarvel::err::libError(quarvel::err::LibraryNotAvailable);
    // A command without its program would start nothing.
    if (program.empty())
        return quarvel::err::libError(quarvel::err::EmptyPath);
    SShellError result {};
    api.createShellContextMenuForUserT(&result, everyFile, currentCaption.c_str(), command.c_str(),
                                       currentProductW.guid.c_str());
    return toErrorCode(result);
}

void CShellIntegration::removeEntriesNamed(const std::u16string& caption)
{
    // Each removal also takes the verb that carries the product GUID under its
    // class, whatever its name, so an entry of any earlier caption goes too.
    const std::u16string untranslated = untranslatedCaption();
    const std::pair<const char16_t*, const std::u16string*> removals[] = {
        {folders, &caption}, {folders, &untranslated}, {everyFile, &caption}, {everyFile, &untranslated}};
    for (const auto& [fileClass, verb] : removals) {
        SShellError result {};
        api.removeShellContextMenuForUserT(&result, fileClass, verb->c_str(), currentProductW.guid.c_str());
        quarvel::shell::logShellFailure("removing the context-menu entry", toErrorCode(result));
    }
}

SErrorCode CShellIntegration::removeContextMenuEntries()
{
    if (isBound())
        removeEntriesNamed(contextMenuCaption());
    return quarvel::err::ok();
}

void CShellIntegration::onLanguageChanged()
{
    if (!currentCaption.empty() && isBound())
        removeEntriesNamed(currentCaption);
    captionTemplate = translatedCaptionTemplate();
    if (quarvel::shell::contextMenuSetting())
        quarvel::shell::logShellFailure("making the context-menu entry", createContextMenuEntry());
}
