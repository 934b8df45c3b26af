#pragma once
// The tool-bar strip with the algorithm combo box; its current row is the
// algorithm of the next calculation.

#include "crypto/hash_alg_provider.h"

#include <QFrame>

class QListWidget;

namespace Ui {
class CSelectAlgFrame;
}

class CSelectAlgFrame : public QFrame {
    Q_OBJECT

public:
    explicit CSelectAlgFrame(QWidget* parent = nullptr);
    ~CSelectAlgFrame() override;

    // Not owned.
    void setAlgorithmProvider(thisapp::IHashAlgProvider* provider);
    void fillAlgorithms();
    SHashAlgId selectedAlgorithm() const;
    void selectAlgorithm(const SHashAlgId& id);
    void retranslate();

private:
    Ui::CSelectAlgFrame* ui;
    thisapp::IHashAlgProvider* m_provider = nullptr;
    // The combo box's model and popup view.
    QListWidget* m_list = nullptr;
};
