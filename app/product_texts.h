#pragma once
// The product's copyright line and addresses. Built into the program (not
// settings) and shared by the About dialog, the options dialog's About tab and
// the main window's Help menu, so all three always show the same values.

#include <QString>
#include <QUrl>

namespace thisapp {

QString productCopyright();
QString productHomePageUrl();
QString productSupportEmail();
QString productDonateUrl();

// A new mail to the support address with the given subject.
QUrl supportMailUrl(const QString& subject);

} // namespace thisapp
