// A drop's URL list as the drop targets get it (the "text/uri-list" data of
// the drag) down to the input path the main window takes. Whatever the list,
// the path is empty or an absolute file-system path without NUL, also once the
// window has trimmed a name that exists only trimmed.
#include "app/main_window/input_rules.h"
#include "program_file_names.h"

#include <QByteArray>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void checkPath(const QString& path)
{
    if (path.isEmpty())
        return;
    const QByteArray bytes = QFile::encodeName(path);
    if (!bytes.startsWith('/') || bytes.contains('\0'))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), bytes);
    const QList<QUrl> urls = mime.urls();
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
