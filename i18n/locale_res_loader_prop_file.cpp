/*
 * Turns a properties file into translated items by standing in for the variable store that the
 * properties reader fills. The load passes this object to the reader, and each pair that arrives
 * at setVariable goes on to the callback.
 */
#include "i18n/locale_res_loader_prop_file.h"

#include "foundation/text/properties_reader.h"
#include "foundation/text/text_readers.h"

namespace quarvel::i18n::internal {

SErrorCode LocaleResLoaderPropFile::load(const std::string& path, ILocaleResLoaderCallback<char>* resCallback)
{
    // This member is the only link between load and setVariable, so a loader can serve just one
    // load at a time.
    callback = resCallback;
    file::internal::PropertiesFileReader<char> reader;
    const SErrorCode result = reader.read(path, this, file::None);
    // Dropped because the callback may not outlive the load; a pair arriving later is accepted and
    // ignored.
    callback = nullptr;
    return result;
}

SErrorCode LocaleResLoaderPropFile::setVariable(const std::string& name, const std::string& value,
                                                const vars::internal::SVariableOptions* /*options*/)
{
    return setVariable(name, value);
}

SErrorCode LocaleResLoaderPropFile::setVariable(const std::string& name, const std::string& value)
{
    if (callback)
        callback->onLocaleResItem(std::string(), name, value);
    return err::ok();
}

SErrorCode LocaleResLoaderPropFile::removeVariable(const std::string& /*name*/)
{
    return err::ok();
}

SErrorCode LocaleResLoaderPropFile::clearVariables()
{
    return err::ok();
}

} // namespace quarvel::i18n::internal
