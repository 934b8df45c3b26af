#include "url_capture.h"

#include <QDesktopServices>

namespace {
const char* const capturedSchemes[] = {"file", "http", "https", "mailto"};
}

UrlCapture::UrlCapture()
{
    for (const char* scheme : capturedSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

UrlCapture::~UrlCapture()
{
    for (const char* scheme : capturedSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void UrlCapture::open(const QUrl& url)
{
    urls.append(url);
}
