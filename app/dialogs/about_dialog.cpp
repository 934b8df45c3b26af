/*
 * Runs an about box whose widgets are built in the constructor and whose texts are filled in on
 * the first show. The shared about blocks do the filling, with captions translated here. The OK
 * button accepts the dialog, and a click on the support address opens a mail.
 */
#include "app/dialogs/about_dialog.h"

#include "app/dialogs/ui_about_dialog.h"
#include "app/product_texts.h"

#include <QCoreApplication>
#include <QDesktopServices>

CAboutDialog::CAboutDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowFlags())
    , ui(new Ui::CAboutDialog)
{
    ui->setupUi(this);
    // Changing the flags hides a window that is already visible, so this is done before the first
    // show.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    connect(ui->buttonOk, &QPushButton::clicked, this, &CAboutDialog::onUiButtonOkPressed);
    connect(ui->labelEmailUrl, &QLabel::linkActivated, this, &CAboutDialog::onUiSupportEmailClicked);
}

CAboutDialog::~CAboutDialog()
{
    delete ui;
}

void CAboutDialog::showEvent(QShowEvent* event)
{
    const bool first = firstShow.get();
    if (first)
        firstShow.set(false);
    // The texts are in place before the base handler runs, and later shows keep them.
    if (first)
        fillContent();
    QDialog::showEvent(event);
}

void CAboutDialog::onUiButtonOkPressed()
{
    accept();
}

void CAboutDialog::onUiSupportEmailClicked(const QString& /*strUrl*/)
{
    // The label's own target is ignored: the mail always gets the product name
    // as its subject.
    QDesktopServices::openUrl(thisapp::supportMailUrl(QCoreApplication::applicationName()));
}

void CAboutDialog::fillContent()
{
    const QString name = QCoreApplication::applicationName();
    thisapp::form::fillAboutBlocks(*ui, tr("%1 home page:").arg(name), tr("Support email:"),
                                   tr("Donate to the %1:").arg(name));
}
