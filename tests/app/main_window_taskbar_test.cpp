// The window's task-bar progress as a dock sees it: launcher-entry signals
// on a session bus of the test's own.
#include "main_window_fixture.h"
#include "qt_printers.h"
#include "support/launcher_entry_recorder.h"
#include "support/private_session_bus.h"

#include <gtest/gtest.h>

namespace {

TEST_F(MainWindowTest, TaskbarShowsStartProgressAndFinish)
{
    testsupport::PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    testsupport::LauncherEntryRecorder recorder(bus.address());
    ASSERT_TRUE(recorder.isListening());

    openWindow();
    // Two blocks: one progress report after the first.
    setInput(writeFile(QStringLiteral("two-blocks.bin"), QByteArray(65536, 'x')));
    start();
    QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("Hash was calculated successfully"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.updates.size(), 5, 5000);

    // start: visible at 0; progress: 50 %; finish: 100 %, then hidden, then back to 0.
    const std::pair<double, bool> expected[] = {{0.0, true}, {0.5, true}, {1.0, true}, {1.0, false}, {0.0, false}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorder.updates[i].uri, QStringLiteral("application://brevinor.desktop"));
        EXPECT_DOUBLE_EQ(recorder.updates[i].progress, expected[i].first);
        EXPECT_EQ(recorder.updates[i].visible, expected[i].second);
    }
    window.reset();
}

} // namespace
