#pragma once
// The application's side of the interface language: who knows the current
// locale, and who is told when it changes.

#include "foundation/sync/callback.h"
#include "i18n/locale.h"

#include <string>
#include <tuple>

namespace quarvel::i18n::internal {

template <typename CharT>
class ILocaleProvider {
public:
    virtual ~ILocaleProvider() = default;

    virtual Locale<CharT> getLocale() = 0;
};

// Language code, country code and the sender's own value.
template <typename CharT>
using LocaleChange = std::tuple<std::basic_string<CharT>, std::basic_string<CharT>, long>;

// Receives locale changes through a callback collection; implementers only
// say what a change does.
template <typename CharT>
class ILocaleCallback : public callback::ICallback<LocaleChange<CharT>> {
public:
    void call(const LocaleChange<CharT>& change) override
    {
        onLocaleChanged(std::get<0>(change), std::get<1>(change), std::get<2>(change));
    }

    virtual void onLocaleChanged(const std::basic_string<CharT>& language, const std::basic_string<CharT>& country,
                                 long userValue) = 0;
};

} // namespace quarvel::i18n::internal
