/*
 * Builds the main window, wires it up and takes it down again. The constructor fills the algorithm
 * catalogue, prepares the worker thread and the form, and connects the controls; work that needs a
 * window on the screen or the command line waits for the first show event. Worker news reaches the
 * slots through the signals of msgDispatcher. The window also serves as its own algorithm provider
 * and settings hook, and those methods mostly hand the call on. The destructor ends the worker
 * before it deletes anything the worker may use.
 */
#include "app/main_window/main_window.h"

#include "app/app_identity.h"
#include "app/frames/drop_targets.h"
#include "app/frames/progress_bar_frame.h"
#include "app/frames/select_alg_frame.h"
#include "app/main_window/input_rules.h"
#include "app/main_window/msg_dispatcher.h"
#include "app/main_window/ui_main_window.h"
#include "app/settings/proxy_password.h"
#include "app/settings/stored_values.h"
#include "foundation/log/logger.h"
#include "foundation/product/product.h"
#include "platform/gui/taskbar_progress.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QtMath>

using quarvel::sync::ScopedLock;
namespace logger = quarvel::logger;

namespace {

const char* const logTag = "mainwindow";

// The application font, `step` points larger, then bold or italic.
QFont derivedFont(int step, bool bold, bool italic)
{
    // Italic wins over bold: with italic set, the bold argument is not looked at. 75 and 50 are
    // Qt's bold and normal weights.
    QFont font = QApplication::font();
    font.setPointSize(font.pointSize() + step);
    if (italic)
        font.setStyle(QFont::StyleItalic);
    else
        font.setWeight(bold ? 75 : 50);
    return font;
}

// The details box has no scroll bar, so it is kept tall enough for the most
// lines a file's details have (size, owner, three times, permissions) in its
// own font, and the file area around it tall enough for the box: with the
// desktop's fonts the window's smallest size would cut the last lines off.
void keepFileDetailsVisible(QTextEdit* details, QWidget* fileArea)
{
    const int detailLines = 6;
    QTextDocument probe;
    probe.setDefaultFont(details->font());
    probe.setDocumentMargin(details->document()->documentMargin());
    // Five line feeds separate six empty lines, so the probe document is as high as the fullest
    // details text, provided that no line wraps.
    probe.setPlainText(QString(detailLines - 1, QLatin1Char('\n')));
    // The height is rounded up so that no fraction of a line is lost, and the frame is added
    // twice, for the top and bottom edges.
    details->setMinimumHeight(qCeil(probe.size().height()) + 2 * details->frameWidth());
    // The layout is asked after the box has its new minimum, so its answer includes it; qMax keeps
    // a larger minimum the area already has. The area must have a layout, as the pointer is used
    // unchecked.
    fileArea->setMinimumHeight(qMax(fileArea->minimumHeight(), fileArea->layout()->minimumSize().height()));
}

} // namespace

CMainWindow::CMainWindow(QWidget* parent) : QMainWindow(parent, Qt::WindowFlags()), ui(new Ui::CMainWindow)
{
    applyApplicationIdentity();
    applyStoredLogLevel();

    // Must come before fillAlgorithms below: the frame asks this window for its rows, and the
    // window answers from this catalogue.
    hashAlgorithms.fill();

    selectAlgFrame = new CSelectAlgFrame(this);
    progressBarFrame = new CProgressBarFrame(this);
    msgDispatcher = new CMsgDispatcher(this);
    selectAlgFrame->setAlgorithmProvider(this);

    // This only prepares the thread: run() of this window will be its body, and the end notice
    // goes out through msgDispatcher, which therefore has to outlive the worker.
    hashThread.setTaskId(1);
    hashThread.setRunnable(this);
    hashThread.setEndNotice([this] { msgDispatcher->emitWorkerEnded(); });

    // Creates the controls; the lines below that go through ui depend on it.
    ui->setupUi(this);
    selectAlgFrame->fillAlgorithms();
    progressBarFrame->hide();

    ui->frameInputFile->setSourceId(thisapp::dropSourceFileArea);
    ui->frameInputFile->setDropListener(this);
    ui->lineEditInput->setSourceId(thisapp::dropSourceFileField);
    ui->lineEditInput->setDropListener(this);

    ui->statusBar->addWidget(progressBarFrame, 1);
    // insertWidget places the frame in front of the Stop action.
    ui->toolBar->insertWidget(ui->actionHash_Stop, selectAlgFrame);

    setUpFonts();
    connectUi();
    // Registered once the form exists, because a wait for the settings lock is told on the message
    // line, and before the proxy settings are loaded, so that a wait there can be shown.
    quarvel::settings::setLockWaiter(this);
    loadProxySettings();
}

// The order matters. The lock waiter is withdrawn first, so that settings code no longer calls
// into a window being destroyed. The worker is joined next, since its end notice uses
// msgDispatcher; only then can the form and the dispatcher go.
CMainWindow::~CMainWindow()
{
    quarvel::settings::dropLockWaiter(this);
    stopAndJoinWorker();
    delete ui;
    ui = nullptr;
    delete msgDispatcher;
    msgDispatcher = nullptr;
}

void CMainWindow::setUpFonts()
{
    const QFont plain = QApplication::font();
    ui->menuBar->setFont(plain);
    ui->toolBar->setFont(plain);
    ui->lineEditInput->setFont(plain);
    const QFont bold = derivedFont(1, true, false);
    ui->labelInputFileCaption->setFont(bold);
    ui->labelResultCaption->setFont(bold);
    ui->plainTextEditHashHex->setFont(bold);
    ui->plainTextEditHashBase64->setFont(bold);
    ui->textEditInputFileDetails->setFont(derivedFont(0, false, true));
    // Comes last because it measures with the details box's own font, set just above.
    keepFileDetailsVisible(ui->textEditInputFileDetails, ui->frameInputFile);
}

void CMainWindow::connectUi()
{
    connect(ui->actionHash_Calculate, &QAction::triggered, this, &CMainWindow::onUiStartHashCalculation);
    connect(ui->actionHash_Stop, &QAction::triggered, this, &CMainWindow::onUiStopHashCalculation);
    connect(ui->actionHash_copyHexHash, &QAction::triggered, this, &CMainWindow::onUiCopyHashAsHex);
    connect(ui->actionHash_copyBase64Hash, &QAction::triggered, this, &CMainWindow::onUiCopyHashAsBase64);
    connect(ui->actionHash_selectAlgorithm, &QAction::triggered, this, &CMainWindow::onUiSelectHashAlgorithm);
    connect(ui->actionFile_AddFile, &QAction::triggered, this, &CMainWindow::onUiSetInputFile);
    connect(ui->actionFile_InputDir, &QAction::triggered, this, &CMainWindow::onUiOpenInputDir);
    connect(ui->actionFile_Exit, &QAction::triggered, this, &CMainWindow::onUiExit);
    connect(ui->actionTools_KeyboardShortcuts, &QAction::triggered, this, &CMainWindow::onUiShowKeyboardShortcuts);
    connect(ui->actionTools_showHideToolbar, &QAction::triggered, this, &CMainWindow::onUiShowHideToolbar);
    connect(ui->actionTools_Options, &QAction::triggered, this, &CMainWindow::onUiShowOptions);
    connect(ui->actionHelp_HomePage, &QAction::triggered, this, &CMainWindow::onUiHomePage);
    connect(ui->actionHelp_SupportEmail, &QAction::triggered, this, &CMainWindow::onUiSupportEmail);
    connect(ui->actionHelp_Donate, &QAction::triggered, this, &CMainWindow::onUiDonate);
    connect(ui->actionHelp_About, &QAction::triggered, this, &CMainWindow::onUiAbout);
    connect(ui->lineEditInput, &QLineEdit::textChanged, this, &CMainWindow::onUiInputFileNameChanged);
    connect(ui->buttonDefineInputFile, &QPushButton::clicked, this, &CMainWindow::onUiSetInputFile);
    connect(ui->buttonGotoInputDir, &QPushButton::clicked, this, &CMainWindow::onUiOpenInputDir);
    connect(ui->buttonCopyHashHex, &QPushButton::clicked, this, &CMainWindow::onUiCopyHashAsHex);
    connect(ui->buttonCopyHashBase64, &QPushButton::clicked, this, &CMainWindow::onUiCopyHashAsBase64);
    // These connections use Qt's default type, so a signal emitted on the worker thread is queued
    // and its slot runs on the window's thread, where controls may be touched.
    connect(msgDispatcher, &CMsgDispatcher::notifyHashCalculationStarted, this,
            &CMainWindow::onUiHashCalculationStarted);
    connect(msgDispatcher, &CMsgDispatcher::notifyHashCalculationFinished, this,
            &CMainWindow::onUiHashCalculationFinished);
    connect(msgDispatcher, &CMsgDispatcher::notifyHashCalculationProgress, this,
            &CMainWindow::onUiHashCalculationProgressChanged);
    connect(msgDispatcher, &CMsgDispatcher::notifyWorkerEnded, this, &CMainWindow::onWorkerEnded);
}

void CMainWindow::setCommandLineArguments(const QStringList& arguments)
{
    // Only stored here; the first show event reads the list, so this has to be called before
    // show().
    commandLineArgs = arguments;
}

void CMainWindow::showEvent(QShowEvent* event)
{
    // The flag is cleared before anything else happens, so a later show, such as after the window
    // was hidden, passes through to QMainWindow and stops there.
    const bool first = firstShowPending.get();
    if (first)
        firstShowPending.set(false);
    QMainWindow::showEvent(event);
    if (!first)
        return;

    logger::logDebug(logTag) << "Start ...";
    setWindowTitle(applicationTitle());
    // Selected before the command line is processed, so that an algorithm named there can replace
    // the stored default.
    selectAlgFrame->selectAlgorithm(initialAlgorithm());
    setUpTaskbar();
    // The file-manager integration maps its library and GIO below it, and
    // nothing of it shows in the window: it runs once the window is on the
    // screen instead of holding it back.
    QMetaObject::invokeMethod(this, &CMainWindow::applyShellSettingsAtStart, Qt::QueuedConnection);
    // The member is emptied before its copy is processed, so the arguments are acted on once.
    const QStringList arguments = commandLineArgs;
    commandLineArgs.clear();
    processCommandLine(arguments);
    // Follows the command line because the start's notices wait when it has started a calculation.
    showSettingsNotices(true);
}

void CMainWindow::setUpTaskbar()
{
    taskbarButton = new quarvel::platform::TaskbarButton(this);
    // windowHandle() is null until the native window has been created, which is why this setup
    // belongs to the first show and not to the constructor.
    taskbarButton->setWindow(windowHandle());
    taskbarProgress = taskbarButton->progress();
    taskbarProgress->hide();
    taskbarProgress->setValue(0);
}

void CMainWindow::closeEvent(QCloseEvent* event)
{
    logger::logDebug(logTag) << "Finish ...";
    // Takes back a start that waits for the last run to end; otherwise that run's end could begin
    // a new calculation after the window was closed. A run still going is stopped by the
    // destructor.
    startWhenRunEnds = false;
    QMainWindow::closeEvent(event);
}

std::uint32_t CMainWindow::productId()
{
    return currentProduct.id;
}

std::uint32_t CMainWindow::productSecondField()
{
    return currentProduct.secondField;
}

void CMainWindow::productVersion(std::uint32_t& major, std::uint32_t& minor, std::uint32_t& build,
                                 std::uint32_t& revision)
{
    major = quarvel::productVersionMajor;
    minor = quarvel::productVersionMinor;
    build = quarvel::productVersionBuild;
    revision = quarvel::productVersionRevision;
}

// Counterpart of beforeWriteSetting: what one encrypts on the way to the store, the other decrypts
// on the way back, so the two must change together. The key is passed along for the helper to
// judge, and its result is returned as it is.
bool CMainWindow::afterReadSetting(const char* key, QVariant value, QVariant& out)
{
    return quarvel::settings::decryptProxyPassword(key, value, out);
}

bool CMainWindow::beforeWriteSetting(const char* key, QVariant value, QVariant& out)
{
    return quarvel::settings::encryptProxyPassword(key, value, out);
}

bool CMainWindow::readDefaultAlgorithm(SHashAlgId& id)
{
    return quarvel::settings::readDefaultAlgorithm(id);
}

SHashAlgId CMainWindow::initialAlgorithm()
{
    // Filled by the read and used only if that succeeds; && keeps isAlgorithmEnabled from seeing
    // it otherwise. A stored algorithm that is no longer enabled gives way to the program's
    // default.
    SHashAlgId stored;
    if (readDefaultAlgorithm(stored) && isAlgorithmEnabled(stored))
        return stored;
    return quarvel::crypto::defaultHashAlgId;
}

// This and the three methods below answer the algorithm frame from the catalogue filled in the
// constructor, so the list and the check of the stored default agree on what is offered.
std::int32_t CMainWindow::getAlgorithmCount() const
{
    return hashAlgorithms.getAlgorithmCount();
}

bool CMainWindow::getAlgorithm(SHashAlgId& id, bool& enabled, std::int32_t index) const
{
    return hashAlgorithms.getAlgorithm(id, enabled, index);
}

std::string CMainWindow::getAlgorithmName(const SHashAlgId& id) const
{
    return hashAlgorithms.getAlgorithmName(id);
}

bool CMainWindow::isAlgorithmEnabled(const SHashAlgId& id) const
{
    return hashAlgorithms.isAlgorithmEnabled(id);
}
