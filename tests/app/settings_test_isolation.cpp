// Problems the settings meet while logging is off wait for the first store
// opened once it is on (settings_notices.h): what one test met and left
// unlogged would be logged in whichever test comes next, in any order the
// tests run. Every test starts without them.
#include "app/settings/settings_notices.h"

#include <gtest/gtest.h>

namespace {

class DropPendingSettingsProblems : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { quarvel::settings::dropPendingSettingsProblems(); }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DropPendingSettingsProblems);
    return true;
}();

} // namespace
