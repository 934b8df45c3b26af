// The main window's form built on a bare QMainWindow: its objects, their
// classes and parents, the actions, menus and tool bar.
#include "app/frames/drop_targets.h"
#include "app/main_window/ui_main_window.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextEdit>
#include <QToolBar>

namespace {

// Builds the main window's form on a plain QMainWindow and compares the result with expected
// tables and literals. The fixture runs setupUi before each test, so a test starts from a fresh
// form and changes made by one never reach another. Objects are mostly reached by object name
// through the window, as the program's own lookups do, and some through the members of ui, which
// setupUi has to fill first. The window is never shown, so sizes are the ones the form sets.
// Adding, renaming or moving an object in the form means changing the matching table row or name
// list here.
class MainWindowFormTest : public ::testing::Test {
protected:
    void SetUp() override { ui.setupUi(&window); }

    // Finds an object of the form by name, or gives null when there is none, which callers must
    // check before use. The const_cast is needed because the method is const while callers get a
    // plain QObject pointer.
    QObject* object(const QString& name) const
    {
        // findChild looks only at descendants, never at the object it is called on, so the window
        // itself needs this branch. Without it the rows whose parent is "CMainWindow" would find
        // no parent.
        if (name == QLatin1String("CMainWindow"))
            return const_cast<QMainWindow*>(&window);
        return window.findChild<QObject*>(name);
    }

    QMainWindow window;
    Ui::CMainWindow ui;
};

// Object name, class, and the object it hangs from: the parent widget for a
// widget, the widget a layout is set on for a layout.
struct SObjectRow {
    const char* name;
    const char* className;
    // Also an object name, resolved through object(), so a misspelt parent fails as a missing
    // object.
    const char* parent;
};

// Row order does not matter, since ObjectTable looks up each row by name. An object of the form
// that has no row here is not noticed by that test.
const SObjectRow objectTable[] = {
    {"centralWidget", "QWidget", "CMainWindow"},
    {"verticalLayoutMain", "QVBoxLayout", "centralWidget"},
    {"frameInputFile", "CDragDropFrame", "centralWidget"},
    {"verticalLayoutInputFile", "QVBoxLayout", "frameInputFile"},
    {"frameInputFileCaption", "QFrame", "frameInputFile"},
    {"horizontalLayoutInputFileCaption", "QHBoxLayout", "frameInputFileCaption"},
    {"labelInputFileCaption", "QLabel", "frameInputFileCaption"},
    {"frameInputFileContent", "QFrame", "frameInputFile"},
    {"verticalLayoutInputFileContent", "QVBoxLayout", "frameInputFileContent"},
    {"frameSelectInputFile", "QFrame", "frameInputFileContent"},
    {"horizontalLayoutSelectInputFile", "QHBoxLayout", "frameSelectInputFile"},
    {"lineEditInput", "CLineEditForFile", "frameSelectInputFile"},
    {"buttonDefineInputFile", "QPushButton", "frameSelectInputFile"},
    {"buttonGotoInputDir", "QPushButton", "frameSelectInputFile"},
    {"textEditInputFileDetails", "QTextEdit", "frameInputFileContent"},
    {"frameResult", "QFrame", "centralWidget"},
    {"verticalLayoutOutputFile", "QVBoxLayout", "frameResult"},
    {"frameResultCaption", "QFrame", "frameResult"},
    {"horizontalLayoutOutputFileCaption", "QHBoxLayout", "frameResultCaption"},
    {"labelResultCaption", "QLabel", "frameResultCaption"},
    {"frameResultContent", "QFrame", "frameResult"},
    {"verticalLayoutResultContent", "QVBoxLayout", "frameResultContent"},
    {"frameResultHex", "QFrame", "frameResultContent"},
    {"verticalLayoutResultHex", "QVBoxLayout", "frameResultHex"},
    {"frameResultHexCaption", "QFrame", "frameResultHex"},
    {"horizontalLayoutResultHexCaption", "QHBoxLayout", "frameResultHexCaption"},
    {"labelResultHexCaption", "QLabel", "frameResultHexCaption"},
    {"frameHashHex", "QFrame", "frameResultHex"},
    {"horizontalLayoutHashHex", "QHBoxLayout", "frameHashHex"},
    {"plainTextEditHashHex", "QPlainTextEdit", "frameHashHex"},
    {"frameCopyHashHex", "QFrame", "frameHashHex"},
    {"verticalLayoutCopyHashHex", "QVBoxLayout", "frameCopyHashHex"},
    {"buttonCopyHashHex", "QPushButton", "frameCopyHashHex"},
    {"frameResultBase64", "QFrame", "frameResultContent"},
    {"verticalLayoutResultBase64", "QVBoxLayout", "frameResultBase64"},
    {"frameResultBase64Caption", "QFrame", "frameResultBase64"},
    {"horizontalLayoutResultBase64Caption", "QHBoxLayout", "frameResultBase64Caption"},
    {"labelResultBase64Caption", "QLabel", "frameResultBase64Caption"},
    {"frameHashBase64", "QFrame", "frameResultBase64"},
    {"horizontalLayoutHashBase64", "QHBoxLayout", "frameHashBase64"},
    {"plainTextEditHashBase64", "QPlainTextEdit", "frameHashBase64"},
    {"frameCopyHashBase64", "QFrame", "frameHashBase64"},
    {"verticalLayoutCopyHashBase64", "QVBoxLayout", "frameCopyHashBase64"},
    {"buttonCopyHashBase64", "QPushButton", "frameCopyHashBase64"},
    {"menuBar", "QMenuBar", "CMainWindow"},
    {"menuFile", "QMenu", "menuBar"},
    {"menuEncryption", "QMenu", "menuBar"},
    {"menuTools", "QMenu", "menuBar"},
    {"menuHelp", "QMenu", "menuBar"},
    {"toolBar", "QToolBar", "CMainWindow"},
    {"statusBar", "QStatusBar", "CMainWindow"},
};

TEST_F(MainWindowFormTest, ObjectTable)
{
    for (const SObjectRow& row : objectTable) {
        SCOPED_TRACE(row.name);
        QObject* found = object(QString::fromLatin1(row.name));
        // An assertion that ends the whole test: the lines below dereference the pointer, and rows
        // after a missing object are not checked in that run.
        ASSERT_NE(found, nullptr);
        // This is the object's exact class, so a base or derived class does not pass: a plain
        // QFrame in place of the CDragDropFrame of "frameInputFile" fails here.
        EXPECT_STREQ(found->metaObject()->className(), row.className);
        QObject* expectedParent = object(QString::fromLatin1(row.parent));
        ASSERT_NE(expectedParent, nullptr);
        if (auto* layout = qobject_cast<QLayout*>(found)) {
            // parentWidget() climbs through enclosing layouts, so a layout nested in another would
            // pass this check too. The next one settles it: the widget's own top layout must be
            // this very object.
            EXPECT_EQ(layout->parentWidget(), expectedParent);
            // The cast is unchecked and relies on the table: a row for a layout must name a widget
            // as its parent.
            EXPECT_EQ(static_cast<QWidget*>(expectedParent)->layout(), layout);
        } else {
            // Widgets are compared by their direct QObject parent, so one that sits a level too
            // deep or too high fails.
            EXPECT_EQ(found->parent(), expectedParent);
        }
        // Every frame-like object of the form is drawn without a frame.
        if (auto* frame = qobject_cast<QFrame*>(found);
            frame && !qobject_cast<QLabel*>(found) && !qobject_cast<QMenu*>(found)) {
            // Labels are left out although QLabel derives from QFrame. The text edits do come
            // under this check, because they are frames too, through QAbstractScrollArea.
            EXPECT_EQ(frame->frameShape(), QFrame::NoFrame);
        }
    }
    // The member of ui and the object found by name must be one and the same; the casts give both
    // sides of the comparison one type.
    EXPECT_EQ(static_cast<QObject*>(ui.lineEditInput), object(QStringLiteral("lineEditInput")));
    EXPECT_EQ(static_cast<QObject*>(ui.plainTextEditHashBase64), object(QStringLiteral("plainTextEditHashBase64")));
}

TEST_F(MainWindowFormTest, LayoutsHoldTheirChildrenInOrder)
{
    // Lists a layout's items by index, which for box layouts is the order along their direction.
    // An item without a widget is written as "spacer", and a nested layout would read the same.
    auto widgetsOf = [](QLayout* layout) {
        QStringList names;
        for (int i = 0; i < layout->count(); ++i)
            names << (layout->itemAt(i)->widget() ? layout->itemAt(i)->widget()->objectName() : QStringLiteral("spacer"));
        return names;
    };
    EXPECT_EQ(widgetsOf(ui.verticalLayoutMain), (QStringList{"frameInputFile", "frameResult"}));
    EXPECT_EQ(widgetsOf(ui.horizontalLayoutSelectInputFile),
              (QStringList{"lineEditInput", "buttonDefineInputFile", "buttonGotoInputDir"}));
    // The lists are compared whole, so an extra item or a spacer placed before the button fails as
    // well.
    EXPECT_EQ(widgetsOf(ui.verticalLayoutCopyHashHex), (QStringList{"buttonCopyHashHex", "spacer"}));
    EXPECT_EQ(widgetsOf(ui.verticalLayoutResultContent), (QStringList{"frameResultHex", "frameResultBase64"}));
}

struct SActionRow {
    const char* name;
    const char* text;
    const char* toolTip; // null: none set, Qt shows the text without its "..."
    // Parsed into a QKeySequence before the comparison, so keys are compared and not their
    // spelling.
    const char* shortcut;
};

// Row order matters here, unlike in objectTable: it must be the order in which the form creates
// the actions, so a new action needs its row at the same place.
const SActionRow actionTable[] = {
    {"actionFile_AddFile", "Add file", "Add file to calculate hash", "Ctrl+O"},
    {"actionFile_Exit", "Exit", nullptr, ""},
    {"actionHash_Calculate", "Calculate", "Start hash calculation", "F5"},
    {"actionHash_Stop", "Stop", "Stop hash calculation", "F8"},
    {"actionHelp_HomePage", "Home page", nullptr, ""},
    {"actionHelp_SupportEmail", "Support email", nullptr, ""},
    {"actionHelp_Donate", "Donate", nullptr, ""},
    {"actionHelp_About", "About ...", nullptr, ""},
    {"actionTools_KeyboardShortcuts", "Keyboard shortcuts ...", nullptr, ""},
    {"actionTools_Options", "Options", nullptr, ""},
    {"actionFile_InputDir", "Open containing folder", nullptr, "Ctrl+F9"},
    {"actionHash_copyHexHash", "Copy HEX hash to clipboard", nullptr, ""},
    {"actionHash_copyBase64Hash", "Copy Base64 hash to clipboard", nullptr, ""},
    {"actionHash_selectAlgorithm", "Select algorithm ...", "Select algorithm to calculate hash", ""},
    {"actionTools_showHideToolbar", "Show/hide toolbar", nullptr, ""},
};

TEST_F(MainWindowFormTest, ActionTableInOrder)
{
    // Direct children come in the order they were added to the window. Restricting the search to
    // them keeps out actions owned by the menus and the tool bar.
    const QList<QAction*> actions = window.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
    QStringList named;
    for (QAction* action : actions) {
        // Actions without an object name cannot be matched to a row and are passed over.
        if (!action->objectName().isEmpty())
            named << action->objectName();
    }
    QStringList expectedNames;
    for (const SActionRow& row : actionTable)
        expectedNames << QString::fromLatin1(row.name);
    // A mismatch here does not end the test, so the properties of each row are still compared
    // below.
    EXPECT_EQ(named, expectedNames);

    for (const SActionRow& row : actionTable) {
        SCOPED_TRACE(row.name);
        auto* action = window.findChild<QAction*>(QString::fromLatin1(row.name));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromLatin1(row.text));
        // The tool tip Qt derives from the text when none is set: "About ..." loses its dots,
        // leaving "About " with a trailing space, which trimming turns into "About".
        const QString shownText = QString::fromLatin1(row.text).remove(QStringLiteral("...")).trimmed();
        EXPECT_EQ(action->toolTip(), row.toolTip ? QString::fromLatin1(row.toolTip) : shownText);
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(row.shortcut)));
        // One action is a toggle, and it starts checked; the others must be neither checkable nor
        // checked.
        const bool toggle = action == ui.actionTools_showHideToolbar;
        EXPECT_EQ(action->isCheckable(), toggle);
        EXPECT_EQ(action->isChecked(), toggle);
    }
}

TEST_F(MainWindowFormTest, MenusAndToolBar)
{
    // Turns a menu's or bar's actions into names: "-" for a separator, the menu's object name for
    // an action that opens one, otherwise the action's own. The menu is asked before the action's
    // name so that the bar's entries read as "menuFile" and so on.
    auto entries = [](const QList<QAction*>& actions) {
        QStringList names;
        for (QAction* a : actions)
            names << (a->isSeparator() ? QStringLiteral("-") : a->menu() ? a->menu()->objectName() : a->objectName());
        return names;
    };
    EXPECT_EQ(entries(ui.menuBar->actions()), (QStringList{"menuFile", "menuEncryption", "menuTools", "menuHelp"}));
    EXPECT_EQ(entries(ui.menuFile->actions()),
              (QStringList{"actionFile_AddFile", "-", "actionFile_InputDir", "-", "actionFile_Exit"}));
    EXPECT_EQ(entries(ui.menuEncryption->actions()),
              (QStringList{"actionHash_Calculate", "actionHash_Stop", "-", "actionHash_selectAlgorithm", "-",
                           "actionHash_copyHexHash", "actionHash_copyBase64Hash"}));
    EXPECT_EQ(entries(ui.menuTools->actions()),
              (QStringList{"actionTools_showHideToolbar", "actionTools_KeyboardShortcuts", "-", "actionTools_Options"}));
    EXPECT_EQ(entries(ui.menuHelp->actions()), (QStringList{"actionHelp_HomePage", "actionHelp_SupportEmail",
                                                            "actionHelp_Donate", "actionHelp_About"}));
    EXPECT_EQ(entries(ui.toolBar->actions()), (QStringList{"actionHash_Calculate", "actionHash_Stop", "-",
                                                           "actionFile_AddFile", "-", "actionTools_Options"}));
    EXPECT_EQ(ui.menuFile->title(), QStringLiteral("File"));
    // Object name and title differ for this menu: code finds it as "menuEncryption", users see
    // "Hash".
    EXPECT_EQ(ui.menuEncryption->title(), QStringLiteral("Hash"));
    EXPECT_FALSE(ui.toolBar->isMovable());
    EXPECT_FALSE(ui.toolBar->isFloatable());
    EXPECT_EQ(ui.toolBar->iconSize(), QSize(32, 32));
    // The answer comes from the window, so it also shows that the tool bar was added to it and not
    // merely created as its child.
    EXPECT_EQ(window.toolBarArea(ui.toolBar), Qt::TopToolBarArea);
    // QMainWindow makes a menu bar or status bar on request when it has none, so a null check
    // would prove nothing; comparing pointers shows that the form's own are installed.
    EXPECT_EQ(window.menuBar(), ui.menuBar);
    EXPECT_EQ(window.statusBar(), ui.statusBar);
    EXPECT_TRUE(ui.statusBar->isSizeGripEnabled());
}

TEST_F(MainWindowFormTest, WindowAndFieldProperties)
{
    EXPECT_EQ(window.objectName(), QStringLiteral("CMainWindow"));
    EXPECT_EQ(window.size(), QSize(613, 505));
    EXPECT_EQ(window.minimumSize(), QSize(500, 0));
    // The texts in this test are the English ones, so they hold only while no translator for
    // another language is installed in the process.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Brevinor"));
    EXPECT_EQ(window.locale(), QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(window.toolButtonStyle(), Qt::ToolButtonTextUnderIcon);

    EXPECT_TRUE(ui.plainTextEditHashHex->isReadOnly());
    EXPECT_TRUE(ui.plainTextEditHashBase64->isReadOnly());
    EXPECT_TRUE(ui.textEditInputFileDetails->isReadOnly());
    EXPECT_EQ(ui.textEditInputFileDetails->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(ui.textEditInputFileDetails->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_TRUE(ui.textEditInputFileDetails->font().italic());
    EXPECT_TRUE(ui.labelResultCaption->font().bold());
    EXPECT_EQ(ui.labelResultCaption->text(), QStringLiteral("Calculated hash for the file"));
    EXPECT_EQ(ui.buttonCopyHashHex->toolTip(), QStringLiteral("Copy the text (HEX hash value) to the clipboard"));
    EXPECT_TRUE(ui.buttonCopyHashHex->text().isEmpty());
    EXPECT_EQ(ui.buttonCopyHashHex->iconSize(), QSize(32, 32));
    EXPECT_EQ(ui.buttonDefineInputFile->maximumSize(), QSize(38, 38));
    EXPECT_FALSE(ui.lineEditInput->hasFrame());
    EXPECT_EQ(ui.frameInputFile->minimumHeight(), 175);
    EXPECT_EQ(ui.frameResult->maximumHeight(), 400);
    // Compared as text, so even a change of spacing in the style sheet fails.
    EXPECT_EQ(ui.frameInputFileCaption->styleSheet(), QStringLiteral("background-color: rgb(79, 93, 115);"));

    // A second pass rewrites every text, including one the window extended.
    ui.labelResultCaption->setText(QStringLiteral("changed"));
    // Whoever adds to a text, as the main window does with the algorithm's name in this caption,
    // has to add it again after this call.
    ui.retranslateUi(&window);
    EXPECT_EQ(ui.labelResultCaption->text(), QStringLiteral("Calculated hash for the file"));
}

} // namespace
