#pragma once
// The About box: icon, name and version, copyright line and the product's
// three links. Created by the main window for one modal run.

#include "foundation/sync/sync.h"

#include <QDialog>

namespace Ui {
class CAboutDialog;
}

class CAboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDialog(QWidget* parent);
    ~CAboutDialog() override;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void onUiButtonOkPressed();
    void onUiSupportEmailClicked(const QString& strUrl);

private:
    void fillContent();

    Ui::CAboutDialog* ui;
    quarvel::sync::LockedFlag firstShow{true};
};
