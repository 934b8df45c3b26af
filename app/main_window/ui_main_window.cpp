/*
 * Builds the widget tree of the main window and fills the fields that the window class reaches as
 * ui->. setupUi drives the work in a fixed order: actions, the central widget with the input area
 * above the result area, the bars that show the actions, the texts, and last the connection of
 * slots by name. Small helpers make the recurring kinds of widget with their object name and look.
 * Objects get a Qt parent when made or pass to a layout, so nothing here deletes them. Visible
 * texts are left to retranslateUi, which creates nothing and can run again.
 */
#include "app/main_window/ui_main_window.h"

#include "app/dialogs/form_helpers.h"
#include "app/frames/drop_targets.h"
#include "app/resources_init.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

using thisapp::form::namedLayout;

namespace Ui {

namespace {

// Converts a Latin-1 literal, one character per byte. It serves object names, resource paths and
// style sheets, none of which is shown to the user, so none goes through translation.
QString name(const char* text)
{
    return QString::fromLatin1(text);
}

QIcon iconOf(const char* path)
{
    return quarvel::compiledIcon(name(path));
}

// The window owns the action, so it outlives any single menu or toolbar that shows it. Text,
// tooltip and shortcut are still empty here and come from retranslateUi.
QAction* makeAction(QMainWindow* window, const char* objectName, const QIcon& icon)
{
    auto* action = new QAction(window);
    action->setObjectName(name(objectName));
    // Donate and Show/hide toolbar pass a null QIcon and stay with their text alone.
    if (!icon.isNull())
        action->setIcon(icon);
    return action;
}

// NoFrame draws no border and takes no width, so the contents can reach the very edge of the
// frame.
void noFrame(QFrame* frame)
{
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
}

// Frame must be QFrame or derive from it, because noFrame takes a QFrame pointer, and it needs a
// constructor that accepts the parent. Returning the exact type lets createInputArea store a
// CDragDropFrame without a cast.
template <typename Frame = QFrame>
Frame* makeFrame(QWidget* parent, const char* objectName)
{
    auto* frame = new Frame(parent);
    frame->setObjectName(name(objectName));
    noFrame(frame);
    return frame;
}

QFrame* makeCaptionFrame(QWidget* parent, const char* objectName)
{
    QFrame* frame = makeFrame(parent, objectName);
    // Equal minimum and maximum heights fix the strip at 32 pixels while the width stays free:
    // 16777215 is Qt's own upper limit for a widget's size, so it means no maximum.
    frame->setMinimumSize(QSize(0, 32));
    frame->setMaximumSize(QSize(16777215, 32));
    // The rule has no selector, so Qt applies it to the frame and to the widgets inside it. The
    // caption label therefore gets the same background and sets only its white text colour.
    frame->setStyleSheet(name("background-color: rgb(79, 93, 115);"));
    return frame;
}

QLabel* makeCaptionLabel(QWidget* parent, const char* objectName)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name(objectName));
    // Only the weight is set on this font, so family and size still come from the parent widget.
    // 75 is the value of QFont::Bold; the later call decides, so a change of weight has to reach
    // setWeight.
    QFont bold;
    bold.setBold(true);
    bold.setWeight(75);
    label->setFont(bold);
    label->setStyleSheet(name("color: rgb(255, 255, 255);"));
    return label;
}

QPushButton* makeIconButton(QWidget* parent, const char* objectName, const QIcon& icon)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name(objectName));
    // Minimum and maximum are equal, so no layout can stretch the button. The 32-pixel icon leaves
    // (38 - 32) / 2 = 3 pixels on each side.
    button->setMinimumSize(QSize(38, 38));
    button->setMaximumSize(QSize(38, 38));
    button->setIcon(icon);
    button->setIconSize(QSize(32, 32));
    button->setFlat(true);
    return button;
}

QPlainTextEdit* makeHashField(QWidget* parent, const char* objectName)
{
    auto* field = new QPlainTextEdit(parent);
    field->setObjectName(name(objectName));
    field->setMinimumSize(QSize(0, 0));
    QFont bold;
    bold.setBold(true);
    bold.setWeight(75);
    field->setFont(bold);
    field->setFrameShape(QFrame::NoFrame);
    field->setFrameShadow(QFrame::Plain);
    // Read-only stops typing, not selecting or copying, and setPlainText still works, which
    // showDigest and clearResults rely on.
    field->setReadOnly(true);
    return field;
}

// Sets the maximum that Qt widgets have by default, so these frames take the height their layout
// gives them. The limit for the whole result area is the 400 set on frameResult.
QFrame* makeUnboundedFrame(QWidget* parent, const char* objectName)
{
    QFrame* frame = makeFrame(parent, objectName);
    frame->setMaximumSize(QSize(16777215, 16777215));
    return frame;
}

// A column exactly one icon button wide. The button fits only while the layout inside keeps its
// side margins at 0; the height is free, so the column grows with the hash field beside it.
QFrame* makeCopyFrame(QWidget* parent, const char* objectName)
{
    QFrame* frame = makeFrame(parent, objectName);
    frame->setMinimumSize(QSize(38, 0));
    frame->setMaximumSize(QSize(38, 16777215));
    return frame;
}

} // namespace

// Call it once for a window and before any field is used: the fields are filled here, and a second
// call would build another set of widgets and point the fields at that one.
void CMainWindow::setupUi(QMainWindow* window)
{
    if (window->objectName().isEmpty())
        window->setObjectName(name("CMainWindow"));
    window->resize(613, 505);
    // A height of 0 sets no minimum, so the layout of the contents decides how low the window can
    // get; only the width is held at 500 or more.
    window->setMinimumSize(QSize(500, 0));
    window->setWindowIcon(iconOf(":/brevinor/main.ico"));
    // Child widgets inherit this locale unless they set their own. It governs how they format
    // numbers and dates, not the language of the texts, which retranslateUi looks up.
    window->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // The toolbar takes this style over when createBars adds it to the window.
    window->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    // Has to precede createBars, which puts these actions into the menus and the toolbar and would
    // otherwise read unset pointers.
    createActions(window);

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(name("centralWidget"));
    // Both areas add themselves to this layout, so it must exist before they are built. The order
    // of the two calls below puts the input above the result.
    verticalLayoutMain = namedLayout<QVBoxLayout>(centralWidget, "verticalLayoutMain", 6, 11, 11, 11, 11);
    createInputArea();
    createResultArea();
    window->setCentralWidget(centralWidget);

    createBars(window);

    // Writes to actions, labels, buttons, menus and the toolbar through their fields, so all of
    // them must exist by now.
    retranslateUi(window);
    // Connects slots of the window called on_NAME_SIGNAL to the child objects of that name. It
    // comes last because a child made or named later would be missed. Renaming an object can break
    // such a link without any compile error.
    QMetaObject::connectSlotsByName(window);
}

void CMainWindow::createActions(QMainWindow* window)
{
    actionFile_AddFile = makeAction(window, "actionFile_AddFile", iconOf(":/brevinor/additem.ico"));
    actionFile_Exit = makeAction(window, "actionFile_Exit", iconOf(":/brevinor/exit.ico"));
    actionHash_Calculate = makeAction(window, "actionHash_Calculate", iconOf(":/brevinor/start.ico"));
    actionHash_Stop = makeAction(window, "actionHash_Stop", iconOf(":/brevinor/stop.ico"));
    actionHelp_HomePage = makeAction(window, "actionHelp_HomePage", iconOf(":/brevinor/home.ico"));
    actionHelp_SupportEmail = makeAction(window, "actionHelp_SupportEmail", iconOf(":/brevinor/email.ico"));
    actionHelp_Donate = makeAction(window, "actionHelp_Donate", QIcon());
    actionHelp_About = makeAction(window, "actionHelp_About", iconOf(":/brevinor/help.ico"));
    actionTools_KeyboardShortcuts =
        makeAction(window, "actionTools_KeyboardShortcuts", iconOf(":/brevinor/shortcuts.ico"));
    actionTools_Options = makeAction(window, "actionTools_Options", iconOf(":/brevinor/settings.ico"));
    actionFile_InputDir = makeAction(window, "actionFile_InputDir", iconOf(":/brevinor/folder.ico"));
    // One icon serves both copy actions; QIcon is implicitly shared, so passing it twice does not
    // load it twice.
    const QIcon copyIcon = iconOf(":/brevinor/copy.ico");
    actionHash_copyHexHash = makeAction(window, "actionHash_copyHexHash", copyIcon);
    actionHash_copyBase64Hash = makeAction(window, "actionHash_copyBase64Hash", copyIcon);
    actionHash_selectAlgorithm = makeAction(window, "actionHash_selectAlgorithm", iconOf(":/brevinor/algorithm.ico"));
    actionTools_showHideToolbar = makeAction(window, "actionTools_showHideToolbar", QIcon());
    // Checkable comes first, since a checked state counts only on an action that can be checked.
    // Nothing is connected to the new action yet, so setting the state here triggers no slot.
    actionTools_showHideToolbar->setCheckable(true);
    actionTools_showHideToolbar->setChecked(true);
}

// Nests a caption strip and a content frame in the input frame; the content holds the row with the
// file name and, below it, the details. Each widget gets its frame as parent and is then added to
// that frame's layout, where the order of the addWidget calls is the order on screen. No tab order
// is set here, so by default keyboard focus follows the order of creation.
void CMainWindow::createInputArea()
{
    frameInputFile = makeFrame<CDragDropFrame>(centralWidget, "frameInputFile");
    frameInputFile->setMinimumSize(QSize(0, 175));
    verticalLayoutInputFile = namedLayout<QVBoxLayout>(frameInputFile, "verticalLayoutInputFile", 0, 0, 0, 0, 0);

    frameInputFileCaption = makeCaptionFrame(frameInputFile, "frameInputFileCaption");
    horizontalLayoutInputFileCaption =
        namedLayout<QHBoxLayout>(frameInputFileCaption, "horizontalLayoutInputFileCaption", 6, 9, 0, 9, 0);
    labelInputFileCaption = makeCaptionLabel(frameInputFileCaption, "labelInputFileCaption");
    horizontalLayoutInputFileCaption->addWidget(labelInputFileCaption);
    verticalLayoutInputFile->addWidget(frameInputFileCaption);

    frameInputFileContent = makeFrame(frameInputFile, "frameInputFileContent");
    frameInputFileContent->setStyleSheet(QString());
    verticalLayoutInputFileContent =
        namedLayout<QVBoxLayout>(frameInputFileContent, "verticalLayoutInputFileContent", 6, 0, -1, 0, -1);

    frameSelectInputFile = makeFrame(frameInputFileContent, "frameSelectInputFile");
    horizontalLayoutSelectInputFile =
        namedLayout<QHBoxLayout>(frameSelectInputFile, "horizontalLayoutSelectInputFile", 6, 0, 0, 0, 0);
    // checkStart writes a chosen or tidied path back into this field, and setInputControlsEnabled
    // locks it while a calculation runs, so the name on show stays that of the file being hashed.
    lineEditInput = new CLineEditForFile(frameSelectInputFile);
    lineEditInput->setObjectName(name("lineEditInput"));
    lineEditInput->setFrame(false);
    horizontalLayoutSelectInputFile->addWidget(lineEditInput);
    buttonDefineInputFile =
        makeIconButton(frameSelectInputFile, "buttonDefineInputFile", iconOf(":/brevinor/additem.ico"));
    horizontalLayoutSelectInputFile->addWidget(buttonDefineInputFile);
    // Not among the controls that setInputControlsEnabled switches off, so it stays enabled during
    // a calculation, unlike the button before it.
    buttonGotoInputDir = makeIconButton(frameSelectInputFile, "buttonGotoInputDir", iconOf(":/brevinor/folder.ico"));
    horizontalLayoutSelectInputFile->addWidget(buttonGotoInputDir);
    verticalLayoutInputFileContent->addWidget(frameSelectInputFile);

    textEditInputFileDetails = new QTextEdit(frameInputFileContent);
    textEditInputFileDetails->setObjectName(name("textEditInputFileDetails"));
    QFont italic;
    italic.setItalic(true);
    textEditInputFileDetails->setFont(italic);
    // The selector ties the rule to this one object by name, so its child widgets keep their own
    // look. If the object is renamed, the selector must change with it or the background turns
    // opaque again.
    textEditInputFileDetails->setStyleSheet(
        name("QTextEdit#textEditInputFileDetails{background-color: transparent;}"));
    textEditInputFileDetails->setFrameShape(QFrame::NoFrame);
    textEditInputFileDetails->setFrameShadow(QFrame::Plain);
    // With both bars off, nothing shows that there is more text than fits, so the details have to
    // stay short enough for the space under the name row.
    textEditInputFileDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textEditInputFileDetails->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textEditInputFileDetails->setReadOnly(true);
    verticalLayoutInputFileContent->addWidget(textEditInputFileDetails);
    verticalLayoutInputFile->addWidget(frameInputFileContent);

    verticalLayoutMain->addWidget(frameInputFile);
}

// Builds the hex and the Base64 block on the same pattern: a caption, then a row with the
// read-only field and the copy column. A change to the pattern has to be made in both blocks to
// keep them alike.
void CMainWindow::createResultArea()
{
    frameResult = makeFrame(centralWidget, "frameResult");
    // Together with the 175 of frameInputFile this asks for at least 175 + 185 = 360 pixels of
    // height, before margins and bars. Above 400 this area stops growing and a taller window gives
    // the rest to the input area, which has no maximum.
    frameResult->setMinimumSize(QSize(0, 185));
    frameResult->setMaximumSize(QSize(16777215, 400));
    verticalLayoutOutputFile = namedLayout<QVBoxLayout>(frameResult, "verticalLayoutOutputFile", 0, 0, 0, 0, 0);

    frameResultCaption = makeCaptionFrame(frameResult, "frameResultCaption");
    horizontalLayoutOutputFileCaption =
        namedLayout<QHBoxLayout>(frameResultCaption, "horizontalLayoutOutputFileCaption", 6, 9, 0, 9, 0);
    labelResultCaption = makeCaptionLabel(frameResultCaption, "labelResultCaption");
    horizontalLayoutOutputFileCaption->addWidget(labelResultCaption);
    verticalLayoutOutputFile->addWidget(frameResultCaption);

    frameResultContent = makeFrame(frameResult, "frameResultContent");
    verticalLayoutResultContent =
        namedLayout<QVBoxLayout>(frameResultContent, "verticalLayoutResultContent", 4, 0, 4, 0, 0);

    // Hex block.
    frameResultHex = makeUnboundedFrame(frameResultContent, "frameResultHex");
    verticalLayoutResultHex = namedLayout<QVBoxLayout>(frameResultHex, "verticalLayoutResultHex", 4, 0, 4, 0, 4);
    frameResultHexCaption = makeFrame(frameResultHex, "frameResultHexCaption");
    horizontalLayoutResultHexCaption =
        namedLayout<QHBoxLayout>(frameResultHexCaption, "horizontalLayoutResultHexCaption", 0, 0, 0, 0, 0);
    labelResultHexCaption = new QLabel(frameResultHexCaption);
    labelResultHexCaption->setObjectName(name("labelResultHexCaption"));
    horizontalLayoutResultHexCaption->addWidget(labelResultHexCaption);
    verticalLayoutResultHex->addWidget(frameResultHexCaption);
    frameHashHex = makeUnboundedFrame(frameResultHex, "frameHashHex");
    frameHashHex->setMinimumSize(QSize(0, 0));
    horizontalLayoutHashHex = namedLayout<QHBoxLayout>(frameHashHex, "horizontalLayoutHashHex", 4, 0, 0, 0, 0);
    plainTextEditHashHex = makeHashField(frameHashHex, "plainTextEditHashHex");
    // The field takes all the width the row has left, since the copy column added after it is
    // fixed at 38.
    horizontalLayoutHashHex->addWidget(plainTextEditHashHex);
    frameCopyHashHex = makeCopyFrame(frameHashHex, "frameCopyHashHex");
    verticalLayoutCopyHashHex = namedLayout<QVBoxLayout>(frameCopyHashHex, "verticalLayoutCopyHashHex", 0, 0, 0, 0, 0);
    buttonCopyHashHex = makeIconButton(frameCopyHashHex, "buttonCopyHashHex", iconOf(":/brevinor/copy.ico"));
    verticalLayoutCopyHashHex->addWidget(buttonCopyHashHex);
    // The spacer expands downwards and takes the height under the button, which holds the button
    // at the top. In a column 100 pixels high it gets 100 - 38 = 62, as the layout adds no spacing
    // or margins.
    verticalLayoutCopyHashHex->addItem(new QSpacerItem(20, 19, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayoutHashHex->addWidget(frameCopyHashHex);
    verticalLayoutResultHex->addWidget(frameHashHex);
    verticalLayoutResultContent->addWidget(frameResultHex);

    // Base64 block.
    frameResultBase64 = makeUnboundedFrame(frameResultContent, "frameResultBase64");
    verticalLayoutResultBase64 =
        namedLayout<QVBoxLayout>(frameResultBase64, "verticalLayoutResultBase64", 4, 0, 4, 0, 4);
    frameResultBase64Caption = makeFrame(frameResultBase64, "frameResultBase64Caption");
    horizontalLayoutResultBase64Caption =
        namedLayout<QHBoxLayout>(frameResultBase64Caption, "horizontalLayoutResultBase64Caption", 0, 0, 0, 0, 0);
    labelResultBase64Caption = new QLabel(frameResultBase64Caption);
    labelResultBase64Caption->setObjectName(name("labelResultBase64Caption"));
    horizontalLayoutResultBase64Caption->addWidget(labelResultBase64Caption);
    verticalLayoutResultBase64->addWidget(frameResultBase64Caption);
    frameHashBase64 = makeUnboundedFrame(frameResultBase64, "frameHashBase64");
    frameHashBase64->setMinimumSize(QSize(0, 0));
    horizontalLayoutHashBase64 = namedLayout<QHBoxLayout>(frameHashBase64, "horizontalLayoutHashBase64", 4, 0, 0, 0, 0);
    // Written and cleared together with the hex field, so the two show the same digest or are both
    // empty.
    plainTextEditHashBase64 = makeHashField(frameHashBase64, "plainTextEditHashBase64");
    horizontalLayoutHashBase64->addWidget(plainTextEditHashBase64);
    frameCopyHashBase64 = makeCopyFrame(frameHashBase64, "frameCopyHashBase64");
    verticalLayoutCopyHashBase64 =
        namedLayout<QVBoxLayout>(frameCopyHashBase64, "verticalLayoutCopyHashBase64", 0, 0, 0, 0, 0);
    buttonCopyHashBase64 = makeIconButton(frameCopyHashBase64, "buttonCopyHashBase64", iconOf(":/brevinor/copy.ico"));
    verticalLayoutCopyHashBase64->addWidget(buttonCopyHashBase64);
    // The 23 is only a preferred height, as the 19 in the hex column is; the Expanding policy lets
    // both grow.
    verticalLayoutCopyHashBase64->addItem(new QSpacerItem(20, 23, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayoutHashBase64->addWidget(frameCopyHashBase64);
    verticalLayoutResultBase64->addWidget(frameHashBase64);
    verticalLayoutResultContent->addWidget(frameResultBase64);

    verticalLayoutOutputFile->addWidget(frameResultContent);
    verticalLayoutMain->addWidget(frameResult);
}

// Needs the actions from createActions. An action shown in several places stays one object: when
// setInputControlsEnabled disables actionHash_Calculate, its menu entry, its toolbar button and
// its F5 shortcut all go off together.
void CMainWindow::createBars(QMainWindow* window)
{
    menuBar = new QMenuBar(window);
    menuBar->setObjectName(name("menuBar"));
    // Only a starting value, as wide as the initial window; once setMenuBar hands the bar over,
    // the window's own layout places it.
    menuBar->setGeometry(QRect(0, 0, 613, 26));
    menuFile = new QMenu(menuBar);
    menuFile->setObjectName(name("menuFile"));
    // The field says Encryption, but retranslateUi titles this menu Hash, and it holds the
    // calculation, algorithm and copy actions.
    menuEncryption = new QMenu(menuBar);
    menuEncryption->setObjectName(name("menuEncryption"));
    menuTools = new QMenu(menuBar);
    menuTools->setObjectName(name("menuTools"));
    menuHelp = new QMenu(menuBar);
    menuHelp->setObjectName(name("menuHelp"));
    window->setMenuBar(menuBar);

    toolBar = new QToolBar(window);
    toolBar->setObjectName(name("toolBar"));
    // Neither movable nor floatable, so the user cannot drag the toolbar away from the top edge.
    toolBar->setMovable(false);
    toolBar->setIconSize(QSize(32, 32));
    toolBar->setFloatable(false);
    window->addToolBar(Qt::TopToolBarArea, toolBar);

    statusBar = new QStatusBar(window);
    statusBar->setObjectName(name("statusBar"));
    statusBar->setSizeGripEnabled(true);
    window->setStatusBar(statusBar);

    // A menu appears in the bar through its menuAction, in the order of these calls; the entry
    // takes its title when retranslateUi sets one on the menu.
    menuBar->addAction(menuFile->menuAction());
    menuBar->addAction(menuEncryption->menuAction());
    menuBar->addAction(menuTools->menuAction());
    menuBar->addAction(menuHelp->menuAction());

    menuFile->addAction(actionFile_AddFile);
    menuFile->addSeparator();
    menuFile->addAction(actionFile_InputDir);
    menuFile->addSeparator();
    menuFile->addAction(actionFile_Exit);

    menuEncryption->addAction(actionHash_Calculate);
    // setInputControlsEnabled leaves this action alone, so menu, toolbar and F8 can still end a
    // calculation while the start is disabled.
    menuEncryption->addAction(actionHash_Stop);
    menuEncryption->addSeparator();
    menuEncryption->addAction(actionHash_selectAlgorithm);
    menuEncryption->addSeparator();
    menuEncryption->addAction(actionHash_copyHexHash);
    menuEncryption->addAction(actionHash_copyBase64Hash);

    menuTools->addAction(actionTools_showHideToolbar);
    menuTools->addAction(actionTools_KeyboardShortcuts);
    menuTools->addSeparator();
    menuTools->addAction(actionTools_Options);

    menuHelp->addAction(actionHelp_HomePage);
    menuHelp->addAction(actionHelp_SupportEmail);
    menuHelp->addAction(actionHelp_Donate);
    menuHelp->addAction(actionHelp_About);

    toolBar->addAction(actionHash_Calculate);
    toolBar->addAction(actionHash_Stop);
    toolBar->addSeparator();
    toolBar->addAction(actionFile_AddFile);
    toolBar->addSeparator();
    // Options gets no tooltip in retranslateUi, so Qt falls back to its text; the other three
    // toolbar actions have tooltips of their own.
    toolBar->addAction(actionTools_Options);
}

// Looks each text up under the context CMainWindow with the English text as key. The context and
// the keys must match the translation files: after a change to either, the lookup finds nothing
// and the English text is shown. It changes texts only, so it can run again after a change of
// language.
void CMainWindow::retranslateUi(QMainWindow* window)
{
    window->setWindowTitle(QCoreApplication::translate("CMainWindow", "Brevinor"));
    actionFile_AddFile->setText(QCoreApplication::translate("CMainWindow", "Add file"));
    actionFile_AddFile->setToolTip(QCoreApplication::translate("CMainWindow", "Add file to calculate hash"));
    // The key sequence is translated too, so a language can bring its own keys. A translation must
    // remain a name that QKeySequence can read, or the action loses its shortcut.
    actionFile_AddFile->setShortcut(QKeySequence(QCoreApplication::translate("CMainWindow", "Ctrl+O")));
    actionFile_Exit->setText(QCoreApplication::translate("CMainWindow", "Exit"));
    actionHash_Calculate->setText(QCoreApplication::translate("CMainWindow", "Calculate"));
    actionHash_Calculate->setToolTip(QCoreApplication::translate("CMainWindow", "Start hash calculation"));
    actionHash_Calculate->setShortcut(QKeySequence(QCoreApplication::translate("CMainWindow", "F5")));
    actionHash_Stop->setText(QCoreApplication::translate("CMainWindow", "Stop"));
    actionHash_Stop->setToolTip(QCoreApplication::translate("CMainWindow", "Stop hash calculation"));
    actionHash_Stop->setShortcut(QKeySequence(QCoreApplication::translate("CMainWindow", "F8")));
    actionHelp_HomePage->setText(QCoreApplication::translate("CMainWindow", "Home page"));
    actionHelp_SupportEmail->setText(QCoreApplication::translate("CMainWindow", "Support email"));
    actionHelp_Donate->setText(QCoreApplication::translate("CMainWindow", "Donate"));
    actionHelp_About->setText(QCoreApplication::translate("CMainWindow", "About ..."));
    actionTools_KeyboardShortcuts->setText(QCoreApplication::translate("CMainWindow", "Keyboard shortcuts ..."));
    actionTools_Options->setText(QCoreApplication::translate("CMainWindow", "Options"));
    actionFile_InputDir->setText(QCoreApplication::translate("CMainWindow", "Open containing folder"));
    actionFile_InputDir->setShortcut(QKeySequence(QCoreApplication::translate("CMainWindow", "Ctrl+F9")));
    actionHash_copyHexHash->setText(QCoreApplication::translate("CMainWindow", "Copy HEX hash to clipboard"));
    actionHash_copyBase64Hash->setText(QCoreApplication::translate("CMainWindow", "Copy Base64 hash to clipboard"));
    actionHash_selectAlgorithm->setText(QCoreApplication::translate("CMainWindow", "Select algorithm ..."));
    actionHash_selectAlgorithm->setToolTip(QCoreApplication::translate("CMainWindow", "Select algorithm to calculate hash"));
    actionTools_showHideToolbar->setText(QCoreApplication::translate("CMainWindow", "Show/hide toolbar"));

    labelInputFileCaption->setText(QCoreApplication::translate("CMainWindow", "File to calculate hash"));
    buttonDefineInputFile->setToolTip(QCoreApplication::translate("CMainWindow", "Add file to calculate hash"));
    // Icon buttons keep an empty text; a label would have to share the 38 pixels with the icon.
    buttonDefineInputFile->setText(QString());
    buttonGotoInputDir->setToolTip(QCoreApplication::translate("CMainWindow", "Open containing folder"));
    buttonGotoInputDir->setText(QString());
    // Resets the caption to its plain form. If a digest is on show when this runs again, the
    // algorithm name in brackets is gone until updateResultCaption puts it back.
    labelResultCaption->setText(QCoreApplication::translate("CMainWindow", "Calculated hash for the file"));
    labelResultHexCaption->setText(QCoreApplication::translate("CMainWindow", "HEX hash value:"));
    buttonCopyHashHex->setToolTip(QCoreApplication::translate("CMainWindow", "Copy the text (HEX hash value) to the clipboard"));
    buttonCopyHashHex->setText(QString());
    labelResultBase64Caption->setText(QCoreApplication::translate("CMainWindow", "Base64 hash value:"));
    buttonCopyHashBase64->setToolTip(QCoreApplication::translate("CMainWindow", "Copy the text (Base64 hash value) to the clipboard"));
    buttonCopyHashBase64->setText(QString());

    menuFile->setTitle(QCoreApplication::translate("CMainWindow", "File"));
    menuEncryption->setTitle(QCoreApplication::translate("CMainWindow", "Hash"));
    menuTools->setTitle(QCoreApplication::translate("CMainWindow", "Tools"));
    menuHelp->setTitle(QCoreApplication::translate("CMainWindow", "Help"));
    // The title is not drawn on the docked toolbar, but Qt uses it as the toolbar's entry in the
    // window's context menu.
    toolBar->setWindowTitle(QCoreApplication::translate("CMainWindow", "toolBar"));
    toolBar->setToolTip(QString());
}

} // namespace Ui
