/*
 * Picks the loader class for a translation file from its numeric type, so that callers can work
 * with the loader interface alone.
 */
#include "i18n/locale_res_loader.h"

#include "i18n/locale_res_loader_prop_file.h"
#include "i18n/locale_res_loader_tr_file.h"
#include "i18n/translation.h"

namespace quarvel::i18n::internal {

SErrorCode LocaleResLoaderFactory::createLoader(ILocaleResLoader<char>** out, std::uint32_t fileType)
{
    // Tested before anything is created, so a refused call allocates nothing.
    if (!out)
        return err::libError(err::NullPointer);
    if (fileType == FileTypeProperties)
        *out = new LocaleResLoaderPropFile();
    else
        *out = new LocaleResLoaderTrFile();
    return err::ok();
}

} // namespace quarvel::i18n::internal
