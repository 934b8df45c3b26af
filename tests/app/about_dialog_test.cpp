// The About box: what its first show fills in, where its links lead, and how
// it ends.
#include "app/dialogs/about_dialog.h"
#include "app/dialogs/link_html.h"
#include "app/app_identity.h"
#include "app/product_texts.h"
#include "app/resources_init.h"

#include "app_name_scope.h"
#include "modal_answer.h"
#include "url_capture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

QLabel* label(QWidget& dialog, const char* name)
{
    auto* found = dialog.findChild<QLabel*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Clicks the start of the label's text, where its only link stands.
void clickLink(QLabel* link)
{
    QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, QPoint(4, link->height() / 2));
}

} // namespace

TEST(MakeLinkHtml, BuildsAnUnderlinedBlueLinkAndEscapesItsParts)
{
    EXPECT_EQ(makeLinkHtml(QStringLiteral("home"), QStringLiteral("https://a.example/x")),
              QStringLiteral("<html><head/><body><p><a href=\"https://a.example/x\"><span style=\"text-decoration: "
                             "underline; color:#0000ff;\">home</span></a></p></body></html>"));
    // A name holding markup characters must show as written and must not end the attribute.
    EXPECT_EQ(makeLinkHtml(QStringLiteral("a<b>&c"), QStringLiteral("https://a.example/?q=\"x\"&y=<z>")),
              QStringLiteral("<html><head/><body><p><a href=\"https://a.example/?q=&quot;x&quot;&amp;y=&lt;z&gt;\">"
                             "<span style=\"text-decoration: underline; color:#0000ff;\">a&lt;b&gt;&amp;c</span>"
                             "</a></p></body></html>"));
}

TEST(ProductTexts, AddressesLiveUnderTheOrganisationsDomain)
{
    const QString domain = QString::fromLatin1(quarvel::organisationDomainText);
    for (const QString& page : {thisapp::productHomePageUrl(), thisapp::productDonateUrl()}) {
        const QUrl url(page, QUrl::StrictMode);
        EXPECT_TRUE(url.isValid()) << page.toStdString();
        EXPECT_EQ(url.scheme(), QStringLiteral("https"));
        EXPECT_TRUE(url.host() == domain || url.host().endsWith(QLatin1Char('.') + domain)) << page.toStdString();
    }
    EXPECT_TRUE(thisapp::productSupportEmail().endsWith(QLatin1Char('@') + domain));
    EXPECT_TRUE(thisapp::productCopyright().contains(domain));
}

TEST(AboutDialog, FirstShowFillsTheLabelsAndLaterShowsKeepThem)
{
    AppNameScope identity;
    quarvel::initResources();
    CAboutDialog dialog(nullptr);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("CAboutDialog"));
    EXPECT_FALSE(dialog.windowIcon().isNull());
    EXPECT_FALSE(label(dialog, "labelIcon")->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(dialog.size(), QSize(443, 400));
    EXPECT_EQ(dialog.minimumSize(), QSize(400, 400));
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_EQ(dialog.locale(), QLocale(QLocale::English, QLocale::UnitedStates));

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const struct {
        const char* name;
        QString text;
    } filled[] = {
        {"labelVersion", QStringLiteral("Brevinor v1.2.3.135")},
        {"labelCopyright", thisapp::productCopyright()},
        {"labelHomePage", QStringLiteral("Brevinor home page:")},
        {"labelHomePageUrl", makeLinkHtml(thisapp::productHomePageUrl(), thisapp::productHomePageUrl())},
        {"labelEmail", QStringLiteral("Support email:")},
        {"labelEmailUrl", makeLinkHtml(thisapp::productSupportEmail(), thisapp::productSupportEmail())},
        {"labelDonate", QStringLiteral("Donate to the Brevinor:")},
        {"labelDonateUrl", makeLinkHtml(thisapp::productDonateUrl(), thisapp::productDonateUrl())},
        {"labelIcon", QString()},
    };
    for (const auto& row : filled)
        EXPECT_EQ(label(dialog, row.name)->text(), row.text) << row.name;
    EXPECT_TRUE(label(dialog, "labelHomePageUrl")->openExternalLinks());
    EXPECT_TRUE(label(dialog, "labelDonateUrl")->openExternalLinks());
    EXPECT_FALSE(label(dialog, "labelEmailUrl")->openExternalLinks());

    AppNameScope other(QStringLiteral("Other"), QStringLiteral("9.9"));
    dialog.hide();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(label(dialog, "labelVersion")->text(), QStringLiteral("Brevinor v1.2.3.135"));
    EXPECT_EQ(label(dialog, "labelHomePage")->text(), QStringLiteral("Brevinor home page:"));
}

TEST(AboutDialog, LinksOpenTheirPagesAndTheSupportAddressAMailWithTheNameAsSubject)
{
    AppNameScope identity;
    UrlCapture capture;
    CAboutDialog dialog(nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    clickLink(label(dialog, "labelHomePageUrl"));
    clickLink(label(dialog, "labelEmailUrl"));
    clickLink(label(dialog, "labelDonateUrl"));
    ASSERT_EQ(capture.urls.size(), 3);
    EXPECT_EQ(capture.urls[0], QUrl(thisapp::productHomePageUrl()));
    // The subject is the name alone, without the version.
    EXPECT_EQ(capture.urls[1].toString(),
              QStringLiteral("mailto:") + thisapp::productSupportEmail() + QStringLiteral("?subject=Brevinor"));
    EXPECT_EQ(capture.urls[2], QUrl(thisapp::productDonateUrl()));

    // Whatever target the address label reports, the mail goes to the support address.
    emit label(dialog, "labelEmailUrl")->linkActivated(QStringLiteral("mailto:someone@else.example"));
    ASSERT_EQ(capture.urls.size(), 4);
    EXPECT_EQ(capture.urls[3], capture.urls[1]);
}

TEST(AboutDialog, OkAcceptsWhileEscapeAndTheCloseButtonReject)
{
    {
        CAboutDialog dialog(nullptr);
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("buttonOk"));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        EXPECT_EQ(execAnswered(dialog, [ok] { QTest::mouseClick(ok, Qt::LeftButton); }), QDialog::Accepted);
    }
    {
        CAboutDialog dialog(nullptr);
        EXPECT_EQ(execAnswered(dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); }), QDialog::Rejected);
    }
    {
        CAboutDialog dialog(nullptr);
        EXPECT_EQ(execAnswered(dialog, [&dialog] { dialog.close(); }), QDialog::Rejected);
    }
}
