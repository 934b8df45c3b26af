// The drop targets, the progress frame, the algorithm frame and the file details.
#include "app/frames/colors.h"
#include "app/frames/drop_targets.h"
#include "app/frames/file_details.h"
#include "app/algorithms/hash_alg_catalogue.h"
#include "app/frames/progress_bar_frame.h"
#include "app/frames/select_alg_frame.h"

#include "drag_drop.h"
#include "message_whole.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::unique_ptr<QMimeData> urlData(const QList<QUrl>& urls)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

std::unique_ptr<QMimeData> textData(const QString& text)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
}

TEST(DropTargets, UrlDragsArePassedOnWholeWithTheSourceIdAndTextIsRefused)
{
    const QList<QUrl> files = {QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt")),
                               QUrl::fromLocalFile(QStringLiteral("/tmp/c.txt"))};
    CDragDropFrame frame;
    CLineEditForFile edit;
    for (QWidget* target : {static_cast<QWidget*>(&frame), static_cast<QWidget*>(&edit)}) {
        SCOPED_TRACE(target->metaObject()->className());
        EXPECT_TRUE(target->acceptDrops());
        // No listener yet: accepted, nothing forwarded, nothing crashes.
        EXPECT_TRUE(dragAndDrop(target, *urlData(files)));

        RecordingDropListener listener;
        if (target == &frame) {
            frame.setSourceId(1);
            frame.setDropListener(&listener);
        } else {
            edit.setSourceId(100);
            edit.setDropListener(&listener);
        }
        EXPECT_TRUE(dragAndDrop(target, *urlData(files)));
        EXPECT_EQ(listener.calls, 1);
        EXPECT_EQ(listener.lastSource, target == &frame ? 1u : 100u);
        EXPECT_EQ(listener.lastUrls, files);

        EXPECT_FALSE(dragAndDrop(target, *textData(QStringLiteral("/tmp/a.txt"))));
        EXPECT_FALSE(dragAndDrop(target, *urlData({})));
        EXPECT_EQ(listener.calls, 1);
    }
    EXPECT_TRUE(edit.text().isEmpty()); // the field never inserts dropped text itself
}

// The program only reads a dropped file: a source told of a move would
// remove what it moved. Whatever the source proposes, the answer is a copy,
// while dragging and at the drop; a source that offers no copy is refused,
// as is what carries no URL.
TEST(DropTargets, ADropIsAnsweredAsACopy)
{
    const QList<QUrl> files = {QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))};
    const struct {
        const char* what;
        Qt::DropActions offered;
        Qt::KeyboardModifiers modifiers;
        bool withText; // as many file managers add, which the field's own handlers take
        bool taken;
    } rows[] = {
        {"a copy offered", Qt::CopyAction, Qt::NoModifier, false, true},
        {"a move asked for with Shift", Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, false, true},
        {"a link asked for with Alt", Qt::CopyAction | Qt::LinkAction, Qt::AltModifier, false, true},
        {"URLs and text, a move asked for", Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, true, true},
        {"only a move offered", Qt::MoveAction, Qt::NoModifier, false, false},
        {"URLs and text, only a move offered", Qt::MoveAction, Qt::NoModifier, true, false},
        {"a move or a link offered", Qt::MoveAction | Qt::LinkAction, Qt::NoModifier, false, false},
    };
    CDragDropFrame frame;
    CLineEditForFile edit;
    RecordingDropListener listener;
    frame.setDropListener(&listener);
    edit.setDropListener(&listener);
    int drops = 0;
    for (const auto& row : rows) {
        const std::unique_ptr<QMimeData> data = urlData(files);
        if (row.withText)
            data->setText(QStringLiteral("/tmp/a.txt"));
        for (QWidget* target : {static_cast<QWidget*>(&frame), static_cast<QWidget*>(&edit)}) {
            SCOPED_TRACE(std::string(row.what) + " on " + target->metaObject()->className());
            const DragAnswers answers = dragAndDropAnswers(target, *data, row.offered, row.modifiers);
            EXPECT_EQ(answers.drag.accepted, row.taken);
            EXPECT_EQ(answers.drop.accepted, row.taken);
            if (row.taken) {
                EXPECT_EQ(answers.drag.action, Qt::CopyAction);
                EXPECT_EQ(answers.drop.action, Qt::CopyAction);
                ++drops;
            }
            EXPECT_EQ(listener.calls, drops);
        }
    }
    for (QWidget* target : {static_cast<QWidget*>(&frame), static_cast<QWidget*>(&edit)}) {
        SCOPED_TRACE(target->metaObject()->className());
        const DragAnswers text = dragAndDropAnswers(target, *textData(QStringLiteral("/tmp/a.txt")),
                                                    Qt::CopyAction | Qt::MoveAction);
        EXPECT_FALSE(text.drag.accepted);
        EXPECT_FALSE(text.drop.accepted);
    }
    EXPECT_EQ(listener.calls, drops);
    EXPECT_TRUE(edit.text().isEmpty());
}

TEST(ProgressBarFrame, SetProgressTable)
{
    struct SCase {
        float percent;
        int expectedValue;
    };
    const SCase cases[] = {
        {0.0f, 0},     {37.5f, 375}, {99.99f, 999}, {100.0f, 1000},
        {-1.0f, 123},  {100.5f, 123}, {std::numeric_limits<float>::quiet_NaN(), 123},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        CProgressBarFrame frame;
        EXPECT_FALSE(frame.isProgressBarVisible());
        frame.setProgress(12.3f, QStringLiteral("before"));
        frame.showErrorText(QStringLiteral("red"));
        frame.setProgress(c.percent, QStringLiteral("SHA-256. 1% processed. "));
        EXPECT_EQ(frame.progressValue(), c.expectedValue);
        EXPECT_TRUE(frame.isProgressBarVisible());
        EXPECT_EQ(frame.text(), QStringLiteral("SHA-256. 1% processed. "));
        EXPECT_EQ(frame.textColor(), colorBlack);
    }
}

TEST(ProgressBarFrame, MessagesSetTextAndColourButLeaveTheBarAlone)
{
    CProgressBarFrame frame;
    EXPECT_EQ(frame.textColor(), colorBlack);
    frame.showErrorText(QStringLiteral("bad"));
    EXPECT_EQ(frame.textColor(), QColor(255, 0, 0));
    EXPECT_EQ(frame.text(), QStringLiteral("bad"));
    EXPECT_FALSE(frame.isProgressBarVisible());
    frame.setProgressBarVisible(true);
    frame.showSuccessText(QStringLiteral("good"));
    EXPECT_EQ(frame.textColor(), QColor(0, 95, 0));
    EXPECT_TRUE(frame.isProgressBarVisible());
    frame.showText(QStringLiteral("plain"));
    EXPECT_EQ(frame.textColor(), QColor(0, 0, 0));
}

// A message is shown whole at the width the frame is given: it wraps at
// blanks, a name too long for a line wraps anywhere, a line break starts a
// line; the frame takes the height of its lines, and one line again after.
TEST(ProgressBarFrame, AMessageIsShownWholeAndTheFrameFollowsItsLines)
{
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    auto* frame = new CProgressBarFrame(&holder);
    layout->addWidget(frame);
    layout->addStretch();
    // Narrow, yet wide enough that no row needs a quarter of the screen (the
    // test platform's is 600 high), past which the field scrolls.
    holder.resize(400, 600);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    auto* field = frame->findChild<CMessageText*>(QStringLiteral("lineEditProgressBar"));
    ASSERT_NE(field, nullptr);
    frame->showText(QStringLiteral("short"));
    QTRY_VERIFY(isWhole(field));
    const int oneLine = field->height();

    const struct {
        const char* what;
        QString text;
    } rows[] = {
        {"sentences", QStringLiteral("The settings could not be saved. Access is denied. (error: 1/5) The settings "
                                     "file is kept where it was.")},
        {"a name without blanks", QStringLiteral("Settings file: /") + QString(200, QLatin1Char('x'))},
        {"a line break", QStringLiteral("first\nsecond")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        frame->showErrorText(row.text);
        EXPECT_EQ(field->text(), row.text);
        QTRY_VERIFY(isWhole(field));
        EXPECT_GT(field->height(), oneLine);
    }
    frame->showText(QStringLiteral("short"));
    QTRY_COMPARE(field->height(), oneLine);
}

// A message taller than a quarter of the screen (a command line of a hundred
// unknown switches) would make its window taller than the screen, its end out
// of sight: the field stops there, and the rest is scrolled to.
TEST(ProgressBarFrame, AMessageTallerThanAQuarterOfTheScreenScrolls)
{
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    auto* frame = new CProgressBarFrame(&holder);
    layout->addWidget(frame);
    holder.resize(300, 100);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    auto* field = frame->findChild<CMessageText*>(QStringLiteral("lineEditProgressBar"));
    ASSERT_NE(field, nullptr);
    QString text;
    for (int i = 1; i <= 100; ++i)
        text += QStringLiteral("Command line switch \"-switch%1\" is unknown. ").arg(i);
    text += QStringLiteral("The end.");
    frame->showErrorText(text);
    const int quarter = holder.screen()->availableGeometry().height() / 4;
    QTRY_VERIFY(field->height() > quarter / 2);
    EXPECT_LE(field->height(), quarter);
    EXPECT_LE(holder.height(), holder.screen()->availableGeometry().height());
    EXPECT_EQ(field->text(), text);
    ASSERT_GT(field->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(field->verticalScrollBar()->isVisible());
    // Its end can be scrolled to.
    field->verticalScrollBar()->setValue(field->verticalScrollBar()->maximum());
    QTextCursor end(field->document());
    end.movePosition(QTextCursor::End);
    const QRect last = field->cursorRect(end);
    EXPECT_TRUE(field->viewport()->rect().contains(last));
}

// A switch in quotes is one word to the wrap: at no width does a line end
// inside "-algo" (the line breaking rules allow a break after its hyphen),
// and what the field gives back, as its text or as a copy, is the message as
// it was given.
TEST(MessageText, AQuotedSwitchIsNeverSplitAndIsCopiedAsGiven)
{
    const QString texts[] = {
        QStringLiteral("Der Befehlszeilenschalter \"-algo\" ist unbekannt. Der Befehlszeilenschalter \"-ifile\" hat "
                       "keinen Wert."),
        QStringLiteral("Command line switch \"-no-such-thing\" is unknown. Command line switch \"-a/b\" is unknown."),
        QStringLiteral("Неизвестный ключ командной строки \"-algo\". У ключа командной строки \"-a\" нет значения."),
        // A translation may quote as its language does.
        QStringLiteral("Der Befehlszeilenschalter „-algo“ ist unbekannt. Der Befehlszeilenschalter „-ifile“ hat "
                       "keinen Wert."),
        QStringLiteral("Неизвестный ключ командной строки «-algo». У ключа командной строки «-a» нет значения."),
        // A file's name taken for a switch may hold blanks.
        QStringLiteral("Command line switch \"-draft notes of May.txt\" is unknown. Command line switch \"-x\tb\" is "
                       "unknown."),
    };
    const QRegularExpression quotedSwitch(QStringLiteral("[\"„«]-[^\"“»]*[\"“»]"));
    QWidget holder;
    holder.resize(1000, 400);
    auto* field = new CMessageText(&holder);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        field->setText(text);
        // From a width where the longest switch just fits on a line of its
        // own to one where the whole text does.
        const QFontMetrics metrics = field->fontMetrics();
        int longest = 0;
        for (auto match = quotedSwitch.globalMatch(text); match.hasNext();)
            longest = qMax(longest, metrics.horizontalAdvance(match.next().captured()));
        for (int width = longest + 8; width <= metrics.horizontalAdvance(text) + 8; ++width) {
            field->setGeometry(0, 0, width, 400);
            field->document()->size(); // laid out to its end
            for (QTextCursor found = field->document()->find(quotedSwitch); !found.isNull();
                 found = field->document()->find(quotedSwitch, found)) {
                const QTextLayout* lines = found.block().layout();
                const int from = found.selectionStart() - found.block().position();
                const int to = found.selectionEnd() - 1 - found.block().position();
                EXPECT_EQ(lines->lineForTextPosition(from).lineNumber(), lines->lineForTextPosition(to).lineNumber())
                    << "at " << width << " pixels: " << found.selectedText().toStdString();
            }
        }
        EXPECT_EQ(field->text(), text);
        field->selectAll();
        field->copy();
        EXPECT_EQ(QApplication::clipboard()->text(), text);
        field->setTextCursor(field->document()->find(quotedSwitch));
        field->copy();
        EXPECT_EQ(QApplication::clipboard()->text(), quotedSwitch.match(text).captured());
    }
}

TEST(SelectAlgFrame, FillsTheComboInShortFormAndSelectsByIdentifier)
{
    thisapp::CHashAlgCatalogue catalogue;
    catalogue.fill();
    CSelectAlgFrame frame;
    EXPECT_EQ(frame.selectedAlgorithm(), (SHashAlgId{}));
    frame.setAlgorithmProvider(&catalogue);
    frame.fillAlgorithms();
    auto* combo = frame.findChild<QComboBox*>(QStringLiteral("comboBoxSelectAlg"));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 32);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("SHA1 (20-bite)"));
    EXPECT_EQ(combo->itemText(2), QStringLiteral("SHA-256"));
    EXPECT_EQ(combo->maxVisibleItems(), 17);
    frame.selectAlgorithm({300, 105});
    EXPECT_EQ(frame.selectedAlgorithm(), (SHashAlgId{300, 105}));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Skein512-512"));
    frame.selectAlgorithm({1, 999});
    EXPECT_EQ(frame.selectedAlgorithm(), (SHashAlgId{300, 105}));
    EXPECT_EQ(frame.findChild<QLabel*>(QStringLiteral("labelSelectAlg"))->text(), QStringLiteral("Algorithm:"));
}

TEST(FileDetails, FormatFileSizeTable)
{
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0B"},
        {1023, "1023B"},
        {1024, "1KB 0B"},
        {1536, "1KB 512B"},
        {1048575, "1023KB 1023B"},
        {1048576, "1MB 0KB 0B"},
        {1073741823, "1023MB 1023KB 1023B"},
        {1073741824, "1GB 0MB 0KB 0B"},
        {5LL * 1073741824 + 3 * 1048576 + 2 * 1024 + 1, "5GB 3MB 2KB 1B"},
        {2048LL * 1073741824, "2048GB 0MB 0KB 0B"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFileSize(c.first), c.second) << c.first;
}

TEST(FileDetails, PermissionsText)
{
    EXPECT_EQ(permissionsText(true, true, true, true, false, true, true, false, true), "rwxr-xr-x");
    EXPECT_EQ(permissionsText(false, false, false, false, false, false, false, false, false), "---------");
    EXPECT_EQ(permissionsText(true, true, false, false, false, false, false, false, false), "rw-------");
}

TEST(FileDetails, TextsOfAFileAFolderAndAMissingPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("data.bin"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(1536, 'x'));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0), 0);

    const QStringList fileLines = fileDetailsText(file).split(QLatin1Char('\n'));
    EXPECT_EQ(fileLines.first(), QStringLiteral("File size: 1KB 512B"));
    EXPECT_EQ(fileLines.last(), QStringLiteral("File permissions: ----------"));
    EXPECT_TRUE(fileLines.filter(QStringLiteral("Last modified: ")).size() == 1);
    EXPECT_FALSE(fileDetailsText(file).endsWith(QLatin1Char('\n')));

    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString folderText = fileDetailsText(dir.path());
    EXPECT_FALSE(folderText.contains(QStringLiteral("File size:")));
    EXPECT_TRUE(folderText.endsWith(QStringLiteral("File permissions: -rwxr-xr-x")));

    EXPECT_EQ(fileDetailsText(dir.filePath(QStringLiteral("missing"))), QStringLiteral("File not found"));
}

// The details of an open file, from its handle, are the lines QFileInfo gives
// for the path that still names it: size, owner, times and permissions alike.
TEST(FileDetails, FromAnOpenFileTheyAreThoseOfItsPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("data.bin"));
    const QString folder = dir.filePath(QStringLiteral("folder"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(1048577, 'x'));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0754), 0);
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const QString& path : {file, folder}) {
        SCOPED_TRACE(path.toStdString());
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        quarvel::platform::FileStatus status;
        EXPECT_EQ(quarvel::platform::fileStatus(fd, &status), 0u);
        ::close(fd);
        EXPECT_EQ(fileDetailsText(status), fileDetailsText(path));
    }
}

} // namespace
