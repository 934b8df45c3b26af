/*
 * Fills a list of hash algorithms and hands back the chosen id with a "use as default" flag. The
 * provider and the initial id have to be set before the first show, because showEvent builds the
 * list then and not again. OK copies the controls into the members that the getters read, while
 * Cancel leaves those members as they were. The label above the list follows the current row
 * through currentItemChanged.
 */
#include "app/dialogs/select_algorithm_dialog.h"

#include "app/algorithms/algorithm_lists.h"
#include "app/dialogs/ui_select_algorithm_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

CSelectAlgorithmDialog::CSelectAlgorithmDialog(QWidget* parent) : QDialog(parent), ui(new Ui::CSelectAlgorithmDialog)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    connect(ui->buttonOk, &QPushButton::clicked, this, &CSelectAlgorithmDialog::onUiOk);
    connect(ui->buttonCancel, &QPushButton::clicked, this, &CSelectAlgorithmDialog::onUiCancel);
    // Connected before the list is filled, so the selection made in showEvent already updates the
    // label.
    connect(ui->listWidgetSelectAlg, &QListWidget::currentItemChanged, this,
            &CSelectAlgorithmDialog::onUiCurrentAlgChanged);
}

CSelectAlgorithmDialog::~CSelectAlgorithmDialog()
{
    delete ui;
}

void CSelectAlgorithmDialog::setAlgorithmProvider(thisapp::IHashAlgProvider* provider)
{
    m_provider = provider;
}

void CSelectAlgorithmDialog::setSelectedAlgorithm(const SHashAlgId& id)
{
    m_selected = id;
}

SHashAlgId CSelectAlgorithmDialog::selectedAlgorithm() const
{
    return m_selected;
}

bool CSelectAlgorithmDialog::isUseAsDefault() const
{
    return m_useAsDefault;
}

void CSelectAlgorithmDialog::showEvent(QShowEvent* event)
{
    const bool first = firstShow.get();
    if (first)
        firstShow.set(false);
    if (first) {
        fillAlgorithmList(m_provider, ui->listWidgetSelectAlg, true);
        if (ui->listWidgetSelectAlg->count() > 0)
            ui->listWidgetSelectAlg->setCurrentRow(0);
        // Selecting by id comes after row 0, so the requested algorithm has the last word.
        selectListAlgId(ui->listWidgetSelectAlg, m_selected);
        ui->checkBoxAsDefault->setChecked(m_useAsDefault);
    }
    QDialog::showEvent(event);
}

void CSelectAlgorithmDialog::onUiOk()
{
    m_selected = currentListAlgId(ui->listWidgetSelectAlg);
    m_useAsDefault = ui->checkBoxAsDefault->isChecked();
    accept();
}

void CSelectAlgorithmDialog::onUiCancel()
{
    // On a visible QDialog, close() ends in reject(), so exec() returns Rejected.
    close();
}

void CSelectAlgorithmDialog::onUiCurrentAlgChanged(QListWidgetItem* pCurrent, QListWidgetItem* /*pPrevious*/)
{
    QString text = QCoreApplication::translate("CSelectAlgorithmDialog", "Algorithm:");
    // pCurrent is null when the list loses its current item, and the bare caption is then shown.
    if (pCurrent && m_provider) {
        const SHashAlgId id = algIdFromListItem(pCurrent);
        // An id of 0 counts as no algorithm. A name such as "SHA-256" gives "Algorithm: SHA-256".
        if (id.algorithmId != 0) {
            const std::string name = m_provider->getAlgorithmName(id);
            if (!name.empty())
                text = QCoreApplication::translate("CSelectAlgorithmDialog", "Algorithm: %1").arg(QString::fromStdString(name), 0, QLatin1Char(' '));
        }
    }
    ui->labelSelectAlg->setText(text);
}
