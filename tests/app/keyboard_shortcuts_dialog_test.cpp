// The keyboard-shortcuts help: the exact list, its bold keys, and that
// nothing from outside can change its markup.
#include "app/dialogs/keyboard_shortcuts_dialog.h"
#include "app/resources_init.h"

#include "app_name_scope.h"
#include "modal_answer.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// Finds the text box by object name. gtest's ASSERT macros need a function that returns void, so a
// missing box is recorded as a failure here and null goes back to the caller.
QTextEdit* details(QDialog& dialog)
{
    auto* edit = dialog.findChild<QTextEdit*>(QStringLiteral("textEditDetails"));
    EXPECT_NE(edit, nullptr);
    return edit;
}

// A cursor's charFormat() describes the character before it, hence position + 1: for position 0
// the cursor stands at 1 and reports on the first character.
bool boldAt(QTextEdit* edit, int position)
{
    QTextCursor cursor(edit->document());
    cursor.setPosition(position + 1);
    return cursor.charFormat().fontWeight() >= QFont::Bold;
}

} // namespace

// Checks the dialog before and after its first show, since the text is built by the show and the
// box is empty until then.
TEST(KeyboardShortcutsDialog, ListsTheShortcutsWithBoldKeysWithoutTranslation)
{
    AppNameScope identity;
    // The resources have to be registered before the dialog is made, as its icon is checked below.
    quarvel::initResources();
    CkeyboardShortcutInfoDialog dialog(nullptr);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("CkeyboardShortcutInfoDialog"));
    EXPECT_FALSE(dialog.windowIcon().isNull());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Keyboard shortcuts"));
    EXPECT_EQ(dialog.size(), QSize(400, 250));
    EXPECT_EQ(dialog.minimumSize(), QSize(400, 250));
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    QTextEdit* edit = details(dialog);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(edit->toPlainText().isEmpty());

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QString expected = QStringLiteral("This is a list of keyboard shortcuts in Brevinor.\n"
                                            "\n"
                                            "'F5' - Start hash calculation\n"
                                            "'F8' - Stop hash calculation\n"
                                            "'Ctrl+F9' (Cmd+F9) - Open containing folder\n"
                                            "'Ctrl+O' (Cmd+O) - Add file to calculate hash\n"
                                            "'Ctrl+N' (Cmd+N) - Add file to calculate hash\n");
    EXPECT_EQ(edit->toPlainText(), expected);

    // Keys bold, the dash and the description not.
    const QString text = edit->toPlainText();
    for (const char* key : {"'F5'", "'F8'", "'Ctrl+F9' (Cmd+F9)", "'Ctrl+O' (Cmd+O)", "'Ctrl+N' (Cmd+N)"}) {
        const int at = text.indexOf(QString::fromLatin1(key));
        ASSERT_GE(at, 0) << key;
        // One past the key's last character. For "'F5'" that is at + 4, the blank, so end + 1 is
        // the dash, which must not be bold.
        const int end = at + int(qstrlen(key));
        EXPECT_TRUE(boldAt(edit, at)) << key;
        EXPECT_TRUE(boldAt(edit, end - 1)) << key;
        EXPECT_FALSE(boldAt(edit, end + 1)) << key;
    }
    EXPECT_FALSE(boldAt(edit, 0));

    // A later show leaves the text as the first show built it.
    AppNameScope other(QStringLiteral("Other"));
    // The application now has another name, so a text built anew on this show would differ from
    // the expected one.
    dialog.hide();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(edit->toPlainText(), expected);
}

TEST(KeyboardShortcutsDialog, ANameWithMarkupCharactersShowsAsWritten)
{
    // Taken as markup, "<b>" would vanish and turn the rest bold, and "&amp;" would shrink to "&".
    AppNameScope identity(QStringLiteral("A<b>&amp;"));
    CkeyboardShortcutInfoDialog dialog(nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTextEdit* edit = details(dialog);
    EXPECT_TRUE(edit->toPlainText().startsWith(QStringLiteral("This is a list of keyboard shortcuts in A<b>&amp;.\n\n")));
    // The name starts at position 40, so 45 is the "a" of "&amp;", which a working "<b>" tag would
    // have made bold.
    EXPECT_FALSE(boldAt(edit, 45));
}

// Each answer gets a dialog of its own, so the result of the first cannot carry over to the
// second.
TEST(KeyboardShortcutsDialog, OkAcceptsAndEscapeRejects)
{
    {
        CkeyboardShortcutInfoDialog dialog(nullptr);
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("buttonOk"));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        EXPECT_EQ(execAnswered(dialog, [ok] { QTest::mouseClick(ok, Qt::LeftButton); }), QDialog::Accepted);
    }
    {
        CkeyboardShortcutInfoDialog dialog(nullptr);
        EXPECT_EQ(execAnswered(dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); }), QDialog::Rejected);
    }
}
