/*
 * Holds the pointers to a main window's actions, widgets, layouts and bars, and declares the
 * routines that create and label them. A new object contains only null pointers, so setupUi has to
 * run before a member is used or retranslateUi is called. The work is split into private steps
 * that share their results through the members rather than through return values. Forward
 * declarations are enough here because only pointers are held; code that calls into a widget must
 * include that widget's own header.
 */
#pragma once
// The main window's form, shaped as Qt's user-interface compiler would write
// it: it builds and labels; every connection is the window's own.

class CDragDropFrame;
// Declared at global scope, outside Ui: a class of this name defined inside a namespace would be a
// different type, and the pointer below would not accept it.
class CLineEditForFile;
class QAction;
class QFrame;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTextEdit;
class QToolBar;
class QVBoxLayout;
class QWidget;

namespace Ui {

// The Ui namespace lets a window class outside it also be called CMainWindow without a clash. No
// destructor is declared, so destroying this object deletes none of the objects it points to; in
// Qt, a parent deletes its children. A copy would hold the same pointers, not a second form.
class CMainWindow {
public:
    // A QAction can sit in a menu and on a toolbar at once, so changing its text or enabled state
    // here shows in each place it was added.
    QAction* actionFile_AddFile = nullptr;
    QAction* actionFile_Exit = nullptr;
    QAction* actionHash_Calculate = nullptr;
    QAction* actionHash_Stop = nullptr;
    QAction* actionHelp_HomePage = nullptr;
    QAction* actionHelp_SupportEmail = nullptr;
    QAction* actionHelp_Donate = nullptr;
    QAction* actionHelp_About = nullptr;
    QAction* actionTools_KeyboardShortcuts = nullptr;
    QAction* actionTools_Options = nullptr;
    QAction* actionFile_InputDir = nullptr;
    QAction* actionHash_copyHexHash = nullptr;
    QAction* actionHash_copyBase64Hash = nullptr;
    QAction* actionHash_selectAlgorithm = nullptr;
    QAction* actionTools_showHideToolbar = nullptr;

    // These pointers are not cleared when Qt deletes the widgets with their parent, so they must
    // not be used after the window's children are gone.
    QWidget* centralWidget = nullptr;
    QVBoxLayout* verticalLayoutMain = nullptr;
    CDragDropFrame* frameInputFile = nullptr;
    QVBoxLayout* verticalLayoutInputFile = nullptr;
    QFrame* frameInputFileCaption = nullptr;
    QHBoxLayout* horizontalLayoutInputFileCaption = nullptr;
    QLabel* labelInputFileCaption = nullptr;
    QFrame* frameInputFileContent = nullptr;
    QVBoxLayout* verticalLayoutInputFileContent = nullptr;
    QFrame* frameSelectInputFile = nullptr;
    QHBoxLayout* horizontalLayoutSelectInputFile = nullptr;
    CLineEditForFile* lineEditInput = nullptr;
    QPushButton* buttonDefineInputFile = nullptr;
    QPushButton* buttonGotoInputDir = nullptr;
    QTextEdit* textEditInputFileDetails = nullptr;
    QFrame* frameResult = nullptr;
    QVBoxLayout* verticalLayoutOutputFile = nullptr;
    QFrame* frameResultCaption = nullptr;
    QHBoxLayout* horizontalLayoutOutputFileCaption = nullptr;
    QLabel* labelResultCaption = nullptr;
    QFrame* frameResultContent = nullptr;
    QVBoxLayout* verticalLayoutResultContent = nullptr;
    QFrame* frameResultHex = nullptr;
    QVBoxLayout* verticalLayoutResultHex = nullptr;
    QFrame* frameResultHexCaption = nullptr;
    QHBoxLayout* horizontalLayoutResultHexCaption = nullptr;
    QLabel* labelResultHexCaption = nullptr;
    QFrame* frameHashHex = nullptr;
    QHBoxLayout* horizontalLayoutHashHex = nullptr;
    QPlainTextEdit* plainTextEditHashHex = nullptr;
    QFrame* frameCopyHashHex = nullptr;
    QVBoxLayout* verticalLayoutCopyHashHex = nullptr;
    QPushButton* buttonCopyHashHex = nullptr;
    QFrame* frameResultBase64 = nullptr;
    QVBoxLayout* verticalLayoutResultBase64 = nullptr;
    QFrame* frameResultBase64Caption = nullptr;
    QHBoxLayout* horizontalLayoutResultBase64Caption = nullptr;
    QLabel* labelResultBase64Caption = nullptr;
    QFrame* frameHashBase64 = nullptr;
    QHBoxLayout* horizontalLayoutHashBase64 = nullptr;
    QPlainTextEdit* plainTextEditHashBase64 = nullptr;
    QFrame* frameCopyHashBase64 = nullptr;
    QVBoxLayout* verticalLayoutCopyHashBase64 = nullptr;
    QPushButton* buttonCopyHashBase64 = nullptr;

    QMenuBar* menuBar = nullptr;
    QMenu* menuFile = nullptr;
    QMenu* menuEncryption = nullptr;
    QMenu* menuTools = nullptr;
    QMenu* menuHelp = nullptr;
    QToolBar* toolBar = nullptr;
    QStatusBar* statusBar = nullptr;

    void setupUi(QMainWindow* window);
    // Separate from setupUi and public, so texts can be set again on existing widgets, for
    // instance after a language change, without rebuilding the form.
    void retranslateUi(QMainWindow* window);

private:
    void createActions(QMainWindow* window);
    // Takes no window, unlike createActions and createBars, so whatever parent or layout it needs
    // has to come from a member that is already set.
    void createInputArea();
    void createResultArea();
    void createBars(QMainWindow* window);
};

} // namespace Ui
