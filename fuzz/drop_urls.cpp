// A drop's URL list as the drop targets get it (the "text/uri-list" data of
// the drag) down to the input path the main window takes. Whatever the list,
// the path is empty or an absolute file-system path without NUL, also once the
// window has trimmed a name that exists only trimmed. The first byte is what
// the drag source offers (copy, move, link) and the keys held: both targets
// take a drag that carries URLs and offers a copy, always as a copy (a source
// told of a move removes what it moved), refuse every other, and hand on
// exactly the URLs dropped.
#include "app/frames/drop_targets.h"
#include "app/main_window/input_rules.h"
#include "drag_drop.h"
#include "program_file_names.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The widgets make Qt load the fonts, and fontconfig keeps caches that it
// never frees; they are the system's, not the program's.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

void checkPath(const QString& path)
{
    if (path.isEmpty())
        return;
    const QByteArray bytes = QFile::encodeName(path);
    if (!bytes.startsWith('/') || bytes.contains('\0'))
        std::abort();
}

QApplication& application()
{
    static int argc = 1;
    static char name[] = "fuzz_drop_urls";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: what the platform plugin keeps stays reachable, where
    // its tear-down at exit would leave it to the leak check.
    static QApplication* const app = new QApplication(argc, argv);
    return *app;
}

void checkTargetsAnswer(const QMimeData& mime, std::uint8_t control)
{
    application();
    const Qt::DropActions offered(control & (Qt::CopyAction | Qt::MoveAction | Qt::LinkAction));
    Qt::KeyboardModifiers keys = Qt::NoModifier;
    if (control & 0x08)
        keys |= Qt::ShiftModifier;
    if (control & 0x10)
        keys |= Qt::ControlModifier;
    const bool takes = !mime.urls().isEmpty() && offered.testFlag(Qt::CopyAction);

    CDragDropFrame area;
    CLineEditForFile field;
    area.setSourceId(thisapp::dropSourceFileArea);
    field.setSourceId(thisapp::dropSourceFileField);
    for (QWidget* target : {static_cast<QWidget*>(&area), static_cast<QWidget*>(&field)}) {
        RecordingDropListener record;
        const bool isArea = target == &area;
        if (isArea)
            area.setDropListener(&record);
        else
            field.setDropListener(&record);
        const DragAnswers answers = dragAndDropAnswers(target, mime, offered, keys);
        if (answers.drop.accepted != takes || record.calls != (takes ? 1 : 0))
            std::abort();
        if (takes
            && (answers.drag.action != Qt::CopyAction || answers.drop.action != Qt::CopyAction
                || record.lastUrls != mime.urls() || record.lastSource != (isArea ? thisapp::dropSourceFileArea : thisapp::dropSourceFileField)))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), bytes);
    const QList<QUrl> urls = mime.urls();
    if (size > 0) {
        // The same list without its first byte, which says what the source offers.
        QMimeData dragged;
        dragged.setData(QStringLiteral("text/uri-list"), bytes.mid(1));
        checkTargetsAnswer(dragged, data[0]);
    }
    for (std::uint32_t source : {thisapp::dropSourceFileArea, thisapp::dropSourceFileField}) {
        const QString dropped = thisapp::droppedInputPath(source, urls);
        checkPath(dropped);
        // The window takes the name as dropped, or trimmed when that names nothing.
        checkPath(thisapp::usedInputPath(dropped));
    }
    for (const QUrl& url : urls)
        checkPath(thisapp::localFilePath(url));
    // One URL as a whole, strict and tolerant, as other drag sources build them.
    checkPath(thisapp::localFilePath(QUrl::fromEncoded(bytes, QUrl::StrictMode)));
    checkPath(thisapp::localFilePath(QUrl(QString::fromUtf8(bytes), QUrl::TolerantMode)));
    return 0;
}
