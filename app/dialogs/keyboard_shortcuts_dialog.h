#pragma once
// Help dialog that lists the main window's keyboard shortcuts. The list is
// built at the first show, in the interface language of that moment.

#include "foundation/sync/sync.h"

#include <QDialog>

namespace Ui {
class CkeyboardShortcutInfoDialog;
}

class CkeyboardShortcutInfoDialog : public QDialog {
    Q_OBJECT

public:
    explicit CkeyboardShortcutInfoDialog(QWidget* parent);
    ~CkeyboardShortcutInfoDialog() override;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void onUiButtonOkPressed();

private:
    QString shortcutsHtml() const;

    Ui::CkeyboardShortcutInfoDialog* ui;
    quarvel::sync::LockedFlag firstShow{true};
};
