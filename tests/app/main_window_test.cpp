// The main window's structure: its catalogue, its construction from the
// settings, its first show and the frames it places.
#include "app/algorithms/algorithm_lists.h"
#include "app/frames/select_alg_frame.h"
#include "app/settings/settings_keys.h"
#include "foundation/log/logger.h"
#include "foundation/log/logger_sender.h"
#include "main_window_fixture.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStatusBar>
#include <QToolBar>

namespace {

using quarvel::logger::internal::LogSender;

// An unreadable or not yet created file gives an empty string, not a failure, so a polling caller
// can simply try again until the text appears.
QString logFileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The catalogue's own edge cases are the algorithm list tests'; here the
// window must serve it to its frames.
TEST_F(MainWindowTest, ServesTheCatalogue)
{
    thisapp::IHashAlgProvider& provider = openWindow();
    EXPECT_EQ(provider.getAlgorithmCount(), 32);
    // A disabled algorithm still has a name: {300, 11} is reported as not enabled, yet the next
    // line gets "SHA-256" for it.
    EXPECT_FALSE(provider.isAlgorithmEnabled({300, 11}));
    EXPECT_EQ(provider.getAlgorithmName({300, 11}), "SHA-256");
    EXPECT_EQ(algorithms()->count(), 32);
    EXPECT_EQ(algorithms()->itemText(0), QStringLiteral("SHA1 (20-bite)"));
}

TEST_F(MainWindowTest, StoredLogLevelTable)
{
    // Values outside the range fall back to 0 and are not clamped: 7 gives 0, not 6. A missing key
    // and text that is no number also end at 0.
    const std::pair<QVariant, int> cases[] = {{QVariant(), 0}, {7, 0}, {-1, 0}, {6, 6}, {3, 3},
                                              {QStringLiteral("x"), 0}};
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored.toString().toStdString());
        // Each row starts from an empty store, so the row with an invalid QVariant really tests an
        // absent key and not the previous row's value.
        clearStore();
        if (stored.isValid())
            store({{quarvel::settings::keyLogLevel, stored}});
        CMainWindow w;
        auto* sender = LogSender<char>::instance();
        // Levels are cumulative: a stored 3 must enable 1, 2 and 3 and leave 4 to 6 off, while 0
        // leaves all six off.
        for (int level = 1; level <= 6; ++level)
            EXPECT_EQ(sender->isEnabled(static_cast<quarvel::logger::ELogLevel>(level)), level <= expected) << level;
    }
}

TEST_F(MainWindowTest, StoredUseLogFileStartsTheFileLoggerAtConstruction)
{
    const std::pair<QVariant, bool> cases[] = {{QVariant(), false}, {false, false}, {true, true}};
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored.toString().toStdString());
        clearStore();
        // Level 6 lets the information line below through. With no stored level the sender would
        // stay at 0 and the log file would never get the line.
        store({{quarvel::settings::keyLogLevel, 6}});
        if (stored.isValid())
            store({{quarvel::settings::keyUseLogFile, stored}});
        CMainWindow w;
        quarvel::logger::internal::LogAppenders<char>::_TAppenderOpt entry;
        EXPECT_EQ(LogSender<char>::instance()->appenders.find(1, entry), expected);
        if (expected) {
            const QString path = w.logFilePath();
            quarvel::logger::logInformation("mainwindow") << "start-up log file line";
            // The line may reach the file some time after the log call, so the file is read again
            // until it shows up or 10 seconds pass.
            QTRY_VERIFY_WITH_TIMEOUT(logFileText(path).contains(QStringLiteral("start-up log file line")), 10000);
        }
        // The appenders belong to the shared sender, not to the window, so an entry left here
        // could be found by a later lookup of key 1.
        LogSender<char>::instance()->appenders.clear();
    }
}

TEST_F(MainWindowTest, FirstShowSetsTitleAndAlgorithmOnce)
{
    // {300, 105} differs from the {1, 11} selected without a stored default, so the check below
    // passes only if both keys are read.
    store({{quarvel::settings::keyDefaultCryptoLibrary, 300}, {quarvel::settings::keyDefaultCryptoHashAlgorithm, 105}});
    window = std::make_unique<CMainWindow>();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Brevinor"));
    window->show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Brevinor v1.2.3.135"));
    auto* frame = window->findChild<CSelectAlgFrame*>();
    EXPECT_EQ(frame->selectedAlgorithm(), (SHashAlgId{300, 105}));

    // Both values are moved away from what the first show set. If the second show repeated that
    // work, they would return to {300, 105} and the versioned title.
    frame->selectAlgorithm({1, 303});
    window->setWindowTitle(QStringLiteral("changed"));
    window->hide();
    window->show();
    EXPECT_EQ(frame->selectedAlgorithm(), (SHashAlgId{1, 303}));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("changed"));
}

TEST_F(MainWindowTest, WithoutStoredDefaultTheSelectionIsSha256)
{
    // Algorithm 105 is stored but the flag is off, so the stored value must be ignored.
    store({{quarvel::settings::keyUseDefaultAlgorithmAtStarting, false},
           {quarvel::settings::keyDefaultCryptoHashAlgorithm, 105}});
    openWindow();
    EXPECT_EQ(window->findChild<CSelectAlgFrame*>()->selectedAlgorithm(), (SHashAlgId{1, 11}));
}

TEST_F(MainWindowTest, FramesSitInTheToolBarAndTheStatusBar)
{
    openWindow();
    auto* toolBar = child<QToolBar>("toolBar");
    const QList<QAction*> actions = toolBar->actions();
    // Stops the test before the indexing below could run past the end of the list.
    ASSERT_GE(actions.size(), 3);
    EXPECT_EQ(actions[0], action("actionHash_Calculate"));
    EXPECT_EQ(toolBar->widgetForAction(actions[1]), window->findChild<CSelectAlgFrame*>());
    EXPECT_EQ(actions[2], action("actionHash_Stop"));

    CProgressBarFrame* frame = messageFrame();
    EXPECT_EQ(frame->parentWidget(), child<QStatusBar>("statusBar"));
    // isHidden() reads the frame's own state, so a hidden parent alone would not satisfy this.
    EXPECT_TRUE(frame->isHidden());

    // Fonts derived from the application font.
    const QFont base = QApplication::font();
    EXPECT_EQ(child<QLabel>("labelResultCaption")->font().pointSize(), base.pointSize() + 1);
    EXPECT_TRUE(child<QLabel>("labelResultCaption")->font().bold());
    EXPECT_TRUE(child<QWidget>("textEditInputFileDetails")->font().italic());
    EXPECT_FALSE(child<QLineEdit>("lineEditInput")->font().bold());
}

} // namespace
