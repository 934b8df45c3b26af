#include "app/dialogs/about_blocks.h"

#include "app/dialogs/form_helpers.h"
#include "app/dialogs/link_html.h"
#include "app/product_texts.h"

#include <QCoreApplication>

namespace thisapp::form {

namespace {

// A frame with a vertical layout (spacing 4, no margins) holding two labels.
void block(QWidget* parent, QVBoxLayout* outer, const char* const names[4], QFrame*& frame, QVBoxLayout*& layout,
           QLabel*& first, QLabel*& second)
{
    frame = plainFrame(parent, names[0]);
    layout = namedLayout<QVBoxLayout>(frame, names[1], 4);
    first = placedWidget<QLabel>(frame, layout, names[2]);
    second = placedWidget<QLabel>(frame, layout, names[3]);
    outer->addWidget(frame);
}

void makeLinkLabel(QLabel* label, bool opensLinks)
{
    label->setTextFormat(Qt::RichText);
    // A label that opens its links itself does not emit linkActivated; with this off, a click
    // emits the signal and the owner decides what happens.
    label->setOpenExternalLinks(opensLinks);
    // These flags replace the label's earlier ones: links answer to mouse and keyboard, but the
    // text cannot be selected.
    if (!opensLinks)
        label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
}

// Each table lists the names of the frame, its layout, the first label and the second label, in
// the order in which block reads them by index.
const char* const versionNames[4] = {"frameVersion", "verticalLayoutVersion", "labelVersion", "labelCopyright"};
const char* const homePageNames[4] = {"frameHomePage", "verticalLayoutHomePage", "labelHomePage", "labelHomePageUrl"};
const char* const emailNames[4] = {"frameEmail", "verticalLayoutEmail", "labelEmail", "labelEmailUrl"};
const char* const donateNames[4] = {"frameDonate", "verticalLayoutDonate", "labelDonate", "labelDonateUrl"};

} // namespace

void buildAboutBlocks(AboutBlocks& b, QWidget* parent, QVBoxLayout* layout)
{
    block(parent, layout, versionNames, b.frameVersion, b.verticalLayoutVersion, b.labelVersion, b.labelCopyright);
    block(parent, layout, homePageNames, b.frameHomePage, b.verticalLayoutHomePage, b.labelHomePage,
          b.labelHomePageUrl);
    makeLinkLabel(b.labelHomePageUrl, true);
    block(parent, layout, emailNames, b.frameEmail, b.verticalLayoutEmail, b.labelEmail, b.labelEmailUrl);
    makeLinkLabel(b.labelEmailUrl, false);
    block(parent, layout, donateNames, b.frameDonate, b.verticalLayoutDonate, b.labelDonate, b.labelDonateUrl);
    makeLinkLabel(b.labelDonateUrl, true);
}

void fillAboutBlocks(AboutBlocks& blocks, const QString& homePageCaption, const QString& emailCaption,
                     const QString& donateCaption)
{
    blocks.labelVersion->setText(QCoreApplication::applicationName() + QStringLiteral(" v")
                                 + QCoreApplication::applicationVersion());
    blocks.labelCopyright->setText(productCopyright());
    blocks.labelHomePage->setText(homePageCaption);
    // The address is passed twice, as link target and as visible text.
    blocks.labelHomePageUrl->setText(makeLinkHtml(productHomePageUrl(), productHomePageUrl()));
    blocks.labelEmail->setText(emailCaption);
    blocks.labelEmailUrl->setText(makeLinkHtml(productSupportEmail(), productSupportEmail()));
    blocks.labelDonate->setText(donateCaption);
    blocks.labelDonateUrl->setText(makeLinkHtml(productDonateUrl(), productDonateUrl()));
}

} // namespace thisapp::form
