// The calculation road of the main window, offscreen: refusals, digests,
// clipboard, Stop and closing during a run.
#include "app/algorithms/algorithm_lists.h"
#include "app/frames/colors.h"
#include "app/main_window/msg_dispatcher.h"
#include "app/settings/settings_keys.h"
#include "main_window_fixture.h"
#include "modal_watch.h"
#include "qt_printers.h"
#include "support/file_writer_thread.h"
#include "support/tool_digest.h"
#include "worker_hold.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <vector>

using testsupport::toolDigest;

namespace {

constexpr int waitMs = 20000;
const QString successText = QStringLiteral("Hash was calculated successfully");
const QString canceledText = QStringLiteral("Hash calculation was canceled");
const QString runningText = QStringLiteral("Hash calculation already running.");

QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + 7) & 0xFF);
    return bytes;
}

using MainWindowRoadTest = MainWindowTest;

TEST_F(MainWindowRoadTest, DigestsInHexAndBase64MatchAnIndependentTool)
{
    // Expected values: sha256sum / md5sum, and openssl dgst -binary | base64.
    struct SCase {
        int size;
        SHashAlgId algorithm;
        const char* hex;
        const char* base64;
    };
    const SCase cases[] = {
        {0, {1, 11}, "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855",
         "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU="},
        {1, {1, 11}, "CA358758F6D27E6CF45272937977A748FD88391DB679CEDA7DC7BF1F005EE879",
         "yjWHWPbSfmz0UnKTeXenSP2IOR22ec7afce/HwBe6Hk="},
        {32768, {1, 11}, "611253A4531DEA3D840789B4F11A1AD9C4329FBBF85EE1634F2AE601E6DA6DB0",
         "YRJTpFMd6j2EB4m08Roa2cQyn7v4XuFjTyrmAebabbA="},
        {32769, {1, 11}, "42716C166873D334F5905CA5ABF7D73BD1EE5736BDBC4C22A9BAD28B7E5EF17A",
         "QnFsFmhz0zT1kFylq/fXO9HuVza9vEwiqbrSi35e8Xo="},
        {32769, {1, 303}, "053C7BCB6C97A2E52FCB587AF5BBDFCD", "BTx7y2yXouUvy1h69bvfzQ=="},
    };
    openWindow();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.size);
        selectComboAlgId(algorithms(), c.algorithm);
        setInput(writeFile(QStringLiteral("p%1.bin").arg(c.size), pattern(c.size)));
        start();
        QTRY_COMPARE_WITH_TIMEOUT(message(), successText, waitMs);
        EXPECT_EQ(messageFrame()->textColor(), colorDarkGreen);
        EXPECT_EQ(hexField(), QString::fromLatin1(c.hex));
        EXPECT_EQ(base64Field(), QString::fromLatin1(c.base64));
        EXPECT_TRUE(action("actionHash_Calculate")->isEnabled());
        EXPECT_FALSE(messageFrame()->isProgressBarVisible());
        EXPECT_EQ(messageFrame()->progressValue(), 1000); // the end shows 100 %
        // An empty file's too, though it makes no progress report.
        const QString name = c.algorithm.algorithmId == 11 ? QStringLiteral("SHA-256") : QStringLiteral("MD5");
        EXPECT_EQ(caption(), QStringLiteral("Calculated hash for the file (%1)").arg(name));
    }
}

// A writer thread appends to the file when the worker reports its first
// block (the worker waits for it there, while the reads are still far from
// the size at open). The digest is that of the whole final file as sha256sum
// reads it, the details show its final size, and the progress ends at 100 %.
TEST_F(MainWindowRoadTest, AFileThatGrowsWhileItIsHashedIsHashedToItsEnd)
{
    const QString path = writeFile(QStringLiteral("growing.bin"), pattern(4 * 1024 * 1024 + 3));
    openWindow();
    setInput(path);
    EXPECT_TRUE(child<QTextEdit>("textEditInputFileDetails")->toPlainText().startsWith(
        QStringLiteral("File size: 4MB 0KB 3B\n")));
    {
        testsupport::FileWriterThread writer(QFile::encodeName(path).toStdString(), std::string(1024 * 1024 + 5, 'g'));
        QObject connectedWhileTheWriterLives;
        QObject::connect(
            window->findChild<CMsgDispatcher*>(), &CMsgDispatcher::notifyHashCalculationProgress,
            &connectedWhileTheWriterLives, [&](quint64) { writer.appendAndWait(); }, Qt::DirectConnection);
        start();
        QTRY_COMPARE_WITH_TIMEOUT(message(), successText, waitMs);
    }

    EXPECT_EQ(QFileInfo(path).size(), 5 * 1024 * 1024 + 8);
    EXPECT_EQ(hexField(), toolDigest("sha256sum", path));
    EXPECT_TRUE(child<QTextEdit>("textEditInputFileDetails")->toPlainText().startsWith(
        QStringLiteral("File size: 5MB 0KB 8B\n")));
    EXPECT_EQ(messageFrame()->progressValue(), 1000);
    EXPECT_EQ(caption(), QStringLiteral("Calculated hash for the file (SHA-256)"));
}

// The file in the field is renamed over, or removed, once the worker has
// read its first block (the worker waits there for it). The digest is of the
// file that was opened, as sha256sum gives it for a copy; the details are of
// that file too (its size, not the newcomer's 6 bytes), and the message line
// says that the path no longer names it instead of the success text.
TEST_F(MainWindowRoadTest, AFileReplacedWhileItIsHashedIsToldAndKeepsItsDigestAndDetails)
{
    const QByteArray content = pattern(4 * 1024 * 1024 + 3);
    const QString copy = writeFile(QStringLiteral("copy.bin"), content);
    const QString elsewhere =
        QStringLiteral("The file was replaced or removed while hashing; the hash is of the file as opened.");
    openWindow();
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "removed" : "renamed over");
        const QByteArray path = QFile::encodeName(writeFile(QStringLiteral("big.bin"), content));
        const QByteArray other = QFile::encodeName(writeFile(QStringLiteral("other.bin"), "other\n"));
        setInput(QFile::decodeName(path));
        {
            std::atomic<bool> changed{false};
            QObject connectedForThisRun;
            QObject::connect(
                window->findChild<CMsgDispatcher*>(), &CMsgDispatcher::notifyHashCalculationProgress,
                &connectedForThisRun,
                [&](quint64) {
                    if (!changed.exchange(true)) {
                        EXPECT_EQ(removed ? ::unlink(path.constData()) : ::rename(other.constData(), path.constData()),
                                  0);
                    }
                },
                Qt::DirectConnection);
            start();
            QTRY_VERIFY_WITH_TIMEOUT(action("actionHash_Calculate")->isEnabled() && !hexField().isEmpty(), waitMs);
        }
        EXPECT_EQ(message(), elsewhere);
        EXPECT_EQ(messageFrame()->textColor(), colorRed);
        EXPECT_EQ(hexField(), toolDigest("sha256sum", copy));
        EXPECT_TRUE(child<QTextEdit>("textEditInputFileDetails")->toPlainText().startsWith(
            QStringLiteral("File size: 4MB 0KB 3B\n")));
        EXPECT_EQ(caption(), QStringLiteral("Calculated hash for the file (SHA-256)"));
    }
}

TEST_F(MainWindowRoadTest, KeccakRowsSayKeccakAndKeepTheirDigests)
{
    // Expected values: the known answers of the Keccak submission (first pad
    // byte 0x01), which FIPS 202 SHA3 tools do not give.
    struct SCase {
        SHashAlgId algorithm;
        QByteArray content;
        const char* name;
        const char* hex;
    };
    const SCase cases[] = {
        {{1, 20}, "abc", "SHA3-224 (Keccak)", "C30411768506EBE1C2871B1EE2E87D38DF342317300A9B97A95EC6A8"},
        {{1, 21}, "abc", "SHA3-256 (Keccak)", "4E03657AEA45A94FC7D47BA826C8D667C0D1E6E33A64A036EC44F58FA12D6C45"},
        {{1, 21}, "", "SHA3-256 (Keccak)", "C5D2460186F7233C927E7DB2DCC703C0E500B653CA82273B7BFAD8045D85A470"},
        {{1, 22}, "abc", "SHA3-384 (Keccak)",
         "F7DF1165F033337BE098E7D288AD6A2F74409D7A60B49C36642218DE161B1F99F8C681E4AFAF31A34DB29FB763E3C28E"},
        {{1, 23}, "abc", "SHA3-512 (Keccak)",
         "18587DC2EA106B9A1563E32B3312421CA164C7F1F07BC922A9C83D77CEA3A1E5D0C69910739025372DC14AC9642629379540C17E2A65B19"
         "D77AA511A9D00BB96"},
    };
    openWindow();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        selectComboAlgId(algorithms(), c.algorithm);
        EXPECT_EQ(algorithms()->currentText(), QString::fromLatin1(c.name));
        setInput(writeFile(QStringLiteral("%1-%2.bin").arg(c.algorithm.algorithmId).arg(c.content.size()), c.content));
        start();
        QTRY_COMPARE_WITH_TIMEOUT(message(), successText, waitMs);
        EXPECT_EQ(hexField(), QString::fromLatin1(c.hex));
        EXPECT_EQ(caption(), QStringLiteral("Calculated hash for the file (%1)").arg(QLatin1String(c.name)));
    }
}

TEST_F(MainWindowRoadTest, WhatCopyToClipboardDecidesWhatIsCopied)
{
    const QString hex = QStringLiteral("CA358758F6D27E6CF45272937977A748FD88391DB679CEDA7DC7BF1F005EE879");
    const QString base64 = QStringLiteral("yjWHWPbSfmz0UnKTeXenSP2IOR22ec7afce/HwBe6Hk=");
    const QString untouched = QStringLiteral("untouched");
    const std::pair<int, QString> cases[] = {{0, untouched}, {1, untouched}, {2, hex},
                                             {3, untouched}, {4, base64},    {5, untouched}};
    openWindow();
    setInput(writeFile(QStringLiteral("one.bin"), pattern(1)));
    for (const auto& [setting, expected] : cases) {
        SCOPED_TRACE(setting);
        store({{quarvel::settings::keyWhatCopyToClipboard, setting}});
        QApplication::clipboard()->setText(untouched);
        start();
        QTRY_COMPARE_WITH_TIMEOUT(message(), successText, waitMs);
        EXPECT_EQ(QApplication::clipboard()->text(), expected);
    }
}

TEST_F(MainWindowRoadTest, StartRefusalsAndTheirTexts)
{
    openWindow();
    const QString file = writeFile(QStringLiteral("f.bin"), pattern(10));
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    struct SCase {
        const char* name;
        QVariant rowData; // replaces the current row's identifier when valid
        QString input;
        const char* expected;
    };
    const SCase cases[] = {
        {"unknown library type", algIdToVariant({2, 11}), file, "Cryptographic engine is not defined."},
        {"unknown algorithm", algIdToVariant({1, 2}), file, "Hash algorithm is not defined."},
        {"library without engine", algIdToVariant({10, 11}), file, "Failed to prepare hash engine."},
        {"missing file", QVariant(), dir.filePath(QStringLiteral("missing.bin")), "File to calculate hash is not found."},
        {"folder", QVariant(), dir.path(), "File to calculate hash is not a regular file."},
        {"fifo", QVariant(), fifo, "File to calculate hash is not a regular file."},
        {"device", QVariant(), QStringLiteral("/dev/zero"), "File to calculate hash is not a regular file."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        QComboBox* combo = algorithms();
        selectComboAlgId(combo, {1, 11});
        const QVariant original = combo->itemData(combo->currentIndex(), Qt::UserRole);
        if (c.rowData.isValid())
            combo->setItemData(combo->currentIndex(), c.rowData, Qt::UserRole);
        child<QPlainTextEdit>("plainTextEditHashHex")->setPlainText(QStringLiteral("old"));
        setInput(c.input);
        start();
        EXPECT_EQ(message(), QString::fromLatin1(c.expected));
        EXPECT_EQ(messageFrame()->textColor(), colorRed);
        EXPECT_TRUE(messageFrame()->isVisible());
        EXPECT_FALSE(messageFrame()->isProgressBarVisible());
        EXPECT_TRUE(hexField().isEmpty()); // cleared before the checks that follow "already running"
        EXPECT_TRUE(action("actionHash_Calculate")->isEnabled());
        combo->setItemData(combo->currentIndex(), original, Qt::UserRole);
    }
}

TEST_F(MainWindowRoadTest, EmptyFieldAsksForAFileAndACanceledDialogRefuses)
{
    openWindow();
    setInput(QStringLiteral("   "));
    QString caption;
    answerNextModal([&](QDialog* dialog) {
        caption = dialog->windowTitle();
        if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
            EXPECT_TRUE(files->nameFilters().contains(QStringLiteral("All files (*)")));
        }
        dialog->reject();
    });
    start();
    EXPECT_EQ(caption, QStringLiteral("Select file to calculate hash"));
    EXPECT_EQ(message(), QStringLiteral("File to calculate hash is not defined."));
    EXPECT_EQ(child<QLineEdit>("lineEditInput")->text(), QStringLiteral("   "));
}

TEST_F(MainWindowRoadTest, EmptyFieldTakesTheChosenFile)
{
    openWindow();
    const QString file = writeFile(QStringLiteral("chosen.bin"), pattern(1));
    answerNextModal([&](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        files->selectFile(file);
        dialog->accept();
    });
    start();
    QTRY_COMPARE_WITH_TIMEOUT(message(), successText, waitMs);
    EXPECT_EQ(child<QLineEdit>("lineEditInput")->text(), file);
}

TEST_F(MainWindowRoadTest, RunningRefusalKeepsTheProgressAndStopCancels)
{
    openWindow();
    selectComboAlgId(algorithms(), {300, 110}); // Skein1024-1024: slow enough to catch running
    setInput(sparseFile(QStringLiteral("big.bin"), qint64(64) << 30));
    child<QPlainTextEdit>("plainTextEditHashHex")->setPlainText(QStringLiteral("previous"));
    start();
    QTRY_VERIFY_WITH_TIMEOUT(message().contains(QStringLiteral("Remaining time: ")), waitMs);
    EXPECT_TRUE(message().startsWith(QStringLiteral("Skein1024-1024. ")));
    // Name, percent with three decimals, one of the three remaining-time forms, each part ended by ". ".
    const QRegularExpression progressText(QStringLiteral(
        "^Skein1024-1024\\. \\d{1,3}\\.\\d{3}% processed\\. Remaining time: "
        "(\\d+ hours \\d+ minutes \\d+ seconds|\\d+ minutes \\d+ seconds|\\d+ seconds)\\. $"));
    EXPECT_TRUE(progressText.match(message()).hasMatch()) << message().toStdString();
    EXPECT_FALSE(action("actionHash_Calculate")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>("lineEditInput")->isEnabled());
    EXPECT_TRUE(hexField().isEmpty());

    child<QPlainTextEdit>("plainTextEditHashHex")->setPlainText(QStringLiteral("kept"));
    start();
    EXPECT_EQ(message(), QStringLiteral("Hash calculation already running."));
    EXPECT_EQ(messageFrame()->textColor(), colorRed);
    EXPECT_TRUE(messageFrame()->isProgressBarVisible());
    EXPECT_EQ(hexField(), QStringLiteral("kept"));
    // The next report writes over the refusal.
    QTRY_VERIFY_WITH_TIMEOUT(message().contains(QStringLiteral("processed")), waitMs);

    action("actionHash_Stop")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(message(), canceledText, waitMs);
    EXPECT_TRUE(messageFrame()->isVisible());
    EXPECT_EQ(messageFrame()->textColor(), colorRed);
    EXPECT_TRUE(action("actionHash_Calculate")->isEnabled());
    EXPECT_EQ(hexField(), QStringLiteral("kept"));
    // The stopped run has ended: the caption names no algorithm for it.
    EXPECT_EQ(caption(), QStringLiteral("Calculated hash for the file"));
}

TEST_F(MainWindowRoadTest, ClosingDuringARunOrBeforeItsFirstBlockReturnsQuickly)
{
    const QString big = sparseFile(QStringLiteral("huge.bin"), qint64(8) << 30);
    for (bool afterProgress : {true, false}) {
        SCOPED_TRACE(afterProgress ? "after the first progress" : "before the calculator has begun");
        openWindow();
        // Before the first block the worker waits a second, while the close
        // waits for it: a cancel given once would be cleared by the start of
        // the calculation.
        WorkerHold hold(*window, afterProgress ? 1 : 0, 1000);
        selectComboAlgId(algorithms(), {300, 110});
        setInput(big);
        start();
        if (afterProgress)
            QTRY_VERIFY_WITH_TIMEOUT(message().contains(QStringLiteral("Remaining time: ")), waitMs);
        window->close();
        QElapsedTimer clock;
        clock.start();
        window.reset();
        // Hashing 8 GiB with this algorithm takes about a minute here.
        EXPECT_LT(clock.elapsed(), 10000);
        QCoreApplication::processEvents(); // queued news of the worker find no window
    }
}

TEST_F(MainWindowRoadTest, StopBeforeTheCalculatorHasBegunIsNotLost)
{
    openWindow();
    WorkerHold hold(*window);
    selectComboAlgId(algorithms(), {300, 110});
    setInput(sparseFile(QStringLiteral("big.bin"), qint64(64) << 30));
    start();
    action("actionHash_Stop")->trigger();
    hold.release();
    QTRY_COMPARE_WITH_TIMEOUT(message(), canceledText, waitMs);
    EXPECT_TRUE(action("actionHash_Calculate")->isEnabled());
}

// A Calculate given while a stopped run is still ending (its worker held at
// its start here) starts once that run has ended, instead of a refusal that
// the run's end would write over at once; a later Stop takes it back.
TEST_F(MainWindowRoadTest, ACalculateWhileAStoppedRunEndsStartsOnceItHasEnded)
{
    // Expected: the SHA-256 digest of "abc" published in FIPS 180-2.
    const QString abcDigest = QStringLiteral("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    const struct {
        const char* keys;
        std::vector<int> presses;
        QString message;
        QString digest;
    } rows[] = {
        {"F5 F8 F5", {Qt::Key_F5, Qt::Key_F8, Qt::Key_F5}, successText, abcDigest},
        {"F5 F8 F5 F8 F5", {Qt::Key_F5, Qt::Key_F8, Qt::Key_F5, Qt::Key_F8, Qt::Key_F5}, successText, abcDigest},
        {"F5 F8 F5 F8", {Qt::Key_F5, Qt::Key_F8, Qt::Key_F5, Qt::Key_F8}, canceledText, QString()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.keys);
        openWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        selectComboAlgId(algorithms(), {1, 11});
        setInput(writeFile(QStringLiteral("abc.bin"), QByteArray("abc")));
        std::atomic<int> runs{0};
        QObject::connect(window->findChild<CMsgDispatcher*>(), &CMsgDispatcher::notifyHashCalculationStarted,
                         window.get(), [&runs](quint64) { ++runs; }, Qt::DirectConnection);
        {
            WorkerHold hold(*window);
            for (const int key : row.presses)
                QTest::keyClick(window.get(), static_cast<Qt::Key>(key));
            EXPECT_NE(message(), runningText);
            hold.release(); // the stopped run
            hold.release(); // the one started after it, if any
            QTRY_COMPARE_WITH_TIMEOUT(message(), row.message, waitMs);
        }
        EXPECT_EQ(hexField(), row.digest);
        EXPECT_EQ(runs.load(), row.digest.isEmpty() ? 1 : 2);
        EXPECT_TRUE(action("actionHash_Calculate")->isEnabled());
        window.reset();
    }
}

// The window has shown a run's end, but the run's worker has not returned yet
// (held here between its news of the end and its return): a Calculate given
// then is no second run beside a running one, so it starts, once the worker
// has returned. A Stop given after it takes it back.
TEST_F(MainWindowRoadTest, ACalculateAfterTheShownEndStartsWhileTheWorkerStillReturns)
{
    // Expected: the SHA-256 digest of "abc" published in FIPS 180-2.
    const QString abcDigest = QStringLiteral("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    const QString abc = writeFile(QStringLiteral("abc.bin"), QByteArray("abc"));
    for (const bool stopAfter : {false, true}) {
        SCOPED_TRACE(stopAfter ? "F5, then F8" : "F5");
        openWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        selectComboAlgId(algorithms(), {1, 11});
        setInput(writeFile(QStringLiteral("first.bin"), pattern(100)));
        std::atomic<int> runs{0};
        std::atomic<int> ended{0};
        auto* dispatcher = window->findChild<CMsgDispatcher*>();
        QObject::connect(dispatcher, &CMsgDispatcher::notifyHashCalculationStarted, window.get(),
                         [&runs](quint64) { ++runs; }, Qt::DirectConnection);
        QObject::connect(dispatcher, &CMsgDispatcher::notifyWorkerEnded, window.get(), [&ended] { ++ended; });
        WorkerHold hold(*window, 0, waitMs, &CMsgDispatcher::notifyHashCalculationFinished);
        QTest::keyClick(window.get(), Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(message(), successText, waitMs);
        ASSERT_TRUE(action("actionHash_Calculate")->isEnabled());

        // The end shown, the window is idle: the next file's name clears the line.
        setInput(abc);
        EXPECT_EQ(message(), QString());
        QTest::keyClick(window.get(), Qt::Key_F5);
        EXPECT_NE(message(), runningText);
        if (stopAfter)
            QTest::keyClick(window.get(), Qt::Key_F8);
        hold.release(); // the first run's worker
        hold.release(); // the second run's, if there is one
        // The worker's return is told after the window has acted on it.
        QTRY_COMPARE_WITH_TIMEOUT(ended.load(), stopAfter ? 1 : 2, waitMs);
        EXPECT_EQ(hexField(), stopAfter ? QString() : abcDigest);
        EXPECT_EQ(message(), stopAfter ? QString() : successText);
        EXPECT_TRUE(action("actionHash_Calculate")->isEnabled());
        // Every run launched has told its start before the close has waited for its worker.
        window.reset();
        EXPECT_EQ(runs.load(), stopAfter ? 1 : 2);
    }
}

// The first run's worker has ended, but news of it still waits in the queue
// (its start too, or only its progress and end) when the next Start comes.
// That start either launches a second run, held before its calculator begins
// (where an all-zero digest is all it could give), or is refused; neither may
// show the first run's news, and a refused one leaves the window idle.
TEST_F(MainWindowRoadTest, LateNewsOfAnEndedRunDoesNotActOnTheNextStart)
{
    store({{quarvel::settings::keyWhatCopyToClipboard, 2}});
    const struct {
        const char* name;
        bool firstShownRunning;
        bool launches;
    } cases[] = {
        {"all news queued, the next start launches", false, true},
        {"all news queued, the next start is refused", false, false},
        {"start shown, the next start is refused", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openWindow();
        QApplication::clipboard()->setText(QStringLiteral("untouched"));
        WorkerHold hold(*window, c.firstShownRunning ? 0 : 1);
        setInput(writeFile(QStringLiteral("first.bin"), pattern(100)));
        start();
        if (c.firstShownRunning) {
            QTRY_COMPARE_WITH_TIMEOUT(message(), QStringLiteral("SHA-256. 0.000% processed."), waitMs);
            ASSERT_FALSE(action("actionHash_Calculate")->isEnabled());
            hold.release();
        }
        selectComboAlgId(algorithms(), {300, 110});
        setInput(c.launches ? sparseFile(QStringLiteral("big.bin"), qint64(64) << 30)
                            : dir.filePath(QStringLiteral("missing.bin")));
        // No turn of the event loop until the second start has gone through.
        QElapsedTimer clock;
        clock.start();
        do
            start();
        while (message() == runningText && clock.elapsed() < waitMs);
        ASSERT_NE(message(), runningText);

        const QString expected = c.launches ? QStringLiteral("Skein1024-1024. 0.000% processed.")
                                            : QStringLiteral("File to calculate hash is not found.");
        QCoreApplication::processEvents(); // the first run's news, all queued by now
        QTRY_COMPARE_WITH_TIMEOUT(message(), expected, waitMs);
        EXPECT_EQ(messageFrame()->isProgressBarVisible(), c.launches);
        EXPECT_TRUE(hexField().isEmpty());
        EXPECT_TRUE(base64Field().isEmpty());
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("untouched"));
        EXPECT_EQ(action("actionHash_Calculate")->isEnabled(), !c.launches);
        EXPECT_EQ(child<QLineEdit>("lineEditInput")->isEnabled(), !c.launches);
        if (!c.launches)
            continue;

        hold.release();
        QTRY_VERIFY_WITH_TIMEOUT(message().contains(QStringLiteral("Remaining time: ")), waitMs);
        EXPECT_FALSE(child<QLineEdit>("lineEditInput")->isEnabled());
        action("actionHash_Stop")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(message(), canceledText, waitMs);
        EXPECT_TRUE(hexField().isEmpty());
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("untouched"));
    }
}

// A short run leaves its samples and its file size behind; the next run on a
// big file must show its own time left, which is minutes here.
TEST_F(MainWindowRoadTest, SecondRunShowsItsOwnTimeLeft)
{
    openWindow();
    setInput(writeFile(QStringLiteral("short.bin"), pattern(100)));
    start();
    QTRY_COMPARE_WITH_TIMEOUT(message(), successText, waitMs);

    selectComboAlgId(algorithms(), {300, 110});
    setInput(sparseFile(QStringLiteral("big.bin"), qint64(64) << 30));
    start();
    const QRegularExpression atLeastAMinute(QStringLiteral("Remaining time: \\d+ (hours|minutes) "));
    QTRY_VERIFY_WITH_TIMEOUT(atLeastAMinute.match(message()).hasMatch(), waitMs);
    action("actionHash_Stop")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(message(), canceledText, waitMs);
}

TEST_F(MainWindowRoadTest, RemainingTimeTextTakesTheLargestNonZeroUnit)
{
    const struct {
        std::uint32_t h, m, s;
        const char* text;
    } cases[] = {
        {2, 3, 4, "Remaining time: 2 hours 3 minutes 4 seconds"},
        {1, 0, 0, "Remaining time: 1 hours 0 minutes 0 seconds"},
        {0, 5, 7, "Remaining time: 5 minutes 7 seconds"},
        {0, 1, 0, "Remaining time: 1 minutes 0 seconds"},
        {0, 0, 9, "Remaining time: 9 seconds"},
        {0, 0, 0, "Remaining time: 0 seconds"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMainWindow::remainingTimeText(c.h, c.m, c.s), QString::fromLatin1(c.text));
}

TEST_F(MainWindowRoadTest, StopWhenIdleCancelsNothingAndTheCaptionStillFollowsTheField)
{
    openWindow();
    const QString first = writeFile(QStringLiteral("a.bin"), pattern(100));
    setInput(first);
    start();
    QTRY_COMPARE_WITH_TIMEOUT(message(), successText, waitMs);
    EXPECT_EQ(caption(), QStringLiteral("Calculated hash for the file (SHA-256)"));
    action("actionHash_Stop")->trigger();
    EXPECT_EQ(message(), successText);
    EXPECT_EQ(caption(), QStringLiteral("Calculated hash for the file (SHA-256)"));

    setInput(writeFile(QStringLiteral("b.bin"), pattern(200)));
    EXPECT_TRUE(hexField().isEmpty());
    EXPECT_EQ(caption(), QStringLiteral("Calculated hash for the file"));
}

// File names differ by letter case here: another case is another file, and the
// results of the first are cleared.
TEST_F(MainWindowRoadTest, ChangingOnlyTheLetterCaseOfThePathClearsTheResults)
{
    openWindow();
    const QString lower = writeFile(QStringLiteral("case.bin"), pattern(100));
    const QString upper = writeFile(QStringLiteral("CASE.bin"), pattern(200));
    setInput(lower);
    start();
    QTRY_COMPARE_WITH_TIMEOUT(message(), successText, waitMs);
    ASSERT_FALSE(hexField().isEmpty());
    setInput(upper);
    EXPECT_TRUE(hexField().isEmpty());
    EXPECT_TRUE(base64Field().isEmpty());
    EXPECT_TRUE(messageFrame()->isHidden());
}

TEST_F(MainWindowRoadTest, CopyButtonsCopyTheTrimmedFieldAndIgnoreAnEmptyOne)
{
    openWindow();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(child<QPushButton>("buttonCopyHashHex"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    child<QPlainTextEdit>("plainTextEditHashBase64")->setPlainText(QStringLiteral("  abc=\n"));
    QTest::mouseClick(child<QPushButton>("buttonCopyHashBase64"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("abc="));
    child<QPlainTextEdit>("plainTextEditHashHex")->setPlainText(QStringLiteral("AB12"));
    action("actionHash_copyHexHash")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("AB12"));
}

} // namespace
