/*
 * Sets up the options dialog and holds its values between the caller's setters and getters. The
 * constructor builds the form and connects it; the values travel to the controls at the first show
 * and come back through readControls on Apply or OK. Reports of the network tasks pass from the
 * controller through the dialog's own signals and slots back to the controller, so that its
 * display code runs in the interface thread. Each way of ending the dialog stops those tasks
 * first.
 */
#include "app/dialogs/options_dialog.h"

#include "app/dialogs/ui_options_dialog.h"
#include "app/network/network_options.h"
#include "foundation/log/logger_levels.h"
#include "i18n/locale_table.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QListWidget>
#include <QTableWidgetItem>
#include <QtGlobal>

namespace {

struct SShortcutRow {
    const char* key;
    // Source text only: the table marks it for translation in the context COptionsDialog, and tr
    // looks it up there when the table is built. Another context in the macro would leave the text
    // untranslated.
    const char* description;
};

// The keys are the same in every language; the descriptions are translated.
const SShortcutRow shortcutRows[] = {
    {"F5", QT_TRANSLATE_NOOP("COptionsDialog", "Start calculation")},
    {"F8", QT_TRANSLATE_NOOP("COptionsDialog", "Stop calculation")},
    {"Ctrl+F9 (Cmd+F9)", QT_TRANSLATE_NOOP("COptionsDialog", "Open containing folder")},
    {"Ctrl+O (Cmd+O)", QT_TRANSLATE_NOOP("COptionsDialog", "Open new file to calculate hash")},
    {"Ctrl+N (Cmd+N)", QT_TRANSLATE_NOOP("COptionsDialog", "Open new file to calculate hash")},
};

} // namespace

COptionsDialog::COptionsDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowFlags())
    , ui(std::make_unique<Ui::COptionsDialog>())
    , m_localeId(quarvel::i18n::defaultLocaleId)
    , m_defaultAlgorithm(quarvel::crypto::defaultHashAlgId)
    , network(std::make_unique<thisapp::CNetworkOptions>())
{
    // This creates the widgets behind the ui pointers, so it has to come before everything below
    // that uses them.
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // The combo box offers whatever the algorithm filler puts into this list.
    defaultAlgorithmList = new QListWidget(this);
    // The model goes in before the view, because a QListWidget comes with a model of its own and
    // cannot take over another. With both set, a row added to the list is at once a row of the
    // combo box.
    ui->comboBoxDefaultAlg->setModel(defaultAlgorithmList->model());
    ui->comboBoxDefaultAlg->setView(defaultAlgorithmList);

    buildShortcutTable();
    fillLogLevels();
    ui->checkBoxIntergaretToContextMenu->setEnabled(true);
    ui->checkBoxAddSendTo->setEnabled(true);
    connectControls();
}

COptionsDialog::~COptionsDialog()
{
    // A dialog destroyed without being ended still lets no task run on.
    stopWorkers();
}

void COptionsDialog::buildShortcutTable()
{
    QTableWidget* table = ui->tableWidgetShortcutKeys;
    table->setColumnCount(2);
    table->setHorizontalHeaderItem(0, new QTableWidgetItem(tr("Shortcut key")));
    table->setHorizontalHeaderItem(1, new QTableWidgetItem(tr("Description")));
    table->setColumnWidth(0, 150);
    table->setColumnWidth(1, 400);
    // The row count comes before the items, since QTableWidget ignores an item set outside its
    // rows.
    table->setRowCount(static_cast<int>(std::size(shortcutRows)));
    int row = 0;
    for (const SShortcutRow& shortcut : shortcutRows) {
        table->setItem(row, 0, new QTableWidgetItem(QString::fromLatin1(shortcut.key)));
        table->setItem(row, 1, new QTableWidgetItem(tr(shortcut.description)));
        ++row;
    }
    // The vertical header decides the row height even while it is hidden, so this still gives rows
    // of 25 pixels.
    table->verticalHeader()->setDefaultSectionSize(25);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows keep the order of shortcutRows, so the selectRow(1) in fillControls marks the F8 row.
    table->setSortingEnabled(false);
    table->horizontalHeader()->setVisible(false);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setHighlightSections(false);
    table->verticalHeader()->setHighlightSections(false);
    table->setFrameShape(QFrame::NoFrame);
    table->setFrameShadow(QFrame::Plain);
    table->setShowGrid(true);
}

// Each item carries its numeric level as data. fillControls finds the item to select by that
// number and readControls takes it back from there, so neither depends on the order of the names.
void COptionsDialog::fillLogLevels()
{
    // The level names are the log file's own words and stay untranslated.
    for (const quarvel::logger::SLogLevelName& level : quarvel::logger::logLevelNames)
        ui->comboBoxLogLevel->addItem(QString::fromLatin1(level.longName), static_cast<int>(level.level));
}

// Must run once for each dialog: Qt does not merge repeated connections, and a second pass would
// make one click on OK or Apply run its slot twice.
void COptionsDialog::connectControls()
{
    connect(ui->buttonApply, &QPushButton::clicked, this, &COptionsDialog::onUiApply);
    connect(ui->buttonOk, &QPushButton::clicked, this, &COptionsDialog::onUiOk);
    connect(ui->buttonCancel, &QPushButton::clicked, this, &COptionsDialog::onUiCancel);
    // In Qt 5 this signal also exists with a QString argument, and qOverload picks the one with
    // the index.
    connect(ui->comboBoxLanguage, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &COptionsDialog::onUiLanguageChanged);
    connect(ui->labelEmailUrl, &QLabel::linkActivated, this, &COptionsDialog::onUiSupportEmailClicked);
    connect(ui->labelViewLogFile, &QLabel::linkActivated, this, &COptionsDialog::onUiViewLogFileClicked);

    // The Network tab's mode list and buttons go to the network controller;
    // its tasks report through the dialog's own signals, which reach the
    // interface thread queued.
    thisapp::SNetworkTabWidgets widgets;
    // The controller works on the form's own widgets, so readControls can later ask it for the
    // proxy fields instead of reading them here.
    widgets.comboBoxProxyConfigType = ui->comboBoxProxyConfigType;
    widgets.lineEditProxyAddress = ui->lineEditProxyAddress;
    widgets.lineEditProxyPort = ui->lineEditProxyPort;
    widgets.lineEditProxyLogin = ui->lineEditProxyLogin;
    widgets.lineEditProxyPassword = ui->lineEditProxyPassword;
    widgets.buttonCheckConnection = ui->buttonCheckConnection;
    widgets.buttonSystemProxySettings = ui->buttonSystemProxySettings;
    widgets.lineEditNetworkLogs = ui->lineEditNetworkLogs;
    network->attachWidgets(widgets, false);
    // These connections use the default type, for which Qt compares the emitting thread with the
    // thread the dialog lives in. A signal from a worker is therefore posted to the interface
    // thread's event loop, and one from the interface thread is passed on directly.
    connect(network.get(), &thisapp::CNetworkOptions::notifyQuerySystemProxySettingsStarted, this,
            &COptionsDialog::notifyQuerySystemProxySettingsStarted);
    connect(network.get(), &thisapp::CNetworkOptions::notifyQuerySystemProxySettingsFinished, this,
            &COptionsDialog::notifyQuerySystemProxySettingsFinished);
    connect(network.get(), &thisapp::CNetworkOptions::notifyCheckNetworkConnectionStarted, this,
            &COptionsDialog::notifyCheckNetworkConnectionStarted);
    connect(network.get(), &thisapp::CNetworkOptions::notifyCheckNetworkConnectionFinished, this,
            &COptionsDialog::notifyCheckNetworkConnectionFinished);
    // Second half of the path: the dialog's signal calls its slot, which hands the report back to
    // the controller for display.
    connect(this, &COptionsDialog::notifyQuerySystemProxySettingsStarted, this,
            &COptionsDialog::onUiQuerySystemProxySettingsStarted);
    connect(this, &COptionsDialog::notifyQuerySystemProxySettingsFinished, this,
            &COptionsDialog::onUiQuerySystemProxySettingsFinished);
    connect(this, &COptionsDialog::notifyCheckNetworkConnectionStarted, this,
            &COptionsDialog::onUiCheckNetworkConnectionStarted);
    connect(this, &COptionsDialog::notifyCheckNetworkConnectionFinished, this,
            &COptionsDialog::onUiCheckNetworkConnectionFinished);
}

// The pointers may stay null: without a provider the algorithm list is not filled, without a
// listener Apply does nothing, without translations the language list is empty, and without a
// callback Cancel restores no language. One that is set must stay valid for as long as the dialog
// may use it.
void COptionsDialog::setAlgorithmProvider(thisapp::IHashAlgProvider* provider) { algorithmProvider = provider; }
void COptionsDialog::setOptionsChangedListener(thisapp::IAppOptionsChanged* listener) { optionsListener = listener; }
void COptionsDialog::setTranslationListProvider(quarvel::i18n::internal::ITranslationListProvider<char>* provider)
{
    translationListProvider = provider;
}
void COptionsDialog::setLocaleCallback(quarvel::i18n::internal::ILocaleCallback<char>* callback)
{
    localeCallback = callback;
}

// The setters change only the stored value. Once the dialog has been shown, a new value no longer
// reaches the controls, and the next Apply or OK replaces it with what they hold.
void COptionsDialog::setIntegrateToShellContextMenu(bool value) { m_integrateToShellContextMenu = value; }
void COptionsDialog::setAddToSendMenu(bool value) { m_addToSendMenu = value; }
void COptionsDialog::setLocaleId(std::uint32_t value) { m_localeId = value; }
void COptionsDialog::setDefaultAlgorithm(const SHashAlgId& value) { m_defaultAlgorithm = value; }
void COptionsDialog::setUseDefaultAlgorithmAtStarting(bool value) { m_useDefaultAlgorithmAtStarting = value; }
// 2 stands for hex and 4 for Base64. 0 and 1 both check the button for copying nothing, which
// reads back as 1, so a 0 set here becomes 1 after OK.
void COptionsDialog::setWhatCopyToClipboard(std::uint32_t value) { m_whatCopyToClipboard = value; }
void COptionsDialog::setLogLevel(std::uint32_t value) { m_logLevel = value; }
void COptionsDialog::setUseLogFile(bool value) { m_useLogFile = value; }
// The path is shown and used to open the log folder but never read back from its field, so it has
// no getter.
void COptionsDialog::setLogFilePath(const QString& path) { m_logFilePath = path; }
void COptionsDialog::setProxy(const NetProxy& value) { m_proxy = value; }
void COptionsDialog::setProxySelectType(std::uint32_t value) { m_proxySelectType = value; }

// Cancel does not read the controls, so after it the getters still give the values last set or, if
// Apply went through before, the applied ones.
bool COptionsDialog::integrateToShellContextMenu() const { return m_integrateToShellContextMenu; }
bool COptionsDialog::addToSendMenu() const { return m_addToSendMenu; }
std::uint32_t COptionsDialog::localeId() const { return m_localeId; }
SHashAlgId COptionsDialog::defaultAlgorithm() const { return m_defaultAlgorithm; }
bool COptionsDialog::useDefaultAlgorithmAtStarting() const { return m_useDefaultAlgorithmAtStarting; }
std::uint32_t COptionsDialog::whatCopyToClipboard() const { return m_whatCopyToClipboard; }
std::uint32_t COptionsDialog::logLevel() const { return m_logLevel; }
bool COptionsDialog::useLogFile() const { return m_useLogFile; }
COptionsDialog::NetProxy COptionsDialog::proxy() const { return m_proxy; }
std::uint32_t COptionsDialog::proxySelectType() const { return m_proxySelectType; }

// This can run several times for one dialog, for instance in done and again in the destructor, so
// the controller's close has to accept repeated calls.
void COptionsDialog::stopWorkers()
{
    network->close();
}

// accept and reject both arrive here. The tasks stop before the base class ends exec, because the
// caller may destroy the dialog as soon as exec returns.
void COptionsDialog::done(int result)
{
    stopWorkers();
    QDialog::done(result);
}

// Cancel and the window's close button come through here. For a visible dialog the base class then
// calls reject, which leads to done and a second stop.
void COptionsDialog::closeEvent(QCloseEvent* event)
{
    stopWorkers();
    QDialog::closeEvent(event);
}

// The task displays belong to the network controller.
void COptionsDialog::onUiQuerySystemProxySettingsStarted() { network->onUiQuerySystemProxySettingsStarted(); }
void COptionsDialog::onUiQuerySystemProxySettingsFinished() { network->onUiQuerySystemProxySettingsFinished(); }
void COptionsDialog::onUiCheckNetworkConnectionStarted() { network->onUiCheckNetworkConnectionStarted(); }
void COptionsDialog::onUiCheckNetworkConnectionFinished() { network->onUiCheckNetworkConnectionFinished(); }
