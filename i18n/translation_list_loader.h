#pragma once
// Reading the translation list: the XML file beside the program that names the
// installed translations.

#include "foundation/errors/error_records.h"
#include "i18n/translation.h"

#include <string>
#include <vector>

namespace quarvel::i18n::internal {

template <typename CharT>
class ITranslationListLoader {
public:
    virtual ~ITranslationListLoader() = default;

    // `name` is the bundle name; readers that need no name ignore it.
    virtual SErrorCode load(const std::basic_string<CharT>& name, const std::basic_string<CharT>& path) = 0;
    virtual void getTranslations(std::vector<Translation<CharT>>& out) = 0;
};

template <typename CharT>
class ITranslationListLoaderFactory {
public:
    virtual ~ITranslationListLoaderFactory() = default;

    // The caller owns the new loader.
    virtual SErrorCode createLoader(ITranslationListLoader<CharT>** out) = 0;
};

class TranslationListLoaderXml : public ITranslationListLoader<char> {
public:
    SErrorCode load(const std::string& name, const std::string& path) override;
    void getTranslations(std::vector<Translation<char>>& out) override;

private:
    std::vector<Translation<char>> translations;
};

class TranslationListLoaderFactory : public ITranslationListLoaderFactory<char> {
public:
    SErrorCode createLoader(ITranslationListLoader<char>** out) override;
};

} // namespace quarvel::i18n::internal
