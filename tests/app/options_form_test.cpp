// The options dialog's form as it stands after setupUi: every named object
// with its class, parent, layout and page; sizes, spacers, texts and the
// focus order.
#include "app/dialogs/link_html.h"
#include "app/dialogs/ui_options_dialog.h"
#include "app/resources_init.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QSet>
#include <QStackedWidget>

#include <memory>

namespace {

// Each TEST_F runs on a newly built fixture, so a test may change the dialog, as the radio button
// and retranslation checks do, without affecting the others. The form is examined as built and is
// not shown.
class OptionsFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before setupUi so that the resources are registered by the time the form loads its
        // icons and the picture on the About page.
        quarvel::initResources();
        dialog = std::make_unique<QDialog>();
        ui.setupUi(dialog.get());
    }

    // Searches the whole tree below the dialog, at any depth; the dialog itself is not among the
    // results. A missing name is recorded as a non-fatal failure and null is returned, so a caller
    // that goes on to dereference the result has to check it first.
    QObject* object(const char* name) const
    {
        QObject* found = dialog->findChild<QObject*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    template <typename T>
    T* widget(const char* name) const
    {
        // Null here means either that the name was not found, which object() has already reported,
        // or that the object is of another class, which only the caller's own check brings to
        // light.
        return qobject_cast<T*>(object(name));
    }

    // Owns the tree that setupUi builds under it. The pointers in `ui` refer into that tree and
    // are good only while this dialog lives.
    std::unique_ptr<QDialog> dialog;
    Ui::COptionsDialog ui;
};

// The nearest ancestor the form named itself (Qt's own inner widgets carry
// names beginning with "qt_").
QString namedParent(const QObject* object)
{
    // Starts at the parent, so an object is not reported as its own parent. Qt places a tab page
    // inside an inner stacked widget whose name begins with "qt_"; the climb steps over it, which
    // is why tabGeneral yields "tabWidget".
    for (QObject* p = object->parent(); p; p = p->parent())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QStringLiteral("qt_")))
            return p->objectName();
    // No named ancestor was found. The empty result matches no row, since every row of the table
    // names a parent.
    return QString();
}

// Qt's own inner objects: named "qt_..." or inside such an object.
bool insideQtWidget(const QObject* object)
{
    // Unlike namedParent(), this begins with the object itself, so that both the "qt_" widget and
    // whatever lies beneath it count as inner.
    for (const QObject* o = object; o; o = o->parent())
        if (o->objectName().startsWith(QStringLiteral("qt_")))
            return true;
    return false;
}

// What is expected of one named object. The strings are literals, and an empty string rather than
// null stands for "does not apply", because the test reads the first character of `layout`.
struct ObjectRow {
    const char* name;
    // The exact class from the meta-object, not a base: lineEditNetworkLogs has to be listed as
    // CMessageText.
    const char* className;
    // The nearest ancestor that namedParent() accepts, which need not be the direct QObject
    // parent.
    const char* parent; // a layout: the widget it is set on
    // Empty for layouts, and also for the tab pages, which the tab widget holds without a layout
    // of the form's.
    const char* layout; // a widget: the layout it is added to
    int page;           // index of the tab page it stands on, -1 for none
};

// Checked in both directions: each row must be found in the dialog, and each named object there,
// apart from Qt's inner ones, must have a row. A widget added to the form therefore needs a row
// here. Lookup goes by name, so names must be unique, while the order of the rows does not matter.
const ObjectRow objectTable[] = {
    {"verticalLayoutMain", "QVBoxLayout", "COptionsDialog", "", -1},
    {"tabWidget", "QTabWidget", "COptionsDialog", "verticalLayoutMain", -1},
    {"tabGeneral", "QWidget", "tabWidget", "", 0},
    {"verticalLayoutTabGeneral", "QVBoxLayout", "tabGeneral", "", 0},
    {"checkBoxIntergaretToContextMenu", "QCheckBox", "tabGeneral", "verticalLayoutTabGeneral", 0},
    {"checkBoxAddSendTo", "QCheckBox", "tabGeneral", "verticalLayoutTabGeneral", 0},
    {"frameLanguage", "QFrame", "tabGeneral", "verticalLayoutTabGeneral", 0},
    {"verticalLayoutLanguage", "QVBoxLayout", "frameLanguage", "", 0},
    {"labelLanguage", "QLabel", "frameLanguage", "verticalLayoutLanguage", 0},
    {"comboBoxLanguage", "QComboBox", "frameLanguage", "verticalLayoutLanguage", 0},
    {"frameShortcutKeys", "QFrame", "tabGeneral", "verticalLayoutTabGeneral", 0},
    {"verticalLayoutShortcutKeys", "QVBoxLayout", "frameShortcutKeys", "", 0},
    {"labelShortcutKeys", "QLabel", "frameShortcutKeys", "verticalLayoutShortcutKeys", 0},
    {"tableWidgetShortcutKeys", "QTableWidget", "frameShortcutKeys", "verticalLayoutShortcutKeys", 0},
    {"tabEncryption", "QWidget", "tabWidget", "", 1},
    {"verticalLayoutTabEncryption", "QVBoxLayout", "tabEncryption", "", 1},
    {"frameDefaultAlg", "QFrame", "tabEncryption", "verticalLayoutTabEncryption", 1},
    {"verticalLayoutDefaultAlg", "QVBoxLayout", "frameDefaultAlg", "", 1},
    {"labelDefaultAlg", "QLabel", "frameDefaultAlg", "verticalLayoutDefaultAlg", 1},
    {"comboBoxDefaultAlg", "QComboBox", "frameDefaultAlg", "verticalLayoutDefaultAlg", 1},
    {"checkBoxSetDefaultAlg", "QCheckBox", "tabEncryption", "verticalLayoutTabEncryption", 1},
    {"frameAutocopy", "QFrame", "tabEncryption", "verticalLayoutTabEncryption", 1},
    {"verticalLayoutAutocopy", "QVBoxLayout", "frameAutocopy", "", 1},
    {"labelAutocopy", "QLabel", "frameAutocopy", "verticalLayoutAutocopy", 1},
    {"frameAutocopyButtons", "QFrame", "frameAutocopy", "verticalLayoutAutocopy", 1},
    {"verticalLayoutAutocopyButtons", "QVBoxLayout", "frameAutocopyButtons", "", 1},
    {"radioButtonAutocopyNothing", "QRadioButton", "frameAutocopyButtons", "verticalLayoutAutocopyButtons", 1},
    {"radioButtonAutocopyHex", "QRadioButton", "frameAutocopyButtons", "verticalLayoutAutocopyButtons", 1},
    {"radioButtonAutocopyBase64", "QRadioButton", "frameAutocopyButtons", "verticalLayoutAutocopyButtons", 1},
    {"tabAdvanced", "QWidget", "tabWidget", "", 2},
    {"verticalLayoutTabAdvanced", "QVBoxLayout", "tabAdvanced", "", 2},
    {"frameLogLevel", "QFrame", "tabAdvanced", "verticalLayoutTabAdvanced", 2},
    {"verticalLayoutLogLevel", "QVBoxLayout", "frameLogLevel", "", 2},
    {"labelLogLevel", "QLabel", "frameLogLevel", "verticalLayoutLogLevel", 2},
    {"comboBoxLogLevel", "QComboBox", "frameLogLevel", "verticalLayoutLogLevel", 2},
    {"checkBoxUseLogFile", "QCheckBox", "tabAdvanced", "verticalLayoutTabAdvanced", 2},
    {"frameLogFile", "QFrame", "tabAdvanced", "verticalLayoutTabAdvanced", 2},
    {"horizontalLayoutLogFile", "QHBoxLayout", "frameLogFile", "", 2},
    {"labelLogFile", "QLabel", "frameLogFile", "horizontalLayoutLogFile", 2},
    {"lineEditLogFile", "QLineEdit", "frameLogFile", "horizontalLayoutLogFile", 2},
    {"frameViewLogs", "QFrame", "tabAdvanced", "verticalLayoutTabAdvanced", 2},
    {"verticalLayoutViewLogs", "QVBoxLayout", "frameViewLogs", "", 2},
    {"labelViewLogFile", "QLabel", "frameViewLogs", "verticalLayoutViewLogs", 2},
    {"tabNetwork", "QWidget", "tabWidget", "", 3},
    {"verticalLayoutNetwork", "QVBoxLayout", "tabNetwork", "", 3},
    {"frameNetworkComment", "QFrame", "tabNetwork", "verticalLayoutNetwork", 3},
    {"verticalLayoutNetworkComment", "QVBoxLayout", "frameNetworkComment", "", 3},
    {"label", "QLabel", "frameNetworkComment", "verticalLayoutNetworkComment", 3},
    {"frameNetworkProxy", "QFrame", "tabNetwork", "verticalLayoutNetwork", 3},
    {"verticalLayoutNetworkProxy", "QVBoxLayout", "frameNetworkProxy", "", 3},
    {"comboBoxProxyConfigType", "QComboBox", "frameNetworkProxy", "verticalLayoutNetworkProxy", 3},
    {"frameProxySettings", "QFrame", "frameNetworkProxy", "verticalLayoutNetworkProxy", 3},
    {"gridLayoutProxySettings", "QGridLayout", "frameProxySettings", "", 3},
    {"labelProxyPort", "QLabel", "frameProxySettings", "gridLayoutProxySettings", 3},
    {"lineEditProxyAddress", "QLineEdit", "frameProxySettings", "gridLayoutProxySettings", 3},
    {"lineEditProxyLogin", "QLineEdit", "frameProxySettings", "gridLayoutProxySettings", 3},
    {"lineEditProxyPassword", "QLineEdit", "frameProxySettings", "gridLayoutProxySettings", 3},
    {"lineEditProxyPort", "QLineEdit", "frameProxySettings", "gridLayoutProxySettings", 3},
    {"labelProxyLogin", "QLabel", "frameProxySettings", "gridLayoutProxySettings", 3},
    {"labelProxyAddress", "QLabel", "frameProxySettings", "gridLayoutProxySettings", 3},
    {"labelProxyPassword", "QLabel", "frameProxySettings", "gridLayoutProxySettings", 3},
    {"buttonCheckConnection", "QPushButton", "frameNetworkProxy", "verticalLayoutNetworkProxy", 3},
    {"buttonSystemProxySettings", "QPushButton", "frameNetworkProxy", "verticalLayoutNetworkProxy", 3},
    {"frameNetworkLogs", "QFrame", "tabNetwork", "verticalLayoutNetwork", 3},
    {"verticalLayoutNetworkLogs", "QVBoxLayout", "frameNetworkLogs", "", 3},
    {"lineEditNetworkLogs", "CMessageText", "frameNetworkLogs", "verticalLayoutNetworkLogs", 3},
    {"tabAbout", "QWidget", "tabWidget", "", 4},
    {"horizontalLayoutTabAbout", "QHBoxLayout", "tabAbout", "", 4},
    {"frameAppIcon", "QFrame", "tabAbout", "horizontalLayoutTabAbout", 4},
    {"verticalLayoutAppIcon", "QVBoxLayout", "frameAppIcon", "", 4},
    {"labelAppIcon", "QLabel", "frameAppIcon", "verticalLayoutAppIcon", 4},
    {"frameAboutContent", "QFrame", "tabAbout", "horizontalLayoutTabAbout", 4},
    {"verticalLayoutAboutContent", "QVBoxLayout", "frameAboutContent", "", 4},
    {"frameVersion", "QFrame", "frameAboutContent", "verticalLayoutAboutContent", 4},
    {"verticalLayoutVersion", "QVBoxLayout", "frameVersion", "", 4},
    {"labelVersion", "QLabel", "frameVersion", "verticalLayoutVersion", 4},
    {"labelCopyright", "QLabel", "frameVersion", "verticalLayoutVersion", 4},
    {"frameHomePage", "QFrame", "frameAboutContent", "verticalLayoutAboutContent", 4},
    {"verticalLayoutHomePage", "QVBoxLayout", "frameHomePage", "", 4},
    {"labelHomePage", "QLabel", "frameHomePage", "verticalLayoutHomePage", 4},
    {"labelHomePageUrl", "QLabel", "frameHomePage", "verticalLayoutHomePage", 4},
    {"frameEmail", "QFrame", "frameAboutContent", "verticalLayoutAboutContent", 4},
    {"verticalLayoutEmail", "QVBoxLayout", "frameEmail", "", 4},
    {"labelEmail", "QLabel", "frameEmail", "verticalLayoutEmail", 4},
    {"labelEmailUrl", "QLabel", "frameEmail", "verticalLayoutEmail", 4},
    {"frameDonate", "QFrame", "frameAboutContent", "verticalLayoutAboutContent", 4},
    {"verticalLayoutDonate", "QVBoxLayout", "frameDonate", "", 4},
    {"labelDonate", "QLabel", "frameDonate", "verticalLayoutDonate", 4},
    {"labelDonateUrl", "QLabel", "frameDonate", "verticalLayoutDonate", 4},
    {"frameControls", "QFrame", "COptionsDialog", "verticalLayoutMain", -1},
    {"horizontalLayoutControls", "QHBoxLayout", "frameControls", "", -1},
    {"buttonApply", "QPushButton", "frameControls", "horizontalLayoutControls", -1},
    {"buttonOk", "QPushButton", "frameControls", "horizontalLayoutControls", -1},
    {"buttonCancel", "QPushButton", "frameControls", "horizontalLayoutControls", -1},
};

// The position in this array is the page number used in the table, so "tabAdvanced" stands for 2.
// The order must follow the tabs. The loops over it are written with the number 5 and have to
// change together with the array, as does the list of tab texts.
const char* const pageNames[] = {"tabGeneral", "tabEncryption", "tabAdvanced", "tabNetwork", "tabAbout"};

// Climbs from the object itself to the first ancestor named like a page. lineEditProxyPort passes
// frameProxySettings and frameNetworkProxy, reaches tabNetwork and gives 3; a page gives its own
// number. buttonOk passes frameControls and the dialog without a match and gives -1.
int pageOf(QObject* object)
{
    for (QObject* o = object; o; o = o->parent())
        for (int i = 0; i < 5; ++i)
            if (o->objectName() == QLatin1String(pageNames[i]))
                return i;
    return -1;
}

} // namespace

// Goes through the table first, looking each object up by name, then through the dialog's objects,
// looking each name up in the set that the first pass filled. Missing and surplus objects are both
// caught this way.
TEST_F(OptionsFormTest, EveryNamedObjectStandsWhereTheFormPutsIt)
{
    // The dialog is not in the table, yet its name matters to it: namedParent() returns it for the
    // rows that stand directly on the dialog.
    EXPECT_EQ(dialog->objectName(), QStringLiteral("COptionsDialog"));
    QSet<QString> expectedNames;
    for (const ObjectRow& row : objectTable) {
        // Adds the row's name to any failure reported inside this iteration, since the checks
        // below carry no message of their own.
        SCOPED_TRACE(row.name);
        expectedNames.insert(QString::fromLatin1(row.name));
        QObject* o = object(row.name);
        // A fatal failure leaves the whole test, so the rows after a missing object are not
        // examined in that run.
        ASSERT_NE(o, nullptr);
        // Compares the characters; the two C strings come from different places and their pointers
        // would differ.
        EXPECT_STREQ(o->metaObject()->className(), row.className);
        EXPECT_EQ(namedParent(o), QString::fromLatin1(row.parent));
        EXPECT_EQ(pageOf(o), row.page);
        // The class of the object found decides the branch, not the row. A nested layout would
        // fail here because its parent widget reports the outer layout.
        if (auto* layout = qobject_cast<QLayout*>(o)) {
            // Set on that widget, not nested in another layout.
            EXPECT_EQ(layout->parentWidget()->layout(), layout);
        } else if (*row.layout) {
            // Reached only by widgets whose row names a layout; the tab pages, with an empty
            // string, skip this check.
            auto* owner = widget<QLayout>(row.layout);
            ASSERT_NE(owner, nullptr);
            // indexOf() gives -1 unless the widget is a direct item of this layout, so sharing the
            // same parent widget is not enough. The position itself is left open.
            EXPECT_GE(owner->indexOf(qobject_cast<QWidget*>(o)), 0);
        }
    }
    // Nothing named beyond the table (Qt's own inner objects aside).
    for (QObject* o : dialog->findChildren<QObject*>()) {
        // Objects that Qt creates for its own use may have no name at all or a "qt_" one; neither
        // kind belongs in the table.
        if (o->objectName().isEmpty() || insideQtWidget(o))
            continue;
        EXPECT_TRUE(expectedNames.contains(o->objectName())) << o->objectName().toStdString();
    }
    // The order of the tabs is checked here by position. pageOf() matches names only and would not
    // notice two pages that had changed places.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ui.tabWidget->widget(i)->objectName(), QLatin1String(pageNames[i]));
    EXPECT_EQ(ui.tabWidget->count(), 5);
    EXPECT_EQ(ui.tabWidget->currentIndex(), 0);
}

TEST_F(OptionsFormTest, SizesSpacingAndMargins)
{
    // The dialog has not been shown, so this is the size the form sets. It must stay at or above
    // the minimum below: 601 by 473 against 600 by 450.
    EXPECT_EQ(dialog->size(), QSize(601, 473));
    EXPECT_EQ(dialog->minimumSize(), QSize(600, 450));
    EXPECT_EQ(dialog->locale(), QLocale(QLocale::English, QLocale::UnitedStates));

    // Qt's default maximum, meaning no upper limit in that direction.
    constexpr int any = QWIDGETSIZE_MAX;
    const struct {
        const char* name;
        // Equal minimum and maximum fix a dimension. {0, 48} with {any, 48} is a height of exactly
        // 48 and a free width; {200, 0} with {200, any} is a width of exactly 200 and a free
        // height. The frameNetworkLogs row states that nothing is limited.
        QSize minimum, maximum;
    } sizes[] = {
        {"frameControls", {0, 48}, {any, 48}},         {"frameLanguage", {0, 45}, {any, 45}},
        {"comboBoxLanguage", {200, 0}, {200, any}},    {"frameDefaultAlg", {0, 45}, {any, 45}},
        {"comboBoxDefaultAlg", {200, 0}, {200, any}},  {"frameAutocopy", {0, 85}, {any, 85}},
        {"frameLogLevel", {0, 45}, {any, 45}},         {"comboBoxLogLevel", {200, 0}, {200, any}},
        {"frameLogFile", {0, 25}, {any, 25}},          {"comboBoxProxyConfigType", {500, 0}, {500, any}},
        {"frameProxySettings", {500, 0}, {500, any}},  {"buttonCheckConnection", {300, 0}, {300, any}},
        {"buttonSystemProxySettings", {300, 0}, {300, any}}, {"frameNetworkLogs", {0, 0}, {any, any}},
        {"frameAppIcon", {64, 0}, {64, any}},          {"labelAppIcon", {64, 64}, {64, 64}},
        {"buttonApply", {121, 29}, {121, 29}},         {"buttonOk", {121, 29}, {121, 29}},
        {"buttonCancel", {121, 29}, {121, 29}},
    };
    for (const auto& row : sizes) {
        auto* w = widget<QWidget>(row.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->minimumSize(), row.minimum) << row.name;
        EXPECT_EQ(w->maximumSize(), row.maximum) << row.name;
    }

    const struct {
        const char* name;
        int spacing;
        // Left, top, right, bottom. An empty {} means four zeros, which the form has to set
        // itself, as a layout otherwise takes its margins from the style. {16, 0, 0, 0} indents
        // the autocopy radio buttons by 16.
        QMargins margins;
    } layouts[] = {
        {"verticalLayoutMain", 0, {8, 8, 8, 0}},         {"verticalLayoutTabGeneral", 8, {8, 8, 8, 8}},
        {"verticalLayoutLanguage", 4, {}},               {"verticalLayoutShortcutKeys", 4, {}},
        {"verticalLayoutTabEncryption", 8, {8, 8, 8, 8}}, {"verticalLayoutDefaultAlg", 4, {}},
        {"verticalLayoutAutocopy", 4, {}},               {"verticalLayoutAutocopyButtons", 4, {16, 0, 0, 0}},
        {"verticalLayoutTabAdvanced", 4, {8, 8, 8, 8}},  {"verticalLayoutLogLevel", 4, {}},
        {"horizontalLayoutLogFile", 8, {}},              {"verticalLayoutViewLogs", 8, {0, 4, 0, 4}},
        {"verticalLayoutNetwork", 16, {8, 8, 8, 8}},     {"verticalLayoutNetworkComment", 0, {0, 8, 0, 0}},
        {"verticalLayoutNetworkProxy", 16, {}},          {"gridLayoutProxySettings", 8, {}},
        {"verticalLayoutNetworkLogs", 0, {}},            {"horizontalLayoutTabAbout", 16, {8, 8, 8, 8}},
        {"verticalLayoutAppIcon", 0, {}},                {"verticalLayoutAboutContent", 16, {}},
        {"verticalLayoutVersion", 4, {}},                {"verticalLayoutHomePage", 4, {}},
        {"verticalLayoutEmail", 4, {}},                  {"verticalLayoutDonate", 4, {}},
        {"horizontalLayoutControls", 8, {}},
    };
    for (const auto& row : layouts) {
        auto* layout = widget<QLayout>(row.name);
        ASSERT_NE(layout, nullptr);
        // For a grid, spacing() returns a value only when the horizontal and vertical spacings
        // agree, and -1 otherwise, so the grid's row can stand in the same table as the box
        // layouts.
        EXPECT_EQ(layout->spacing(), row.spacing) << row.name;
        EXPECT_EQ(layout->contentsMargins(), row.margins) << row.name;
    }
    // Looks at the two directions separately, so that a failure shows which of them is off.
    auto* grid = widget<QGridLayout>("gridLayoutProxySettings");
    EXPECT_EQ(grid->horizontalSpacing(), 8);
    EXPECT_EQ(grid->verticalSpacing(), 8);
}

TEST_F(OptionsFormTest, SpacersAndGridCells)
{
    // Spacer: layout, position among its items, size hint and policies.
    const struct {
        // A spacer is not a QObject and has no name to search for, so it is addressed through its
        // layout and its position there.
        const char* layout;
        // Counts all items of the layout from zero. In verticalLayoutLanguage the label is 0, the
        // combo box 1 and the spacer 2. In horizontalLayoutControls the spacer is 0, ahead of the
        // buttons, and so pushes them to the right.
        int index;
        QSize size;
        // Expanding lies along the direction of the layout, where the spacer takes up the spare
        // room, and Minimum lies across it: vertical for the column layouts, horizontal for the
        // row of buttons.
        QSizePolicy::Policy horizontal, vertical;
    } spacers[] = {
        {"verticalLayoutLanguage", 2, {20, 40}, QSizePolicy::Minimum, QSizePolicy::Expanding},
        {"verticalLayoutDefaultAlg", 2, {20, 40}, QSizePolicy::Minimum, QSizePolicy::Expanding},
        {"verticalLayoutAutocopy", 2, {20, 40}, QSizePolicy::Minimum, QSizePolicy::Expanding},
        {"verticalLayoutTabEncryption", 3, {20, 107}, QSizePolicy::Minimum, QSizePolicy::Expanding},
        {"verticalLayoutLogLevel", 2, {20, 40}, QSizePolicy::Minimum, QSizePolicy::Expanding},
        {"verticalLayoutTabAdvanced", 4, {20, 166}, QSizePolicy::Minimum, QSizePolicy::Expanding},
        {"verticalLayoutNetwork", 2, {20, 224}, QSizePolicy::Minimum, QSizePolicy::Expanding},
        {"verticalLayoutAppIcon", 1, {20, 214}, QSizePolicy::Minimum, QSizePolicy::Expanding},
        {"verticalLayoutAboutContent", 4, {20, 119}, QSizePolicy::Minimum, QSizePolicy::Expanding},
        {"horizontalLayoutControls", 0, {40, 20}, QSizePolicy::Expanding, QSizePolicy::Minimum},
    };
    for (const auto& row : spacers) {
        auto* layout = widget<QLayout>(row.layout);
        ASSERT_NE(layout, nullptr);
        // itemAt() returns null past the last item, and spacerItem() returns null for an item
        // holding a widget. Both cases end in the one check below.
        QSpacerItem* spacer = layout->itemAt(row.index) ? layout->itemAt(row.index)->spacerItem() : nullptr;
        ASSERT_NE(spacer, nullptr) << row.layout;
        EXPECT_EQ(spacer->sizeHint(), row.size) << row.layout;
        EXPECT_EQ(spacer->sizePolicy().horizontalPolicy(), row.horizontal) << row.layout;
        EXPECT_EQ(spacer->sizePolicy().verticalPolicy(), row.vertical) << row.layout;
    }

    const struct {
        const char* name;
        // Counted from zero: the labels fill row 0 and the matching input fields row 1, so the
        // label and the field of one setting share a column.
        int row, column;
    } cells[] = {
        {"labelProxyAddress", 0, 0},   {"labelProxyPort", 0, 1},   {"labelProxyLogin", 0, 2},
        {"labelProxyPassword", 0, 3},  {"lineEditProxyAddress", 1, 0}, {"lineEditProxyPort", 1, 1},
        {"lineEditProxyLogin", 1, 2},  {"lineEditProxyPassword", 1, 3},
    };
    for (const auto& cell : cells) {
        // getItemPosition() wants an item's index, not a widget, hence the detour; -1 would mean
        // that the widget is not in the grid.
        const int index = ui.gridLayoutProxySettings->indexOf(widget<QWidget>(cell.name));
        ASSERT_GE(index, 0) << cell.name;
        // Starting values that no correct cell has, so the checks fail if getItemPosition() leaves
        // them unwritten.
        int r = -1, c = -1, rowSpan = 0, columnSpan = 0;
        ui.gridLayoutProxySettings->getItemPosition(index, &r, &c, &rowSpan, &columnSpan);
        // A QPoint takes x first, so the column precedes the row on both sides; one comparison
        // then covers both numbers.
        EXPECT_EQ(QPoint(c, r), QPoint(cell.column, cell.row)) << cell.name;
        // Spans are positive, so their product is 1 only when the item covers a single row and a
        // single column.
        EXPECT_EQ(rowSpan * columnSpan, 1) << cell.name;
    }
}

TEST_F(OptionsFormTest, TextsAndWidgetProperties)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Options"));
    const char* const tabTexts[] = {"General settings", "Calculation", "Advanced", "Network", "About"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ui.tabWidget->tabText(i), QLatin1String(tabTexts[i]));

    const struct {
        QWidget* widget;
        // Compared in full, spelling included, so a change to a text in the form has to be
        // repeated here. The rows with "" state that the widget shows no text straight after
        // setupUi.
        const char* text;
    } texts[] = {
        {ui.checkBoxIntergaretToContextMenu, "Integrate the program to shell context menu"},
        {ui.checkBoxAddSendTo, "Add the programm into \"Send To\" menu"},
        {ui.labelLanguage, "Language:"},
        {ui.labelShortcutKeys, "Shortcut keys:"},
        {ui.labelDefaultAlg, "Default algorithm:"},
        {ui.checkBoxSetDefaultAlg, "Set default algorithm at starting of program"},
        {ui.labelAutocopy, "Autocopy the hash value into clipboard:"},
        {ui.radioButtonAutocopyNothing, "Nothing"},
        {ui.radioButtonAutocopyHex, "HEX value"},
        {ui.radioButtonAutocopyBase64, "Base64 value"},
        {ui.labelLogLevel, "Logger level:"},
        {ui.checkBoxUseLogFile, "Use log file"},
        {ui.labelLogFile, "Log file:"},
        {ui.labelProxyAddress, "Proxy address"},
        {ui.labelProxyPort, "Port"},
        {ui.labelProxyLogin, "User name"},
        {ui.labelProxyPassword, "Password"},
        {ui.buttonCheckConnection, "Check connection"},
        {ui.buttonSystemProxySettings, "System proxy settings"},
        {ui.buttonApply, "Apply"},
        {ui.buttonOk, "OK"},
        {ui.buttonCancel, "Cancel"},
        {ui.lineEditLogFile, ""},
        {ui.lineEditNetworkLogs, ""},
        {ui.labelAppIcon, ""},
        {ui.labelVersion, ""},
        {ui.labelEmailUrl, ""},
    };
    // Labels, buttons and line edits share no base class with a text() method, but each has a
    // "text" property, so one loop can read them all through QWidget.
    for (const auto& row : texts)
        EXPECT_EQ(row.widget->property("text").toString(), QString::fromUtf8(row.text))
            << row.widget->objectName().toStdString();
    // Only the presence of this text is required, not its wording.
    EXPECT_FALSE(ui.label->text().isEmpty());
    EXPECT_TRUE(ui.label->wordWrap());
    // The mask keeps just the left and top bits, so other flags are ignored. A vertically centred
    // label would leave AlignLeft alone and fail.
    EXPECT_EQ(ui.label->alignment() & (Qt::AlignLeft | Qt::AlignTop), Qt::AlignLeft | Qt::AlignTop);

    EXPECT_EQ(ui.labelViewLogFile->text(),
              QStringLiteral("<html><head/><body><p><a href=\"#\"><span style=\"text-decoration: underline; "
                             "color:#0000ff;\">View log file</span></a></p></body></html>"));
    EXPECT_EQ(ui.labelViewLogFile->textFormat(), Qt::RichText);
    // With external opening off, QLabel emits linkActivated() on a click instead of handing the
    // address to the desktop. This link's "#" is no real target, so it depends on that signal.
    EXPECT_FALSE(ui.labelViewLogFile->openExternalLinks());
    EXPECT_TRUE(ui.labelHomePageUrl->openExternalLinks());
    EXPECT_TRUE(ui.labelDonateUrl->openExternalLinks());
    // Differs from the other two address labels: a click here arrives as a signal for the program
    // to handle.
    EXPECT_FALSE(ui.labelEmailUrl->openExternalLinks());
    // An exact comparison: the links can be followed by mouse or keyboard, and the text cannot be
    // selected.
    EXPECT_EQ(ui.labelEmailUrl->textInteractionFlags(), Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Rich text is set explicitly, so the format does not hang on Qt's guess from the content;
    // labelEmailUrl is still empty at this point.
    for (QLabel* link : {ui.labelHomePageUrl, ui.labelEmailUrl, ui.labelDonateUrl})
        EXPECT_EQ(link->textFormat(), Qt::RichText);

    EXPECT_EQ(ui.lineEditProxyPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(ui.lineEditLogFile->isReadOnly());
    EXPECT_FALSE(ui.lineEditLogFile->hasFrame());
    EXPECT_TRUE(ui.lineEditNetworkLogs->isReadOnly());
    EXPECT_EQ(ui.lineEditNetworkLogs->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(ui.tableWidgetShortcutKeys->frameShape(), QFrame::NoFrame);
    for (QFrame* frame : dialog->findChildren<QFrame*>()) {
        // QLabel, QTableWidget and other classes derive from QFrame and are found as well;
        // comparing the exact class name leaves only the plain frames.
        if (QLatin1String(frame->metaObject()->className()) != "QFrame")
            continue;
        EXPECT_EQ(frame->frameShape(), QFrame::NoFrame) << frame->objectName().toStdString();
        EXPECT_EQ(frame->frameShadow(), QFrame::Plain) << frame->objectName().toStdString();
    }

    // Radio buttons: one parent, exclusive, none chosen.
    for (QRadioButton* radio : {ui.radioButtonAutocopyNothing, ui.radioButtonAutocopyHex, ui.radioButtonAutocopyBase64}) {
        EXPECT_FALSE(radio->isChecked());
        // Auto-exclusion works among buttons with the same parent, so this check and the one on
        // the parent belong together: moving one button to another frame would split the group.
        EXPECT_TRUE(radio->autoExclusive());
        EXPECT_EQ(radio->parentWidget(), ui.frameAutocopyButtons);
    }
    // Tries the exclusion in practice: checking the second button has to clear the first.
    ui.radioButtonAutocopyHex->setChecked(true);
    ui.radioButtonAutocopyBase64->setChecked(true);
    EXPECT_FALSE(ui.radioButtonAutocopyHex->isChecked());
}

TEST_F(OptionsFormTest, IconsAndTheAboutPictureSurvivingRetranslation)
{
    EXPECT_FALSE(dialog->windowIcon().isNull());
    EXPECT_FALSE(ui.buttonOk->icon().isNull());
    EXPECT_FALSE(ui.buttonCancel->icon().isNull());
    EXPECT_TRUE(ui.buttonApply->icon().isNull());
    // Taken as an image before the texts are set again, so that the pixels can be compared
    // afterwards.
    const QImage picture = ui.labelAppIcon->pixmap(Qt::ReturnByValue).toImage();
    // Without this stop, a missing picture would pass the comparison below, as two null images are
    // equal.
    ASSERT_FALSE(picture.isNull());
    // Stands for a change of language at run time. Setting a text on a QLabel discards its pixmap,
    // so a retranslateUi() that wrote even an empty text to labelAppIcon would lose the picture.
    ui.retranslateUi(dialog.get());
    EXPECT_EQ(ui.labelAppIcon->pixmap(Qt::ReturnByValue).toImage(), picture);
    // The picture is scaled to the label, whose size is fixed at 64 by 64, whatever its own size.
    EXPECT_TRUE(ui.labelAppIcon->hasScaledContents());
    EXPECT_EQ(ui.labelAppIcon->alignment(), Qt::AlignCenter);
}

TEST_F(OptionsFormTest, FocusMovesOverTheButtonsThenTheTabsAndTheFirstTwoPages)
{
    // The expected relative order. Other widgets of the dialog also sit in the focus chain and may
    // come between these without failing the test.
    QWidget* const order[] = {
        ui.buttonApply,       ui.buttonOk,          ui.buttonCancel,          ui.tabWidget,
        ui.checkBoxIntergaretToContextMenu, ui.checkBoxAddSendTo, ui.comboBoxLanguage, ui.tableWidgetShortcutKeys,
        ui.comboBoxDefaultAlg, ui.checkBoxSetDefaultAlg, ui.radioButtonAutocopyNothing, ui.radioButtonAutocopyHex,
        ui.radioButtonAutocopyBase64,
    };
    // Walk the focus chain once around and note the listed widgets as they come.
    QList<QWidget*> seen;
    // The chain is a ring, so the walk ends on returning to this button. The loop tests its
    // condition last because it starts on the very widget that ends it.
    QWidget* w = ui.buttonApply;
    do {
        // A widget can pass its focus to a proxy, as QTabWidget does to its tab bar, so meeting
        // either one counts. The contains() test keeps a widget from being noted twice when both
        // turn up in the chain.
        for (QWidget* listed : order)
            if ((w == listed || w == listed->focusProxy()) && !seen.contains(listed))
                seen.append(listed);
        w = w->nextInFocusChain();
    } while (w != ui.buttonApply);
    // Must hold before the comparison by index: it shows that all 13 widgets were met, and each is
    // noted at most once.
    ASSERT_EQ(seen.size(), int(std::size(order)));
    for (int i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], order[i]) << i;
}
