// What the calculation road writes to the log: a cancel and a failed
// calculation, each with its tag and level; a success writes nothing.
#include "app/algorithms/algorithm_lists.h"
#include "app/frames/colors.h"
#include "app/settings/settings_keys.h"
#include "foundation/logger_doubles.h"
#include "main_window_fixture.h"

#include <gtest/gtest.h>

#include <QAction>

namespace {

constexpr int waitMs = 20000;

using quarvel::logger::ELogLevel;
using Sender = quarvel::logger::internal::LogSender<char>;

using MainWindowRoadLogTest = MainWindowTest;

TEST_F(MainWindowRoadLogTest, CancelAtInformationFailureAtErrorSuccessNotAtAll)
{
    store({{quarvel::settings::keyLogLevel, 6}});
    openWindow();
    // Owned by the logger, which goes with the window.
    auto* recorder = new quarvel::test::RecordingAppender(77, true);
    ASSERT_TRUE(quarvel::err::isOk(Sender::instance()->appenders.add(recorder)));
    auto roadLines = [recorder] {
        std::vector<std::pair<ELogLevel, std::string>> lines;
        for (const auto& line : recorder->lines()) {
            if (line.tag == "mainwindow" && line.level <= quarvel::logger::Information)
                lines.emplace_back(line.level, line.text);
        }
        return lines;
    };

    setInput(writeFile(QStringLiteral("small.bin"), QByteArray(100, 'a')));
    start();
    QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("Hash was calculated successfully"), waitMs);
    EXPECT_TRUE(roadLines().empty());

    selectComboAlgId(algorithms(), {300, 110});
    setInput(sparseFile(QStringLiteral("big.bin"), qint64(8) << 30));
    start();
    QTRY_VERIFY_WITH_TIMEOUT(message().contains(QStringLiteral("Remaining time: ")), waitMs);
    action("actionHash_Stop")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("Hash calculation was canceled"), waitMs);

    // A regular file whose first read fails (the process's own memory at address 0).
    setInput(QStringLiteral("/proc/self/mem"));
    start();
    QTRY_VERIFY_WITH_TIMEOUT(messageFrame()->textColor() == colorRed && !message().isEmpty(), waitMs);
    EXPECT_TRUE(hexField().isEmpty());

    const auto lines = roadLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].first, quarvel::logger::Information);
    EXPECT_EQ(lines[0].second, "Hash calculation was canceled");
    EXPECT_EQ(lines[1].first, quarvel::logger::Error);
    EXPECT_EQ(lines[1].second.rfind("Failed to calculate hash. Error: ", 0), 0u) << lines[1].second;
    EXPECT_GT(lines[1].second.size(), std::string("Failed to calculate hash. Error: ").size());
}

} // namespace
