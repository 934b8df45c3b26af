#include "app/resources_init.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <mutex>
#include <vector>

// Q_INIT_RESOURCE declares the registration function in the scope it is used
// in; rcc defines it in the global namespace.
static void registerBrevinorResources()
{
    Q_INIT_RESOURCE(brevinor);
}

namespace quarvel {

namespace {

// The PNG copies of an icon file's images, largest first as the file stores them.
std::vector<QString> imageCopies(const QString& icoPath)
{
    const QFileInfo icon(icoPath);
    const QDir folder(icon.path() + QStringLiteral("/icons/") + icon.completeBaseName());
    std::vector<std::pair<int, QString>> sized;
    for (const QString& name : folder.entryList({QStringLiteral("*.png")}, QDir::Files))
        sized.emplace_back(QFileInfo(name).completeBaseName().toInt(), folder.filePath(name));
    std::sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<QString> paths;
    for (const auto& entry : sized)
        paths.push_back(entry.second);
    return paths;
}

// Read as PNG and nothing else: a reader left to guess asks every image-format
// plugin whether it takes the file before it falls back on Qt's own PNG reader.
QPixmap pngImage(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

} // namespace

void initResources()
{
    static std::once_flag registered;
    std::call_once(registered, registerBrevinorResources);
}

QIcon compiledIcon(const QString& icoPath)
{
    const std::vector<QString> copies = imageCopies(icoPath);
    if (copies.empty())
        return QIcon(icoPath);
    // addPixmap, not addFile: a file name makes QIcon look for an icon engine
    // plugin by the file's suffix first.
    QIcon icon;
    for (const QString& path : copies)
        icon.addPixmap(pngImage(path));
    return icon;
}

QPixmap compiledPicture(const QString& icoPath)
{
    const std::vector<QString> copies = imageCopies(icoPath);
    return copies.empty() ? QPixmap(icoPath) : pngImage(copies.front());
}

} // namespace quarvel
