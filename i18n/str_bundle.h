#pragma once
// The string-bundle interfaces: looking up interface texts, choosing what is
// loaded, and listing the installed translations.

#include "foundation/errors/error_records.h"
#include "i18n/translation.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::i18n::internal {

template <typename CharT>
class IStrBundle {
public:
    virtual ~IStrBundle() = default;

    // The translation of `name` in `context`; `name` itself when there is none.
    virtual std::basic_string<CharT> getString(const CharT* context, const CharT* name) = 0;
};

template <typename CharT>
class IStrBundleMgr : public IStrBundle<CharT> {
public:
    using String = std::basic_string<CharT>;

    virtual SErrorCode setBundleName(const String& name) = 0;
    virtual SErrorCode loadLocale(const String& language, const String& country, bool force) = 0;
    virtual SErrorCode clearStrings() = 0;
    virtual SErrorCode loadTranslationList(std::vector<Translation<CharT>>& out) = 0;
    virtual String bundleName() = 0;
    virtual String language() = 0;
    virtual String country() = 0;
    virtual std::uint64_t stringCount() = 0;
};

template <typename CharT>
class ITranslationListProvider {
public:
    virtual ~ITranslationListProvider() = default;

    virtual int translationCount() = 0;
    virtual bool getTranslation(Translation<CharT>& out, int index) = 0;
};

} // namespace quarvel::i18n::internal
