#pragma once
// The four blocks of product information (version and copyright, home page,
// support address, donation page) that the About dialog and the options
// dialog's About tab lay out alike.

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace thisapp::form {

struct AboutBlocks {
    QFrame* frameVersion;
    QVBoxLayout* verticalLayoutVersion;
    QLabel* labelVersion;
    QLabel* labelCopyright;
    QFrame* frameHomePage;
    QVBoxLayout* verticalLayoutHomePage;
    QLabel* labelHomePage;
    QLabel* labelHomePageUrl;
    QFrame* frameEmail;
    QVBoxLayout* verticalLayoutEmail;
    QLabel* labelEmail;
    QLabel* labelEmailUrl;
    QFrame* frameDonate;
    QVBoxLayout* verticalLayoutDonate;
    QLabel* labelDonate;
    QLabel* labelDonateUrl;
};

// Builds the blocks as children of `parent`, added to `layout` in order. The
// home-page and donation links open themselves; the support address only
// reports its activation, so the owner can open a mail with a subject.
void buildAboutBlocks(AboutBlocks& blocks, QWidget* parent, QVBoxLayout* layout);

// Fills the blocks: the application's name and version, the copyright line
// and the three links under the given captions, which the owner translates in
// its own context.
void fillAboutBlocks(AboutBlocks& blocks, const QString& homePageCaption, const QString& emailCaption,
                     const QString& donateCaption);

} // namespace thisapp::form
