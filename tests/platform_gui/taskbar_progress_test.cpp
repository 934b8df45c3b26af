// Task-bar progress as the launcher-entry signal on a private session bus.
#include "platform/gui/taskbar_progress.h"
#include "support/launcher_entry_recorder.h"
#include "support/private_session_bus.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QWindow>

#include <memory>
#include <optional>
#include <string>

namespace {

using quarvel::platform::TaskbarButton;
using Update = testsupport::LauncherEntryRecorder::SUpdate;

class TaskbarProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QCoreApplication::setApplicationName(QStringLiteral("Brevinor"));
        ASSERT_TRUE(bus.isRunning()) << "dbus-daemon did not start";
        recorder = std::make_unique<testsupport::LauncherEntryRecorder>(bus.address());
        ASSERT_TRUE(recorder->isListening());
    }

    testsupport::PrivateSessionBus bus;
    std::unique_ptr<testsupport::LauncherEntryRecorder> recorder;
};

TEST_F(TaskbarProgressTest, ShowValueHideAndResetReachTheBus)
{
    {
        TaskbarButton button;
        QWindow window;
        button.setWindow(&window);
        EXPECT_EQ(button.window(), &window);
        auto* progress = button.progress();
        EXPECT_FALSE(progress->isVisible());

        progress->hide();     // no change: nothing sent
        progress->setValue(0);
        progress->show();
        progress->setValue(42);
        progress->setValue(101); // out of range: ignored
        progress->setValue(-1);
        EXPECT_EQ(progress->value(), 42);
        progress->hide();
        progress->reset();
        QTRY_COMPARE_WITH_TIMEOUT(recorder->updates.size(), 4, 5000);

        const QVector<std::pair<double, bool>> expected = {{0.0, true}, {0.42, true}, {0.42, false}, {0.0, false}};
        for (int i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(recorder->updates[i].uri, QStringLiteral("application://brevinor.desktop"));
            EXPECT_DOUBLE_EQ(recorder->updates[i].progress, expected[i].first);
            EXPECT_EQ(recorder->updates[i].visible, expected[i].second);
        }
        progress->show();
        progress->setValue(10);
        QTRY_COMPARE_WITH_TIMEOUT(recorder->updates.size(), 6, 5000);
    }
    // The button went while its progress showed: the dock is told to drop it.
    QTRY_COMPARE_WITH_TIMEOUT(recorder->updates.size(), 7, 5000);
    EXPECT_FALSE(recorder->updates.last().visible);
}

TEST(TaskbarProgressWithoutBus, DoesNothingAndFailsNothing)
{
    brevinor::test::ScopedEnvironment env;
    env.set("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    env.set("XDG_RUNTIME_DIR", std::nullopt);
    {
        TaskbarButton button;
        button.progress()->show();
        button.progress()->setValue(50);
        EXPECT_TRUE(button.progress()->isVisible());
        EXPECT_EQ(button.progress()->value(), 50);
    }
    {
        // An address with nobody behind it is no bus either.
        env.set("DBUS_SESSION_BUS_ADDRESS", std::string("unix:path=/nonexistent/brevinor-test-bus"));
        TaskbarButton button;
        button.progress()->show();
        EXPECT_TRUE(button.progress()->isVisible());
    }
}

} // namespace
