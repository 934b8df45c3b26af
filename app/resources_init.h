#pragma once
// The compiled-in images (":/brevinor/..."). They live in a static library,
// whose resource object the linker would drop unless something refers to it:
// the program and the tests call this before they use a resource path.

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace quarvel {

// Safe to call more than once and from any thread.
void initResources();

// The icon of a compiled-in icon file (":/brevinor/NAME.ico"), made from the
// PNG copies of its images (":/brevinor/icons/NAME/SIZE.png"). Qt decodes PNG
// itself, so showing it maps no image-format plugin; an icon file read
// directly would map the ICO plugin, and through the PNG image inside the
// larger ones every other plugin too (GIF, JPEG, SVG with Qt5Svg).
QIcon compiledIcon(const QString& icoPath);

// The icon file's first and largest image, the one QPixmap(icoPath) reads.
QPixmap compiledPicture(const QString& icoPath);

} // namespace quarvel
