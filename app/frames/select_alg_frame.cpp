/*
 * Wraps a combo box whose rows live in a list widget. fillAlgorithms fills that list from the
 * provider, so setAlgorithmProvider comes first; selection is read and set through the combo box.
 */
#include "app/frames/select_alg_frame.h"

#include "app/algorithms/algorithm_lists.h"
#include "app/frames/ui_frames.h"

#include <QComboBox>
#include <QListWidget>

CSelectAlgFrame::CSelectAlgFrame(QWidget* parent) : QFrame(parent, Qt::WindowFlags()), ui(new Ui::CSelectAlgFrame)
{
    ui->setupUi(this);
    m_list = new QListWidget(this);
    // Qt requires a convenience widget's model to be set before the widget becomes the view.
    ui->comboBoxSelectAlg->setModel(m_list->model());
    ui->comboBoxSelectAlg->setView(m_list);
}

CSelectAlgFrame::~CSelectAlgFrame()
{
    delete ui;
}

void CSelectAlgFrame::setAlgorithmProvider(thisapp::IHashAlgProvider* provider)
{
    m_provider = provider;
}

void CSelectAlgFrame::fillAlgorithms()
{
    fillAlgorithmList(m_provider, m_list, false);
}

SHashAlgId CSelectAlgFrame::selectedAlgorithm() const
{
    return currentComboAlgId(ui->comboBoxSelectAlg);
}

void CSelectAlgFrame::selectAlgorithm(const SHashAlgId& id)
{
    selectComboAlgId(ui->comboBoxSelectAlg, id);
}

void CSelectAlgFrame::retranslate()
{
    ui->retranslateUi(this);
}
