// The five pages of the options form, each built completely before the form
// adds it to the tab widget.
#include "app/dialogs/ui_options_dialog.h"

#include "app/dialogs/form_helpers.h"
#include "app/resources_init.h"

#include <QPixmap>

using namespace thisapp::form;

namespace Ui {

namespace {

// Returns a page without a parent, so the caller is responsible for it until addTab passes
// ownership to the tab widget. The object name is read as Latin-1, which suits the plain
// identifiers used here.
QWidget* page(const char* name)
{
    auto* widget = new QWidget();
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Creates a frame and appends it to the layout in one step, so the order of calls is the order on
// screen. The parent should be the widget that carries the layout, as it is at the calls below.
QFrame* placedFrame(QWidget* parent, QLayout* layout, const char* name)
{
    QFrame* frame = plainFrame(parent, name);
    layout->addWidget(frame);
    return frame;
}

// A caption above a combo box (fixed width 200) in a frame of fixed height 45,
// the layout closed by a spacer of height 40.
void captionedCombo(QWidget* page, QLayout* pageLayout, const char* const names[4], QFrame*& frame,
                    QVBoxLayout*& layout, QLabel*& caption, QComboBox*& combo, QSpacerItem*& spacer)
{
    // The names are read by position: 0 frame, 1 layout, 2 caption, 3 combo box. The reference
    // parameters are the form's own fields, so each result is stored there for retranslateUi and
    // the dialog to use.
    frame = placedFrame(page, pageLayout, names[0]);
    setFixedFormHeight(frame, 45);
    layout = namedLayout<QVBoxLayout>(frame, names[1], 4);
    caption = placedWidget<QLabel>(frame, layout, names[2]);
    combo = placedWidget<QComboBox>(frame, layout, names[3]);
    // The width is fixed on the combo box alone, which leaves the caption free to take the width
    // of the frame.
    setFixedFormWidth(combo, 200);
    spacer = verticalSpacer(40);
    layout->addItem(spacer);
}

// The order has to match the positions captionedCombo reads. The [4] in its parameter is not
// checked by the compiler, since an array parameter is just a pointer, so a shorter array would
// compile and be read past its end.
const char* const languageNames[4] = {"frameLanguage", "verticalLayoutLanguage", "labelLanguage", "comboBoxLanguage"};
const char* const defaultAlgNames[4] = {"frameDefaultAlg", "verticalLayoutDefaultAlg", "labelDefaultAlg",
                                        "comboBoxDefaultAlg"};
const char* const logLevelNames[4] = {"frameLogLevel", "verticalLayoutLogLevel", "labelLogLevel", "comboBoxLogLevel"};

} // namespace

// Stacks two check boxes, the language choice and the shortcut table from top to bottom. Texts,
// languages and table rows are not set here: the captions come from retranslateUi, and the combo
// box and the table are left empty.
void COptionsDialog::setupGeneralPage()
{
    tabGeneral = page("tabGeneral");
    verticalLayoutTabGeneral = namedLayout<QVBoxLayout>(tabGeneral, "verticalLayoutTabGeneral", 8, 8, 8, 8, 8);
    // placedWidget also puts the widget into the layout, so no addWidget follows. namedWidget,
    // used for the proxy grid further down, leaves the placing to the caller.
    checkBoxIntergaretToContextMenu =
        placedWidget<QCheckBox>(tabGeneral, verticalLayoutTabGeneral, "checkBoxIntergaretToContextMenu");
    checkBoxAddSendTo = placedWidget<QCheckBox>(tabGeneral, verticalLayoutTabGeneral, "checkBoxAddSendTo");

    captionedCombo(tabGeneral, verticalLayoutTabGeneral, languageNames, frameLanguage, verticalLayoutLanguage,
                   labelLanguage, comboBoxLanguage, verticalSpacerLanguage);

    frameShortcutKeys = placedFrame(tabGeneral, verticalLayoutTabGeneral, "frameShortcutKeys");
    verticalLayoutShortcutKeys = namedLayout<QVBoxLayout>(frameShortcutKeys, "verticalLayoutShortcutKeys", 4);
    labelShortcutKeys = placedWidget<QLabel>(frameShortcutKeys, verticalLayoutShortcutKeys, "labelShortcutKeys");
    tableWidgetShortcutKeys =
        placedWidget<QTableWidget>(frameShortcutKeys, verticalLayoutShortcutKeys, "tableWidgetShortcutKeys");
    // Removes the border a table view draws by default, so that the table sits flat on the page.
    tableWidgetShortcutKeys->setFrameShape(QFrame::NoFrame);
    tableWidgetShortcutKeys->setFrameShadow(QFrame::Plain);
}

// Builds the default-algorithm choice, its check box and the group of autocopy buttons. Its tab is
// titled "Calculation" by retranslateUi, although the names here say encryption.
void COptionsDialog::setupEncryptionPage()
{
    tabEncryption = page("tabEncryption");
    verticalLayoutTabEncryption =
        namedLayout<QVBoxLayout>(tabEncryption, "verticalLayoutTabEncryption", 8, 8, 8, 8, 8);

    captionedCombo(tabEncryption, verticalLayoutTabEncryption, defaultAlgNames, frameDefaultAlg,
                   verticalLayoutDefaultAlg, labelDefaultAlg, comboBoxDefaultAlg, verticalSpacerDefaultAlg);

    checkBoxSetDefaultAlg = placedWidget<QCheckBox>(tabEncryption, verticalLayoutTabEncryption, "checkBoxSetDefaultAlg");

    frameAutocopy = placedFrame(tabEncryption, verticalLayoutTabEncryption, "frameAutocopy");
    setFixedFormHeight(frameAutocopy, 85);
    verticalLayoutAutocopy = namedLayout<QVBoxLayout>(frameAutocopy, "verticalLayoutAutocopy", 4);
    labelAutocopy = placedWidget<QLabel>(frameAutocopy, verticalLayoutAutocopy, "labelAutocopy");
    // The buttons get a frame of their own inside frameAutocopy. Radio buttons exclude each other
    // within one parent, so a further set on this page would need a separate frame.
    frameAutocopyButtons = placedFrame(frameAutocopy, verticalLayoutAutocopy, "frameAutocopyButtons");
    verticalLayoutAutocopyButtons =
        namedLayout<QVBoxLayout>(frameAutocopyButtons, "verticalLayoutAutocopyButtons", 4, 16, 0, 0, 0);
    // One parent: Qt keeps the three mutually exclusive; none is checked yet.
    radioButtonAutocopyNothing =
        placedWidget<QRadioButton>(frameAutocopyButtons, verticalLayoutAutocopyButtons, "radioButtonAutocopyNothing");
    radioButtonAutocopyHex =
        placedWidget<QRadioButton>(frameAutocopyButtons, verticalLayoutAutocopyButtons, "radioButtonAutocopyHex");
    radioButtonAutocopyBase64 =
        placedWidget<QRadioButton>(frameAutocopyButtons, verticalLayoutAutocopyButtons, "radioButtonAutocopyBase64");
    // Added to the outer layout, so it stands below the whole button frame and not among the
    // buttons.
    verticalSpacerAutocopy = verticalSpacer(40);
    verticalLayoutAutocopy->addItem(verticalSpacerAutocopy);

    // Comes last on the page, below all the groups.
    verticalSpacerTabEncryption = verticalSpacer(107);
    verticalLayoutTabEncryption->addItem(verticalSpacerTabEncryption);
}

// Stacks the log level, the log file switch, the file path and the link to view the log. No log
// level is added to the combo box and no path to the line edit here.
void COptionsDialog::setupAdvancedPage()
{
    tabAdvanced = page("tabAdvanced");
    verticalLayoutTabAdvanced = namedLayout<QVBoxLayout>(tabAdvanced, "verticalLayoutTabAdvanced", 4, 8, 8, 8, 8);

    captionedCombo(tabAdvanced, verticalLayoutTabAdvanced, logLevelNames, frameLogLevel, verticalLayoutLogLevel,
                   labelLogLevel, comboBoxLogLevel, verticalSpacerLogLevel);

    checkBoxUseLogFile = placedWidget<QCheckBox>(tabAdvanced, verticalLayoutTabAdvanced, "checkBoxUseLogFile");

    frameLogFile = placedFrame(tabAdvanced, verticalLayoutTabAdvanced, "frameLogFile");
    setFixedFormHeight(frameLogFile, 25);
    horizontalLayoutLogFile = namedLayout<QHBoxLayout>(frameLogFile, "horizontalLayoutLogFile", 8);
    labelLogFile = placedWidget<QLabel>(frameLogFile, horizontalLayoutLogFile, "labelLogFile");
    lineEditLogFile = placedWidget<QLineEdit>(frameLogFile, horizontalLayoutLogFile, "lineEditLogFile");
    // Without its frame the field looks like plain text beside its caption, yet the path can still
    // be selected and copied.
    lineEditLogFile->setFrame(false);
    lineEditLogFile->setReadOnly(true);

    frameViewLogs = placedFrame(tabAdvanced, verticalLayoutTabAdvanced, "frameViewLogs");
    verticalLayoutViewLogs = namedLayout<QVBoxLayout>(frameViewLogs, "verticalLayoutViewLogs", 8, 0, 4, 0, 4);
    labelViewLogFile = placedWidget<QLabel>(frameViewLogs, verticalLayoutViewLogs, "labelViewLogFile");
    // Forces the text to be treated as markup instead of letting Qt guess from its content, since
    // retranslateUi sets a link here.
    labelViewLogFile->setTextFormat(Qt::RichText);
    // With this off, a click emits linkActivated and Qt does not try to open the target, which is
    // just "#".
    labelViewLogFile->setOpenExternalLinks(false);

    verticalSpacerTabAdvanced = verticalSpacer(166);
    verticalLayoutTabAdvanced->addItem(verticalSpacerTabAdvanced);
}

// Places the explanation at the top, the proxy controls below it, then a spacer, and the output of
// the connection check at the bottom. Proxy types are not added to the combo box here.
void COptionsDialog::setupNetworkPage()
{
    tabNetwork = page("tabNetwork");
    verticalLayoutNetwork = namedLayout<QVBoxLayout>(tabNetwork, "verticalLayoutNetwork", 16, 8, 8, 8, 8);

    frameNetworkComment = placedFrame(tabNetwork, verticalLayoutNetwork, "frameNetworkComment");
    verticalLayoutNetworkComment =
        namedLayout<QVBoxLayout>(frameNetworkComment, "verticalLayoutNetworkComment", 0, 0, 8, 0, 0);
    label = placedWidget<QLabel>(frameNetworkComment, verticalLayoutNetworkComment, "label");
    // AlignLeading and AlignLeft are the same flag in Qt, so this means left and top. In a
    // right-to-left layout Qt mirrors it to the right.
    label->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    // Without wrapping, the long sentence would stay on one line and push up the minimum width of
    // the page.
    label->setWordWrap(true);

    frameNetworkProxy = placedFrame(tabNetwork, verticalLayoutNetwork, "frameNetworkProxy");
    verticalLayoutNetworkProxy = namedLayout<QVBoxLayout>(frameNetworkProxy, "verticalLayoutNetworkProxy", 16);
    comboBoxProxyConfigType =
        placedWidget<QComboBox>(frameNetworkProxy, verticalLayoutNetworkProxy, "comboBoxProxyConfigType");
    setFixedFormWidth(comboBoxProxyConfigType, 500);
    frameProxySettings = placedFrame(frameNetworkProxy, verticalLayoutNetworkProxy, "frameProxySettings");
    // Has the same width as the combo box above it, so the two line up.
    setFixedFormWidth(frameProxySettings, 500);
    gridLayoutProxySettings = namedLayout<QGridLayout>(frameProxySettings, "gridLayoutProxySettings", 8);
    // Captions in row 0 above their fields in row 1.
    labelProxyPort = namedWidget<QLabel>(frameProxySettings, "labelProxyPort");
    // The numbers are row, column, row span and column span, so 0, 1, 1, 1 puts this caption in
    // the top row of the second column, directly above lineEditProxyPort at 1, 1.
    gridLayoutProxySettings->addWidget(labelProxyPort, 0, 1, 1, 1);
    // Position comes from the grid numbers, not from the order of these lines. The creation order
    // does set Qt's initial focus chain, here address, login, password, port, so moving the lines
    // can change how Tab travels.
    lineEditProxyAddress = namedWidget<QLineEdit>(frameProxySettings, "lineEditProxyAddress");
    gridLayoutProxySettings->addWidget(lineEditProxyAddress, 1, 0, 1, 1);
    lineEditProxyLogin = namedWidget<QLineEdit>(frameProxySettings, "lineEditProxyLogin");
    gridLayoutProxySettings->addWidget(lineEditProxyLogin, 1, 2, 1, 1);
    lineEditProxyPassword = namedWidget<QLineEdit>(frameProxySettings, "lineEditProxyPassword");
    // Masks the characters on screen only; text() still returns the password as typed.
    lineEditProxyPassword->setEchoMode(QLineEdit::Password);
    gridLayoutProxySettings->addWidget(lineEditProxyPassword, 1, 3, 1, 1);
    lineEditProxyPort = namedWidget<QLineEdit>(frameProxySettings, "lineEditProxyPort");
    gridLayoutProxySettings->addWidget(lineEditProxyPort, 1, 1, 1, 1);
    labelProxyLogin = namedWidget<QLabel>(frameProxySettings, "labelProxyLogin");
    gridLayoutProxySettings->addWidget(labelProxyLogin, 0, 2, 1, 1);
    labelProxyAddress = namedWidget<QLabel>(frameProxySettings, "labelProxyAddress");
    gridLayoutProxySettings->addWidget(labelProxyAddress, 0, 0, 1, 1);
    labelProxyPassword = namedWidget<QLabel>(frameProxySettings, "labelProxyPassword");
    gridLayoutProxySettings->addWidget(labelProxyPassword, 0, 3, 1, 1);
    buttonCheckConnection =
        placedWidget<QPushButton>(frameNetworkProxy, verticalLayoutNetworkProxy, "buttonCheckConnection");
    setFixedFormWidth(buttonCheckConnection, 300);
    buttonSystemProxySettings =
        placedWidget<QPushButton>(frameNetworkProxy, verticalLayoutNetworkProxy, "buttonSystemProxySettings");
    setFixedFormWidth(buttonSystemProxySettings, 300);

    // Stands between the proxy controls and the output frame, keeping the two apart.
    verticalSpacerNetwork = verticalSpacer(224);
    verticalLayoutNetwork->addItem(verticalSpacerNetwork);

    frameNetworkLogs = placedFrame(tabNetwork, verticalLayoutNetwork, "frameNetworkLogs");
    // A minimum of 0 by 0 means no explicit minimum, so the frame's layout decides how small it
    // may get.
    frameNetworkLogs->setMinimumSize(QSize(0, 0));
    verticalLayoutNetworkLogs = namedLayout<QVBoxLayout>(frameNetworkLogs, "verticalLayoutNetworkLogs", 0);
    // A refusal or an error of the check is shown whole, in any language.
    lineEditNetworkLogs = placedWidget<CMessageText>(frameNetworkLogs, verticalLayoutNetworkLogs, "lineEditNetworkLogs");
}

// Sets a narrow icon column beside the product blocks. The layout is horizontal, so the icon frame
// has to be placed before the content frame to come first.
void COptionsDialog::setupAboutPage()
{
    tabAbout = page("tabAbout");
    horizontalLayoutTabAbout = namedLayout<QHBoxLayout>(tabAbout, "horizontalLayoutTabAbout", 16, 8, 8, 8, 8);

    frameAppIcon = placedFrame(tabAbout, horizontalLayoutTabAbout, "frameAppIcon");
    setFixedFormWidth(frameAppIcon, 64);
    verticalLayoutAppIcon = namedLayout<QVBoxLayout>(frameAppIcon, "verticalLayoutAppIcon", 0);
    labelAppIcon = placedWidget<QLabel>(frameAppIcon, verticalLayoutAppIcon, "labelAppIcon");
    // Equal minimum and maximum sizes fix the label at 64 by 64, and setScaledContents below
    // stretches the picture to fill exactly that.
    labelAppIcon->setMinimumSize(QSize(64, 64));
    labelAppIcon->setMaximumSize(QSize(64, 64));
    labelAppIcon->setTextFormat(Qt::AutoText);
    labelAppIcon->setPixmap(quarvel::compiledPicture(QStringLiteral(":/brevinor/main.ico")));
    labelAppIcon->setScaledContents(true);
    labelAppIcon->setAlignment(Qt::AlignCenter);
    verticalSpacerAppIcon = verticalSpacer(214);
    verticalLayoutAppIcon->addItem(verticalSpacerAppIcon);

    frameAboutContent = placedFrame(tabAbout, horizontalLayoutTabAbout, "frameAboutContent");
    verticalLayoutAboutContent = namedLayout<QVBoxLayout>(frameAboutContent, "verticalLayoutAboutContent", 16);
    // Fills the AboutBlocks part of this form, using the same builder as the About dialog, so a
    // change to the blocks shows in both places. It needs the frame and its layout to exist
    // already.
    buildAboutBlocks(*this, frameAboutContent, verticalLayoutAboutContent);
    verticalSpacerAboutContent = verticalSpacer(119);
    // Added after the blocks so that it stays below them; the layout takes ownership of the
    // spacer.
    verticalLayoutAboutContent->addItem(verticalSpacerAboutContent);
}

} // namespace Ui
