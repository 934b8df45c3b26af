#pragma once
// Loaders that read one translation file and report each translated item.

#include "foundation/errors/error_records.h"

#include <cstdint>
#include <string>

namespace quarvel::i18n::internal {

template <typename CharT>
class ILocaleResLoaderCallback {
public:
    virtual ~ILocaleResLoaderCallback() = default;

    virtual void onLocaleResItem(const std::basic_string<CharT>& context, const std::basic_string<CharT>& name,
                                 const std::basic_string<CharT>& text) = 0;
};

template <typename CharT>
class ILocaleResLoader {
public:
    virtual ~ILocaleResLoader() = default;

    virtual SErrorCode load(const std::basic_string<CharT>& path, ILocaleResLoaderCallback<CharT>* callback) = 0;
};

template <typename CharT>
class ILocaleResLoaderFactory {
public:
    virtual ~ILocaleResLoaderFactory() = default;

    // File type 1 gets the properties loader, every other type the translation
    // resource loader. The caller owns the new loader.
    virtual SErrorCode createLoader(ILocaleResLoader<CharT>** out, std::uint32_t fileType) = 0;
};

class LocaleResLoaderFactory : public ILocaleResLoaderFactory<char> {
public:
    SErrorCode createLoader(ILocaleResLoader<char>** out, std::uint32_t fileType) override;
};

} // namespace quarvel::i18n::internal
