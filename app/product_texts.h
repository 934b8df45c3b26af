#pragma once
// The product's copyright line and addresses. Built into the program (not
// settings) and shared by the About dialog, the options dialog's About tab and
// the main window's Help menu, so all three always show the same values.

#include <QString>

namespace thisapp {

QString productCopyright();
QString productHomePageUrl();
QString productSupportEmail();
QString productDonateUrl();

} // namespace thisapp
