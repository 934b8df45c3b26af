/*
 * Checks how a locale change travels from a CallbackHolder to its listeners: notify() takes one
 * LocaleChange value, and a listener gets it as the three arguments of onLocaleChanged(). The
 * recorder rebuilds the value from those arguments, so swapped fields would fail the comparison.
 */
#include "i18n/locale_provider.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using quarvel::i18n::internal::ILocaleCallback;
using quarvel::i18n::internal::LocaleChange;

namespace {

struct ChangeRecorder : ILocaleCallback<char> {
    std::vector<LocaleChange<char>> changes;
    void onLocaleChanged(const std::string& language, const std::string& country, long userValue) override
    {
        changes.emplace_back(language, country, userValue);
    }
};

} // namespace

TEST(LocaleCallback, ANotificationReachesOnLocaleChangedWithItsFieldsInOrder)
{
    quarvel::callback::CallbackHolder<LocaleChange<char>> holder;
    ChangeRecorder sender;
    ChangeRecorder listener;
    ASSERT_EQ(holder.add(&sender), (SErrorCode{0, 0}));
    ASSERT_EQ(holder.add(&listener), (SErrorCode{0, 0}));

    holder.notify(&sender, LocaleChange<char>{"de", "DE", -7});

    // The sender is registered too, yet gets no notice of its own change.
    EXPECT_TRUE(sender.changes.empty());
    EXPECT_EQ(listener.changes, (std::vector<LocaleChange<char>>{{"de", "DE", -7}}));
}
