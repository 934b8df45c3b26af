#pragma once

#include <QString>

// The rich text of an underlined blue link, for labels that show rich text.
// Both values are HTML-escaped, so a text or address holding "<", "&" or a
// double quote shows as written instead of breaking the markup.
QString makeLinkHtml(const QString& text, const QString& url);
