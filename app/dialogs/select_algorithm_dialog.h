#pragma once
// Lets the user pick the algorithm for the next calculation and whether it
// becomes the default. Created by the main window for one exec().

#include "crypto/hash_alg_provider.h"
#include "crypto/hash_catalogue.h"
#include "foundation/sync/sync.h"

#include <QDialog>

class QListWidgetItem;
class QShowEvent;

namespace Ui {
class CSelectAlgorithmDialog;
}

class CSelectAlgorithmDialog : public QDialog {
    Q_OBJECT

public:
    explicit CSelectAlgorithmDialog(QWidget* parent = nullptr);
    ~CSelectAlgorithmDialog() override;

    // Not owned; must outlive the dialog.
    void setAlgorithmProvider(thisapp::IHashAlgProvider* provider);
    // Made current at the first show.
    void setSelectedAlgorithm(const SHashAlgId& id);
    SHashAlgId selectedAlgorithm() const;
    bool isUseAsDefault() const;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void onUiOk();
    void onUiCancel();
    void onUiCurrentAlgChanged(QListWidgetItem* pCurrent, QListWidgetItem* pPrevious);

private:
    Ui::CSelectAlgorithmDialog* ui;
    quarvel::sync::LockedFlag firstShow{true};
    thisapp::IHashAlgProvider* m_provider = nullptr;
    SHashAlgId m_selected = quarvel::crypto::defaultHashAlgId;
    bool m_useAsDefault = false;
};
