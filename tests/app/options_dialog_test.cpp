// The options dialog: what its first show puts into the controls, what OK and
// Apply read back, Cancel's language restore, its links, and that no way out
// of it waits on a network task without end.
#include "app/algorithms/hash_alg_catalogue.h"
#include "app/dialogs/options_dialog.h"
#include "app/frames/message_text.h"
#include "app/network/network_options.h"
#include "app/settings/app_options_changed.h"

#include "app_name_scope.h"
#include "loopback_http_server.h"
#include "url_capture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <tuple>
#include <vector>

using quarvel::i18n::internal::Translation;

namespace {

// Finds a control by its object name. A wrong name is recorded as a failure, but the null pointer
// is still returned to the caller.
template <typename T>
T* child(QWidget& dialog, const char* name)
{
    auto* found = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// A language list held in memory. A test can pass it filled, or leave entries empty to act as a
// program without languages.
struct FakeTranslationList : quarvel::i18n::internal::ITranslationListProvider<char> {
    std::vector<Translation<char>> entries;
    int translationCount() override { return static_cast<int>(entries.size()); }
    bool getTranslation(Translation<char>& out, int index) override
    {
        // The index is checked before the cast to size_t, which would turn -1 into a huge number.
        // On false, out is left as it was.
        if (index < 0 || index >= translationCount())
            return false;
        out = entries[static_cast<std::size_t>(index)];
        return true;
    }
};

// English, German, a pair of codes no locale has, Russian.
FakeTranslationList shippedLanguages()
{
    FakeTranslationList list;
    // The third entry is dropped by the dialog, so the rows of its language box differ from these
    // positions: Russian is entry 3 here but row 2 there.
    list.entries = {{16, "English", "en", "US", "", ""},
                    {16, "Deutsch", "de", "DE", "brevinor_de.tr", ""},
                    {16, "Nowhere", "xx", "XX", "xx.tr", ""},
                    {16, "Russian", "ru", "RU", "brevinor_ru.tr", ""}};
    return list;
}

struct RecordingListener : thisapp::IAppOptionsChanged {
    std::vector<SAppOptions> received;
    // Stores a copy, so each received set can be examined later, whatever the dialog changes
    // afterwards.
    void onAppOptionsChanged(const SAppOptions& options) override { received.push_back(options); }
};

// Keeps each call's arguments in order, so a test can check both how often the language was
// switched and to what.
struct RecordingLocaleCallback : quarvel::i18n::internal::ILocaleCallback<char> {
    std::vector<std::tuple<std::string, std::string, long>> calls;
    void onLocaleChanged(const std::string& language, const std::string& country, long userValue) override
    {
        calls.emplace_back(language, country, userValue);
    }
};

// Holds the collaborators that the dialogs are given by pointer. The tests create their dialogs as
// locals of the test body, so these members outlive them.
class OptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override { catalogue.fill(); }

    // A dialog with the collaborators the main window gives, shown once.
    void show(COptionsDialog& dialog)
    {
        // Both providers are set before show(), since the first show is what fills the lists from
        // them.
        dialog.setAlgorithmProvider(&catalogue);
        dialog.setTranslationListProvider(&languages);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    AppNameScope appName;
    thisapp::CHashAlgCatalogue catalogue;
    FakeTranslationList languages = shippedLanguages();
};

TEST_F(OptionsDialogTest, CopyChoiceShowsItsRadioButton)
{
    struct Case {
        std::uint32_t value;
        bool nothing, hex, base64;
    };
    // The value is a choice, not a set of flags: 3 selects neither "nothing" (1) nor hex (2), and
    // 5 does not select Base64 (4). 0 counts as "nothing", the same as 1.
    const Case cases[] = {
        {0, true, false, false},  {1, true, false, false},           {2, false, true, false},
        {3, false, false, false}, {4, false, false, true},           {5, false, false, false},
        {static_cast<std::uint32_t>(-1), false, false, false},
    };
    for (const Case& c : cases) {
        // The signed cast makes the trace show the last case as -1 instead of 4294967295.
        SCOPED_TRACE(static_cast<std::int32_t>(c.value));
        COptionsDialog dialog(nullptr);
        dialog.setWhatCopyToClipboard(c.value);
        show(dialog);
        EXPECT_EQ(child<QRadioButton>(dialog, "radioButtonAutocopyNothing")->isChecked(), c.nothing);
        EXPECT_EQ(child<QRadioButton>(dialog, "radioButtonAutocopyHex")->isChecked(), c.hex);
        EXPECT_EQ(child<QRadioButton>(dialog, "radioButtonAutocopyBase64")->isChecked(), c.base64);
        dialog.reject();
    }
}

// The longest full names ("SHA3-384 (Keccak) (48-byte)") are wider than the
// form's 200 pixels: once chosen, each must still show whole.
TEST_F(OptionsDialogTest, DefaultAlgorithmBoxShowsEveryRowWhole)
{
    COptionsDialog dialog(nullptr);
    show(dialog);
    auto* combo = child<QComboBox>(dialog, "comboBoxDefaultAlg");
    ASSERT_EQ(combo->count(), catalogue.getAlgorithmCount());
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.rect = combo->rect();
    // The edit field is the part of the box that the style leaves for the text, without frame and
    // arrow. Comparing with the whole width would pass names that the arrow cuts off.
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    // Measures each row in the box's own font against that field, so a longer name added to the
    // catalogue is tested too.
    for (int row = 0; row < combo->count(); ++row)
        EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->itemText(row)), field.width())
            << combo->itemText(row).toStdString();
    EXPECT_GE(combo->width(), 200);
    dialog.reject();
}

TEST_F(OptionsDialogTest, FirstShowFillsTheControlsAndOkReadsThemBack)
{
    COptionsDialog dialog(nullptr);
    dialog.setIntegrateToShellContextMenu(false);
    dialog.setAddToSendMenu(true);
    // 1049 is the Windows language id of Russian, and 1031 and 1033, used further down, are German
    // and US English.
    dialog.setLocaleId(1049);
    dialog.setDefaultAlgorithm({300, 105});
    dialog.setUseDefaultAlgorithmAtStarting(true);
    dialog.setWhatCopyToClipboard(4);
    dialog.setLogLevel(5);
    dialog.setUseLogFile(true);
    dialog.setLogFilePath(QStringLiteral("/tmp/brevinor.log"));
    // The leading 0 is the proxy's type. It has to come back unchanged in the comparison after OK.
    dialog.setProxy({0, "proxy.example", 3128, "user", "pass"});
    dialog.setProxySelectType(2);
    show(dialog);

    auto* language = child<QComboBox>(dialog, "comboBoxLanguage");
    ASSERT_EQ(language->count(), 3); // the pair without a locale is left out
    // The id comes from the item's data, not from its row. Rows and list entries no longer match
    // once an entry is left out.
    EXPECT_EQ(language->currentData().toUInt(), 1049u);
    EXPECT_EQ(child<QComboBox>(dialog, "comboBoxDefaultAlg")->count(), catalogue.getAlgorithmCount());
    EXPECT_EQ(child<QComboBox>(dialog, "comboBoxLogLevel")->currentText(), QStringLiteral("DEBUG"));
    EXPECT_EQ(child<QLineEdit>(dialog, "lineEditLogFile")->text(), QStringLiteral("/tmp/brevinor.log"));
    EXPECT_EQ(child<QLineEdit>(dialog, "lineEditProxyPort")->text(), QStringLiteral("3128"));
    EXPECT_EQ(child<QComboBox>(dialog, "comboBoxProxyConfigType")->currentData().toInt(), 2);
    EXPECT_FALSE(child<QCheckBox>(dialog, "checkBoxIntergaretToContextMenu")->isChecked());

    // OK reads the controls back into the dialog's values, so the getters below test the whole way
    // from setter to control and back.
    QTest::mouseClick(child<QPushButton>(dialog, "buttonOk"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.integrateToShellContextMenu());
    EXPECT_TRUE(dialog.addToSendMenu());
    EXPECT_EQ(dialog.localeId(), 1049u);
    EXPECT_EQ(dialog.defaultAlgorithm(), (SHashAlgId{300, 105}));
    EXPECT_TRUE(dialog.useDefaultAlgorithmAtStarting());
    EXPECT_EQ(dialog.whatCopyToClipboard(), 4u);
    EXPECT_EQ(dialog.logLevel(), 5u);
    EXPECT_TRUE(dialog.useLogFile());
    EXPECT_EQ(dialog.proxy(), (quarvel::web::internal::NetProxy<char>{0, "proxy.example", 3128, "user", "pass"}));
    EXPECT_EQ(dialog.proxySelectType(), 2u);
}

// Values outside their sets show the list's first item or no radio button,
// and read back as what the controls then hold.
TEST_F(OptionsDialogTest, ValuesOutsideTheirSetsReadBackAsTheControlsShow)
{
    // One case mixes several values, since each belongs to a different control and they do not
    // affect each other.
    struct Case {
        std::uint32_t localeId;
        bool withLanguages;
        std::uint32_t logLevel;
        std::uint32_t copyChoice;
        std::uint32_t expectedLocale;
    };
    const Case cases[] = {
        {9999, true, 9, 3, 1033},   // unknown id: the first listed language
        {1031, false, 7, 5, 1033},  // no language list: the default locale
        {0, true, 1, 3, 1033},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localeId);
        COptionsDialog dialog(nullptr);
        // An empty list stands for a dialog that has no languages to offer.
        FakeTranslationList none;
        dialog.setLocaleId(c.localeId);
        dialog.setLogLevel(c.logLevel);
        dialog.setWhatCopyToClipboard(c.copyChoice);
        // The steps of the fixture's show() are repeated here because it would always pass the
        // full language list.
        dialog.setAlgorithmProvider(&catalogue);
        dialog.setTranslationListProvider(c.withLanguages ? &languages : &none);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // The list has seven levels, 0 to 6. Cases 9 and 7 lie outside it and show its first item,
        // OFF, which reads back as 0; level 1 is in range and stays 1.
        if (c.logLevel > 6) {
            EXPECT_EQ(child<QComboBox>(dialog, "comboBoxLogLevel")->currentText(), QStringLiteral("OFF"));
        }
        QTest::mouseClick(child<QPushButton>(dialog, "buttonOk"), Qt::LeftButton);
        EXPECT_EQ(dialog.localeId(), c.expectedLocale);
        EXPECT_EQ(dialog.logLevel(), c.logLevel > 6 ? 0u : c.logLevel);
        EXPECT_EQ(dialog.whatCopyToClipboard(), 1u); // no radio button selected
    }
}

TEST_F(OptionsDialogTest, ProxyFieldsReadBack)
{
    struct Case {
        const char* host;
        const char* port;
        const char* login;
        const char* password;
        std::uint32_t expectedPort;
    };
    // "08080" reads as decimal 8080 despite its leading zero, and the blanks around host and login
    // are cut. "80a" is no number and, with the host empty, gives port 0.
    const Case cases[] = {
        {" proxy.example ", "08080", " user ", "secret", 8080},
        // Without a host the port goes unused; with one OK would refuse it.
        {"", "80a", "user", " pass with blanks ", 0},
        {"", "", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        COptionsDialog dialog(nullptr);
        // In mode 2 the typed proxy counts. In the system mode, 1, the query would write its own
        // address and port into the same fields.
        dialog.setProxySelectType(2);
        show(dialog);
        // The texts are entered after show(), because the first show writes the stored values into
        // these fields.
        child<QLineEdit>(dialog, "lineEditProxyAddress")->setText(QString::fromUtf8(c.host));
        child<QLineEdit>(dialog, "lineEditProxyPort")->setText(QString::fromUtf8(c.port));
        child<QLineEdit>(dialog, "lineEditProxyLogin")->setText(QString::fromUtf8(c.login));
        child<QLineEdit>(dialog, "lineEditProxyPassword")->setText(QString::fromUtf8(c.password));
        QTest::mouseClick(child<QPushButton>(dialog, "buttonOk"), Qt::LeftButton);
        const auto proxy = dialog.proxy();
        // The expected host is trimmed the same way as the dialog's, so " proxy.example " must
        // come back as "proxy.example".
        EXPECT_EQ(proxy.host, QString::fromUtf8(c.host).trimmed().toStdString());
        EXPECT_EQ(proxy.port, c.expectedPort);
        EXPECT_EQ(proxy.login, QString::fromUtf8(c.login).trimmed().toStdString());
        EXPECT_EQ(proxy.password, c.password); // blanks may be part of a password
        EXPECT_EQ(proxy.type, 0u);
    }
}

TEST_F(OptionsDialogTest, SecondShowAddsNoItems)
{
    COptionsDialog dialog(nullptr);
    show(dialog);
    const char* const lists[] = {"comboBoxLanguage", "comboBoxProxyConfigType", "comboBoxDefaultAlg",
                                 "comboBoxLogLevel"};
    std::vector<int> counts;
    for (const char* name : lists)
        counts.push_back(child<QComboBox>(dialog, name)->count());
    // Hiding and showing again sends the dialog a second show event. Filling the lists on each one
    // would double them, for example from 3 languages to 6.
    dialog.hide();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    for (std::size_t i = 0; i < std::size(lists); ++i)
        EXPECT_EQ(child<QComboBox>(dialog, lists[i])->count(), counts[i]) << lists[i];
    // Fixed numbers as well, because equal counts alone would also hold for lists that stayed
    // empty both times.
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(counts[1], 3);
    EXPECT_EQ(counts[3], 7);
}

TEST_F(OptionsDialogTest, ApplyHandsTheControlsToTheListenerAndStaysOpen)
{
    {
        // Without a listener Apply does not even read the controls.
        COptionsDialog dialog(nullptr);
        // Stored as hex while the control is then set to Base64. Still reading 2 after Apply shows
        // that the control was not read.
        dialog.setWhatCopyToClipboard(2);
        show(dialog);
        child<QRadioButton>(dialog, "radioButtonAutocopyBase64")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(dialog, "buttonApply"), Qt::LeftButton);
        EXPECT_EQ(dialog.whatCopyToClipboard(), 2u);
        EXPECT_TRUE(dialog.isVisible());
    }
    RecordingListener listener;
    COptionsDialog dialog(nullptr);
    dialog.setOptionsChangedListener(&listener);
    dialog.setLocaleId(1031);
    show(dialog);
    child<QRadioButton>(dialog, "radioButtonAutocopyBase64")->setChecked(true);
    child<QLineEdit>(dialog, "lineEditProxyPassword")->setText(QStringLiteral(" a b "));
    QTest::mouseClick(child<QPushButton>(dialog, "buttonApply"), Qt::LeftButton);
    // Exactly one call for one click; the ASSERT also guards the access to element 0 below.
    ASSERT_EQ(listener.received.size(), 1u);
    EXPECT_EQ(listener.received[0].whatCopyToClipboard, 4u);
    // The language was not touched, so the stored 1031 must come through its box unchanged.
    EXPECT_EQ(listener.received[0].localeId, 1031u);
    // Blanks around a password are kept on the way to the listener, unlike those around host and
    // login.
    EXPECT_EQ(listener.received[0].proxy.password, " a b ");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(child<QLabel>(dialog, "labelVersion")->text(), QStringLiteral("Brevinor v1.2.3.135"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Options"));
}

// The red refusal of an earlier Apply goes once Apply takes the fields; what
// a connection check showed stays.
TEST_F(OptionsDialogTest, ApplyThatGoesThroughClearsAnEarlierRefusal)
{
    RecordingListener listener;
    COptionsDialog dialog(nullptr);
    dialog.setOptionsChangedListener(&listener);
    dialog.setProxySelectType(2);
    show(dialog);
    auto* address = child<QLineEdit>(dialog, "lineEditProxyAddress");
    auto* port = child<QLineEdit>(dialog, "lineEditProxyPort");
    auto* result = child<CMessageText>(dialog, "lineEditNetworkLogs");
    auto* apply = child<QPushButton>(dialog, "buttonApply");
    // Credentials placed before the host are refused, so this Apply stops with the message and the
    // listener gets nothing.
    address->setText(QStringLiteral("alice:s3cret@proxy.example"));
    port->setText(QStringLiteral("3128"));
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(result->text().toStdString(),
              "User name and password go in their own fields, not in the proxy address.");
    EXPECT_TRUE(listener.received.empty());

    // Only the address is corrected; the port 3128 is still in its field, so the second Apply has
    // a complete proxy.
    address->setText(QStringLiteral("proxy.example"));
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(listener.received.size(), 1u);
    EXPECT_EQ(result->text(), QString());

    // Puts a check's result on display without any network. The next Apply must tell it from a
    // refusal, although both use the same text field.
    dialog.networkOptions().showCheckSucceeded(QStringLiteral("checked"));
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(listener.received.size(), 2u);
    EXPECT_EQ(result->text(), QStringLiteral("checked"));
}

TEST_F(OptionsDialogTest, CancelPutsBackTheStoredLanguageOnlyWhenAnotherIsChosen)
{
    struct Case {
        int chooseIndex; // -1: leave the stored one
        bool applyFirst;
        std::size_t expectedCalls;
    };
    // Choosing row 2, Russian, and cancelling calls back once with the stored German. With no
    // other choice there is nothing to restore. After Apply the chosen language is the stored one,
    // so Cancel leaves it alone.
    const Case cases[] = {{2, false, 1}, {-1, false, 0}, {2, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chooseIndex);
        RecordingListener listener;
        RecordingLocaleCallback callback;
        COptionsDialog dialog(nullptr);
        dialog.setLocaleCallback(&callback);
        dialog.setOptionsChangedListener(&listener);
        // The stored language is German, row 1 of the box, so row 2 is a real change.
        dialog.setLocaleId(1031);
        show(dialog);
        if (c.chooseIndex >= 0)
            child<QComboBox>(dialog, "comboBoxLanguage")->setCurrentIndex(c.chooseIndex);
        if (c.applyFirst)
            QTest::mouseClick(child<QPushButton>(dialog, "buttonApply"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(dialog, "buttonCancel"), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
        // An ASSERT, since calls[0] is read below. The count of 0 in the Apply case also shows
        // that choosing a row does not call back by itself.
        ASSERT_EQ(callback.calls.size(), c.expectedCalls);
        if (c.expectedCalls) {
            EXPECT_EQ(callback.calls[0], std::make_tuple(std::string("de"), std::string("DE"), 0L));
        }
    }
}

TEST_F(OptionsDialogTest, ViewLogFileOpensTheFolderThatHoldsTheLog)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // URL syntax in the folder name must stay part of the path.
    const QString folder = root.filePath(QStringLiteral("logs #1 ?x %41"));
    // Only the folder is created, never the log file: the link has to work before anything has
    // been logged.
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        QString path;
        bool opens;
    };
    // No path and a path in a folder that does not exist open nothing; only an existing folder is
    // opened.
    const Case cases[] = {
        {QString(), false},
        {root.filePath(QStringLiteral("missing/brevinor.log")), false},
        {folder + QStringLiteral("/brevinor.log"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A new capture for each case, so its list starts empty and holds only what this dialog
        // opened.
        UrlCapture capture;
        COptionsDialog dialog(nullptr);
        dialog.setLogFilePath(c.path);
        show(dialog);
        // Emits the label's signal by name, as a click on the link would, without having to find
        // the link's place in the text.
        QMetaObject::invokeMethod(child<QLabel>(dialog, "labelViewLogFile"), "linkActivated",
                                  Q_ARG(QString, QStringLiteral("#")));
        if (!c.opens) {
            EXPECT_TRUE(capture.urls.isEmpty());
            continue;
        }
        ASSERT_EQ(capture.urls.size(), 1);
        // fromLocalFile treats the name as a plain path. Parsed as a URL, the name would end at
        // "logs ", with everything from "#1" on taken as the fragment.
        EXPECT_EQ(capture.urls[0], QUrl::fromLocalFile(folder));
        // Turning the URL back into a path must give the same name, including a literal "%41" that
        // has not become "A".
        EXPECT_EQ(capture.urls[0].toLocalFile(), folder);
    }
}

// Each way out of the dialog while a connection test waits on a server that
// never answers (and the request's own time limits are far away): the dialog
// ends, and its workers are stopped, within a few seconds.
TEST_F(OptionsDialogTest, EveryWayOutEndsWhileANetworkTaskWaits)
{
    // Far below the time limits of 60000 and 120000 set for the request, so a dialog that waited
    // for the request to run out would exceed it.
    constexpr qint64 closeBoundMs = 5000;
    enum EWay { Ok, Cancel, Escape, CloseButton };
    const EWay ways[] = {Ok, Cancel, Escape, CloseButton};
    for (EWay way : ways) {
        SCOPED_TRACE(static_cast<int>(way));
        // A new server in each round, so waiting for one request cannot be met by one from the
        // round before.
        brevinor::test::LoopbackHttpServer server(brevinor::test::LoopbackHttpServer::Silent);
        COptionsDialog dialog(nullptr);
        dialog.networkOptions().checker().setUrl(server.url());
        dialog.networkOptions().checker().setTimeouts(60000, 120000);
        show(dialog);
        QTest::mouseClick(child<QPushButton>(dialog, "buttonCheckConnection"), Qt::LeftButton);
        // The request has reached the server, which will not answer, so the worker is now waiting
        // and cannot finish by itself in time.
        ASSERT_TRUE(server.waitForRequests(1, 20000));
        ASSERT_TRUE(dialog.networkOptions().isConnectionCheckRunning());

        // Started only now, so that showing the dialog and connecting do not count towards the
        // limit.
        QElapsedTimer clock;
        clock.start();
        switch (way) {
        case Ok:
            QTest::mouseClick(child<QPushButton>(dialog, "buttonOk"), Qt::LeftButton);
            break;
        case Cancel:
            QTest::mouseClick(child<QPushButton>(dialog, "buttonCancel"), Qt::LeftButton);
            break;
        case Escape:
            QTest::keyClick(&dialog, Qt::Key_Escape);
            break;
        case CloseButton:
            dialog.close();
            break;
        }
        EXPECT_FALSE(dialog.isVisible());
        // Escape and the close button count as a rejection, just like Cancel; only OK accepts.
        EXPECT_EQ(dialog.result(), way == Ok ? QDialog::Accepted : QDialog::Rejected);
        // Read directly after the way out, with no further wait, so the check must have been
        // stopped by the time the click, key press or close() returns.
        EXPECT_FALSE(dialog.networkOptions().isConnectionCheckRunning());
        EXPECT_LT(clock.elapsed(), closeBoundMs);
    }
}

} // namespace
