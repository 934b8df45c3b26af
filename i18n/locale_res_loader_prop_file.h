#pragma once
// Loader of properties files: every "name = value" pair is a translation of
// `name` with the empty context.

#include "foundation/text/variables.h"
#include "i18n/locale_res_loader.h"

#include <string>

namespace quarvel::i18n::internal {

class LocaleResLoaderPropFile : public ILocaleResLoader<char>, public vars::internal::IVariablesSetter<char> {
public:
    // The properties reader's result: its open failure, or the first failure
    // of a pair (there is none: every pair is taken).
    SErrorCode load(const std::string& path, ILocaleResLoaderCallback<char>* callback) override;

    SErrorCode setVariable(const std::string& name, const std::string& value,
                           const vars::internal::SVariableOptions* options) override;
    SErrorCode setVariable(const std::string& name, const std::string& value) override;
    SErrorCode removeVariable(const std::string& name) override;
    SErrorCode clearVariables() override;

private:
    ILocaleResLoaderCallback<char>* callback = nullptr;
};

} // namespace quarvel::i18n::internal
