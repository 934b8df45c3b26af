// The algorithm selection dialog, run modally and answered by a timer.
#include "app/algorithms/hash_alg_catalogue.h"
#include "app/dialogs/select_algorithm_dialog.h"
#include "modal_answer.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

class SelectAlgorithmDialogTest : public ::testing::Test {
protected:
    void SetUp() override { catalogue.fill(); }

    template <typename T>
    static T* child(QWidget* dialog, const char* name)
    {
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }

    thisapp::CHashAlgCatalogue catalogue;
};

TEST_F(SelectAlgorithmDialogTest, OpensOnTheGivenAlgorithmAndOkReturnsTheRowAndAsDefault)
{
    CSelectAlgorithmDialog dialog;
    dialog.setAlgorithmProvider(&catalogue);
    dialog.setSelectedAlgorithm({1, 53});
    QString labelAtOpen;
    int rowAtOpen = -1;
    bool tickedAtOpen = true;
    QWidget* shown = &dialog;
    EXPECT_EQ(execAnswered(dialog,
                           [&] {
                               auto* list = child<QListWidget>(shown, "listWidgetSelectAlg");
                               labelAtOpen = child<QLabel>(shown, "labelSelectAlg")->text();
                               rowAtOpen = list->currentRow();
                               tickedAtOpen = child<QCheckBox>(shown, "checkBoxAsDefault")->isChecked();
                               list->setCurrentRow(20); // Skein512-512
                               child<QCheckBox>(shown, "checkBoxAsDefault")->setChecked(true);
                               QTest::mouseClick(child<QPushButton>(shown, "buttonOk"), Qt::LeftButton);
                           }),
              QDialog::Accepted);
    EXPECT_EQ(labelAtOpen, QStringLiteral("Algorithm: RIPEMD-320"));
    EXPECT_EQ(rowAtOpen, 14);
    EXPECT_FALSE(tickedAtOpen);
    EXPECT_EQ(dialog.selectedAlgorithm(), (SHashAlgId{300, 105}));
    EXPECT_TRUE(dialog.isUseAsDefault());
    EXPECT_EQ(child<QListWidget>(&dialog, "listWidgetSelectAlg")->item(20)->text(),
              QStringLiteral("Skein512-512 (64-byte)"));
}

TEST_F(SelectAlgorithmDialogTest, CancelAndEscapeKeepTheValuesSetBefore)
{
    struct SCase {
        const char* name;
        std::function<void(QWidget*)> leave;
    };
    const SCase cases[] = {
        {"Cancel", [](QWidget* shown) { QTest::mouseClick(child<QPushButton>(shown, "buttonCancel"), Qt::LeftButton); }},
        {"Escape", [](QWidget* shown) { QTest::keyClick(shown, Qt::Key_Escape); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSelectAlgorithmDialog dialog;
        dialog.setAlgorithmProvider(&catalogue);
        dialog.setSelectedAlgorithm({300, 100});
        QWidget* shown = &dialog;
        EXPECT_EQ(execAnswered(dialog,
                               [&] {
                                   child<QListWidget>(shown, "listWidgetSelectAlg")->setCurrentRow(3);
                                   child<QCheckBox>(shown, "checkBoxAsDefault")->setChecked(true);
                                   c.leave(shown);
                               }),
                  QDialog::Rejected);
        EXPECT_EQ(dialog.selectedAlgorithm(), (SHashAlgId{300, 100}));
        EXPECT_FALSE(dialog.isUseAsDefault());
    }
}

TEST_F(SelectAlgorithmDialogTest, UnlistedAlgorithmOpensOnTheFirstRowAndSecondShowChangesNothing)
{
    CSelectAlgorithmDialog dialog;
    dialog.setAlgorithmProvider(&catalogue);
    dialog.setSelectedAlgorithm({300, 11});
    dialog.show();
    auto* list = child<QListWidget>(&dialog, "listWidgetSelectAlg");
    QTRY_VERIFY_WITH_TIMEOUT(list->count() == 32, 5000);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(child<QLabel>(&dialog, "labelSelectAlg")->text(), QStringLiteral("Algorithm: SHA1"));

    list->setCurrentRow(5);
    EXPECT_EQ(child<QLabel>(&dialog, "labelSelectAlg")->text(), QStringLiteral("Algorithm: SHA3-224 (Keccak)"));
    dialog.hide();
    dialog.setSelectedAlgorithm({1, 1});
    dialog.show();
    EXPECT_EQ(list->count(), 32);
    EXPECT_EQ(list->currentRow(), 5);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
}

TEST_F(SelectAlgorithmDialogTest, WithoutProviderTheListStaysEmptyAndOkGivesNoAlgorithm)
{
    CSelectAlgorithmDialog dialog;
    EXPECT_EQ(execAnswered(dialog,
                           [&] { QTest::mouseClick(child<QPushButton>(&dialog, "buttonOk"), Qt::LeftButton); }),
              QDialog::Accepted);
    EXPECT_EQ(dialog.selectedAlgorithm(), (SHashAlgId{}));
    EXPECT_EQ(child<QLabel>(&dialog, "labelSelectAlg")->text(), QStringLiteral("Algorithm:"));
}

} // namespace
