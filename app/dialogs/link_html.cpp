/*
 * Puts fixed markup around two escaped values, so callers must pass the text and address
 * unescaped.
 */
#include "app/dialogs/link_html.h"

QString makeLinkHtml(const QString& text, const QString& url)
{
    return QStringLiteral("<html><head/><body><p><a href=\"") + url.toHtmlEscaped()
        + QStringLiteral("\"><span style=\"text-decoration: underline; color:#0000ff;\">") + text.toHtmlEscaped()
        + QStringLiteral("</span></a></p></body></html>");
}
