#include "app/dialogs/keyboard_shortcuts_dialog.h"

#include "app/dialogs/ui_keyboard_shortcuts_dialog.h"

#include <QCoreApplication>

namespace {

struct ShortcutRow {
    const char* keys; // shown as written in every language
    const char* description;
};

// The keys the main window handles itself or through its actions; the
// descriptions are the source texts of the matching actions.
const ShortcutRow shortcutRows[] = {
    {"'F5'", QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Start hash calculation")},
    {"'F8'", QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Stop hash calculation")},
    {"'Ctrl+F9' (Cmd+F9)", QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Open containing folder")},
    {"'Ctrl+O' (Cmd+O)", QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Add file to calculate hash")},
    {"'Ctrl+N' (Cmd+N)", QT_TRANSLATE_NOOP("CkeyboardShortcutInfoDialog", "Add file to calculate hash")},
};

} // namespace

CkeyboardShortcutInfoDialog::CkeyboardShortcutInfoDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowFlags())
    , ui(new Ui::CkeyboardShortcutInfoDialog)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    connect(ui->buttonOk, &QPushButton::clicked, this, &CkeyboardShortcutInfoDialog::onUiButtonOkPressed);
}

CkeyboardShortcutInfoDialog::~CkeyboardShortcutInfoDialog()
{
    delete ui;
}

void CkeyboardShortcutInfoDialog::showEvent(QShowEvent* event)
{
    const bool first = firstShow.get();
    if (first)
        firstShow.set(false);
    if (first)
        ui->textEditDetails->setText(shortcutsHtml());
    QDialog::showEvent(event);
}

void CkeyboardShortcutInfoDialog::onUiButtonOkPressed()
{
    accept();
}

// Every text is escaped: a translation or a program name must not be able to
// change the markup of the list.
QString CkeyboardShortcutInfoDialog::shortcutsHtml() const
{
    QString html = QStringLiteral("<html><body>");
    html += tr("This is a list of keyboard shortcuts in %1.").arg(QCoreApplication::applicationName()).toHtmlEscaped();
    html += QStringLiteral("<br/><br/>");
    for (const ShortcutRow& row : shortcutRows) {
        html += QStringLiteral("<b>") + QString::fromLatin1(row.keys).toHtmlEscaped() + QStringLiteral("</b>");
        html += QStringLiteral(" - ");
        html += QCoreApplication::translate("CkeyboardShortcutInfoDialog", row.description).toHtmlEscaped();
        html += QStringLiteral("<br/>");
    }
    html += QStringLiteral("</body></html>");
    return html;
}
