// The options road of the main window: what a new set of options stores and
// puts into effect, with the file-manager appliers replaced by counters and
// the string bundle reading the shipped translations.
#include "app/base/qt_translations.h"
#include "app/dialogs/options_dialog.h"
#include "app/frames/colors.h"
#include "app/frames/progress_bar_frame.h"
#include "app/main_window/main_window.h"
#include "app/main_window/msg_dispatcher.h"
#include "app/settings/app_settings.h"
#include "app/settings/settings_lock.h"
#include "foundation/log/logger.h"
#include "i18n/locale_res_loader.h"
#include "i18n/str_bundle_mgr.h"
#include "i18n/translation_list_loader.h"

#include "message_whole.h"
#include "lock_name_item.h"
#include "other_process_lock.h"
#include "settings_fixture.h"
#include "settings_saver_process.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using quarvel::i18n::internal::StrBundleTrMgr;
using quarvel::logger::internal::LogSender;

const std::string shippedLanguages = std::string(BREVINOR_TEST_DATA_DIR) + "/../../languages";

// The shipped translations, with a count of the loads and loads that can be
// made to fail the way a missing translation list does.
class CountingBundle : public StrBundleTrMgr {
public:
    CountingBundle()
        : StrBundleTrMgr(new quarvel::i18n::internal::TranslationListLoaderFactory(),
                         new quarvel::i18n::internal::LocaleResLoaderFactory())
    {
        setBundleName("Brevinor");
    }
    std::string languagesDir() override { return shippedLanguages; }
    SErrorCode loadLocale(const std::string& language, const std::string& country, bool force) override
    {
        ++loads;
        return StrBundleTrMgr::loadLocale(language, country, force);
    }
    SErrorCode loadTranslationList(std::vector<quarvel::i18n::internal::Translation<char>>& out) override
    {
        if (failuresLeft > 0) {
            --failuresLeft;
            return {5, 41};
        }
        return StrBundleTrMgr::loadTranslationList(out);
    }

    int loads = 0;
    int failuresLeft = 0;
};

CountingBundle& testBundle()
{
    static CountingBundle bundle;
    return bundle;
}

// Qt's translation calls answered from the test's bundle, as the program's
// translator answers them from the process-wide one.
class BundleTranslator : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                      int /*n*/) const override
    {
        const std::string text = testBundle().getString(context, source);
        return text.empty() ? QString() : QString::fromStdString(text);
    }
};

// The main window with the file-manager appliers counted instead of run.
class CountingWindow : public CMainWindow {
public:
    void applyContextMenuSetting() override
    {
        ++contextMenuCalls;
        appliers += "menu;";
    }
    void applySendToSetting() override
    {
        ++sendToCalls;
        appliers += "sendto;";
    }
    void applyShellLanguage() override { ++shellLanguageCalls; }

    int contextMenuCalls = 0;
    int sendToCalls = 0;
    int shellLanguageCalls = 0;
    std::string appliers; // the appliers in the order they ran

protected:
    StrBundleTrMgr* bundleManager() override { return &testBundle(); }
};

// Answers the next modal dialog once it is on screen; one still open a few
// seconds after the answer is rejected, so a test can fail but never hang.
class ModalAnswer : public QObject {
public:
    explicit ModalAnswer(std::function<void(QDialog&)> answer) : m_answer(std::move(answer))
    {
        m_clock.start();
        QTimer::singleShot(0, this, [this] { poll(); });
    }

private:
    void poll()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && !m_answered) {
            m_answered = true;
            m_clock.restart();
            m_answer(*dialog);
        } else if (dialog && m_clock.elapsed() > 5000) {
            dialog->reject();
            return;
        } else if (!dialog && (m_answered || m_clock.elapsed() > 10000)) {
            return;
        }
        QTimer::singleShot(10, this, [this] { poll(); });
    }

    std::function<void(QDialog&)> m_answer;
    QElapsedTimer m_clock;
    bool m_answered = false;
};

class MainWindowOptionsTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        testBundle().failuresLeft = 0;
        testBundle().loadLocale("en", "US", true);
        QCoreApplication::installTranslator(&translator);
        window = std::make_unique<CountingWindow>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The first show brings the integration in line once, right after the
        // window is on the screen; the tests count what follows.
        QTRY_COMPARE(window->appliers, std::string("menu;sendto;"));
        window->appliers.clear();
        window->contextMenuCalls = window->sendToCalls = window->shellLanguageCalls = 0;
        testBundle().loads = 0;
    }

    void TearDown() override
    {
        window.reset();
        QCoreApplication::removeTranslator(&translator);
        LogSender<char>::setMaxLevel(quarvel::logger::Off);
        LogSender<char>::instance()->appenders.clear();
        testBundle().loadLocale("en", "US", true);
        quarvel::useQtTranslations("en", "US");
        SettingsTest::TearDown();
    }

    // Opens the options dialog, lets `fill` set its fields, then presses each
    // of `buttons` in turn: per button, whether the dialog stayed open and
    // what its result line then says. A dialog still open is cancelled.
    std::vector<std::string> pressButtons(const std::function<void(QDialog&)>& fill,
                                          std::initializer_list<const char*> buttons)
    {
        std::vector<std::string> shown;
        ModalAnswer answer([&](QDialog& dialog) {
            fill(dialog);
            auto* result = dialog.findChild<CMessageText*>(QStringLiteral("lineEditNetworkLogs"));
            for (const char* button : buttons) {
                QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
                shown.push_back(dialog.isVisible() ? "open" : "closed");
                shown.push_back(result->text().toStdString());
            }
            if (dialog.isVisible())
                QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("buttonCancel")), Qt::LeftButton);
        });
        window->findChild<QAction*>(QStringLiteral("actionTools_Options"))->trigger();
        return shown;
    }

    void apply(const SAppOptions& options)
    {
        static_cast<thisapp::IAppOptionsChanged*>(window.get())->onAppOptionsChanged(options);
    }

    QString actionText(const char* name) const
    {
        auto* action = window->findChild<QAction*>(QString::fromLatin1(name));
        return action ? action->text() : QString();
    }

    QString labelText(const char* name) const
    {
        auto* label = window->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }

    BundleTranslator translator;
    std::unique_ptr<CountingWindow> window;
};

TEST_F(MainWindowOptionsTest, IdenticalOptionsTouchNeitherLanguageNorShell)
{
    SAppOptions options;
    apply(options); // stores every key once
    window->contextMenuCalls = window->sendToCalls = window->shellLanguageCalls = 0;
    testBundle().loads = 0;

    apply(options);
    EXPECT_EQ(window->contextMenuCalls, 0);
    EXPECT_EQ(window->sendToCalls, 0);
    EXPECT_EQ(window->shellLanguageCalls, 0);
    EXPECT_EQ(testBundle().loads, 0);
    EXPECT_EQ(stored("WhatCopyToClipboard").toInt(), 1);
    EXPECT_EQ(stored("NetProxySelectType").toInt(), 0);
}

// A change of either switch of the file-manager integration runs both
// appliers, the context menu's first: changing only "add to Send To" also
// makes the context-menu entry again.
TEST_F(MainWindowOptionsTest, AChangeOfEitherShellSwitchRunsBothAppliersInTurn)
{
    struct Case {
        bool contextMenu, sendTo;
        const char* appliers;
    };
    const Case cases[] = {{true, false, "menu;sendto;"},
                          {false, false, "menu;sendto;"},
                          {false, false, ""},
                          {true, true, "menu;sendto;"}};
    store({{"IntegrateToShellContextMenu", true}, {"AddToSendMenu", true}});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.contextMenu) + std::to_string(c.sendTo));
        window->appliers.clear();
        SAppOptions options;
        options.integrateToShellContextMenu = c.contextMenu;
        options.addToSendMenu = c.sendTo;
        apply(options);
        EXPECT_EQ(window->appliers, c.appliers);
        EXPECT_EQ(stored("IntegrateToShellContextMenu").toBool(), c.contextMenu);
        EXPECT_EQ(stored("AddToSendMenu").toBool(), c.sendTo);
    }
}

TEST_F(MainWindowOptionsTest, KnownLocaleSwitchesTheLanguageAndAnUnknownOneChangesNothing)
{
    SAppOptions options;
    options.localeId = 1031;
    apply(options);
    EXPECT_EQ(stored("LocaleId").toUInt(), 1031u);
    EXPECT_EQ(actionText("actionHash_Calculate"), QStringLiteral("Berechnen"));
    EXPECT_EQ(window->shellLanguageCalls, 1);
    EXPECT_EQ(window->windowTitle(), window->applicationTitle());

    options.localeId = 9999;
    apply(options);
    EXPECT_EQ(stored("LocaleId").toUInt(), 1031u);
    EXPECT_EQ(actionText("actionHash_Calculate"), QStringLiteral("Berechnen"));
    EXPECT_EQ(window->shellLanguageCalls, 1);
    EXPECT_EQ(testBundle().loads, 1);
}

TEST_F(MainWindowOptionsTest, FailedLanguageLoadKeepsTheLanguageInForce)
{
    SAppOptions options;
    options.localeId = 1031;
    apply(options);
    ASSERT_EQ(actionText("actionHash_Calculate"), QStringLiteral("Berechnen"));

    testBundle().failuresLeft = 1;
    options.localeId = 1049;
    apply(options);
    EXPECT_EQ(stored("LocaleId").toUInt(), 1031u);
    EXPECT_EQ(actionText("actionHash_Calculate"), QStringLiteral("Berechnen"));
    // Texts translated after the failure are German still, not emptied.
    EXPECT_EQ(testBundle().getString("CMainWindow", "Calculate"), "Berechnen");
    EXPECT_EQ(QCoreApplication::translate("CMainWindow", "Stop"), QStringLiteral("Stopp"));
    EXPECT_EQ(window->shellLanguageCalls, 1);
}

TEST_F(MainWindowOptionsTest, LogLevelOutsideTheScaleSwitchesLoggingOff)
{
    struct Case {
        std::uint32_t level;
        bool fatal, information, debug;
    };
    const Case cases[] = {{4, true, true, false}, {9, false, false, false}, {6, true, true, true},
                          {static_cast<std::uint32_t>(-1), false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        SAppOptions options;
        options.logLevel = c.level;
        apply(options);
        auto* log = LogSender<char>::instance();
        EXPECT_EQ(log->isEnabled(quarvel::logger::Fatal), c.fatal);
        EXPECT_EQ(log->isEnabled(quarvel::logger::Information), c.information);
        EXPECT_EQ(log->isEnabled(quarvel::logger::Debug), c.debug);
    }
}

TEST_F(MainWindowOptionsTest, FileLoggingOnWritesLinesAndOffRemovesTheAppender)
{
    SAppOptions options;
    options.logLevel = 6;
    options.useLogFile = true;
    apply(options);
    const QString path = window->logFilePath();
    quarvel::logger::logInformation("mainwindow") << "options road test line";
    auto fileText = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(fileText().contains(QStringLiteral("options road test line")), 10000);
    EXPECT_TRUE(fileText().contains(QStringLiteral("File logger was started.")));

    // Applying the same again keeps the running appender.
    apply(options);
    quarvel::logger::internal::LogAppenders<char>::_TAppenderOpt entry;
    ASSERT_TRUE(LogSender<char>::instance()->appenders.find(1, entry));
    EXPECT_TRUE(entry.enabled);

    options.useLogFile = false;
    apply(options);
    EXPECT_FALSE(LogSender<char>::instance()->appenders.find(1, entry));
    const int sizeAfterOff = fileText().size();
    quarvel::logger::logInformation("mainwindow") << "not written";
    EXPECT_EQ(fileText().size(), sizeAfterOff);
}

TEST_F(MainWindowOptionsTest, DefaultAlgorithmIsStoredOnlyWhenTheCatalogueHasIt)
{
    SAppOptions options;
    options.defaultAlgorithm = {300, 105};
    apply(options);
    EXPECT_EQ(stored("DefaultCryptoLibrary").toInt(), 300);
    EXPECT_EQ(stored("DefaultCryptoHashAlgorithm").toInt(), 105);

    for (const SHashAlgId& refused : {SHashAlgId{0, 0}, SHashAlgId{1, 9999}}) {
        options.defaultAlgorithm = refused;
        apply(options);
        EXPECT_EQ(stored("DefaultCryptoLibrary").toInt(), 300);
        EXPECT_EQ(stored("DefaultCryptoHashAlgorithm").toInt(), 105);
    }
}

// A new language with a digest shown: the caption keeps the digest's
// algorithm, the message line says its message in the new language, and Qt's
// own texts (its file dialog and standard buttons) follow, from the catalogues
// of the system's Qt translation package (the expected texts are theirs).
TEST_F(MainWindowOptionsTest, ANewLanguageSaysTheShownResultAndQtsOwnTextsInIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("abc.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("abc");
    }
    auto* frame = window->findChild<CProgressBarFrame*>();
    window->findChild<QLineEdit*>(QStringLiteral("lineEditInput"))->setText(path);
    QMetaObject::invokeMethod(window.get(), "onUiStartHashCalculation", Qt::DirectConnection);
    QTRY_COMPARE_WITH_TIMEOUT(frame->text(), QStringLiteral("Hash was calculated successfully"), 20000);

    struct Case {
        std::uint32_t localeId;
        QString caption, message, lookIn, fileName, open, cancel;
    };
    const Case cases[] = {
        {1031, QStringLiteral("Berechneter Hash der Datei (SHA-256)"),
         QStringLiteral("Der Hash wurde erfolgreich berechnet"), QStringLiteral("Suchen in:"),
         QStringLiteral("Datei&name:"), QStringLiteral("Öffnen"), QStringLiteral("Abbrechen")},
        {1049, QStringLiteral("Вычисленный хеш файла (SHA-256)"), QStringLiteral("Хеш успешно вычислен"),
         QStringLiteral("Перейти к:"), QStringLiteral("&Имя файла:"), QStringLiteral("Открыть"),
         QStringLiteral("Отмена")},
        {1033, QStringLiteral("Calculated hash for the file (SHA-256)"),
         QStringLiteral("Hash was calculated successfully"), QStringLiteral("Look in:"),
         QStringLiteral("File &name:"), QStringLiteral("Open"), QStringLiteral("Cancel")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localeId);
        SAppOptions options;
        options.localeId = c.localeId;
        apply(options);
        EXPECT_EQ(labelText("labelResultCaption"), c.caption);
        EXPECT_EQ(frame->text(), c.message);
        EXPECT_TRUE(frame->isVisible());

        QString lookIn, fileName, open, cancel;
        ModalAnswer answer([&](QDialog& dialog) {
            auto text = [&dialog](const char* name) {
                auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
                return label ? label->text() : QString();
            };
            lookIn = text("lookInLabel");
            fileName = text("fileNameLabel");
            if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
                if (QPushButton* button = buttons->button(QDialogButtonBox::Open))
                    open = button->text();
                if (QPushButton* button = buttons->button(QDialogButtonBox::Cancel))
                    cancel = button->text();
            }
            dialog.reject();
        });
        window->findChild<QAction*>(QStringLiteral("actionFile_AddFile"))->trigger();
        EXPECT_EQ(lookIn, c.lookIn);
        EXPECT_EQ(fileName, c.fileName);
        EXPECT_EQ(open, c.open);
        EXPECT_EQ(cancel, c.cancel);
    }
}

// A refusal on the message line is said again in the new language too.
TEST_F(MainWindowOptionsTest, ANewLanguageSaysARefusalInIt)
{
    auto* frame = window->findChild<CProgressBarFrame*>();
    window->findChild<QLineEdit*>(QStringLiteral("lineEditInput"))->setText(QStringLiteral("/nonexistent/file.bin"));
    QMetaObject::invokeMethod(window.get(), "onUiStartHashCalculation", Qt::DirectConnection);
    ASSERT_EQ(frame->text(), QStringLiteral("File to calculate hash is not found."));
    SAppOptions options;
    options.localeId = 1031;
    apply(options);
    EXPECT_EQ(frame->text(), QStringLiteral("Die Datei für die Hash-Berechnung wurde nicht gefunden."));
    EXPECT_EQ(frame->textColor(), colorRed);
    EXPECT_EQ(labelText("labelResultCaption"), QStringLiteral("Berechneter Hash der Datei"));
}

// The language chosen in the options dialog and applied there: the window's
// texts follow at once, in German, in Russian and back in English, and so do
// the dialog's own, the proxy modes it names in code among them.
TEST_F(MainWindowOptionsTest, ApplyInTheDialogRetranslatesTheWindow)
{
    struct Case {
        std::uint32_t localeId;
        QString calculate, fileMenu, inputCaption, noProxy;
    };
    const Case cases[] = {
        {1031, QStringLiteral("Berechnen"), QStringLiteral("Datei"), QStringLiteral("Datei für die Hash-Berechnung"),
         QStringLiteral("Kein Proxy")},
        {1049, QStringLiteral("Вычислить"), QStringLiteral("Файл"), QStringLiteral("Файл для вычисления хеша"),
         QStringLiteral("Без прокси")},
        {1033, QStringLiteral("Calculate"), QStringLiteral("File"), QStringLiteral("File to calculate hash"),
         QStringLiteral("No proxy")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localeId);
        QString calculateWhileOpen;
        QString noProxyWhileOpen;
        ModalAnswer answer([&](QDialog& dialog) {
            auto* languages = dialog.findChild<QComboBox*>(QStringLiteral("comboBoxLanguage"));
            ASSERT_NE(languages, nullptr);
            const int index = languages->findData(static_cast<uint>(c.localeId));
            ASSERT_GE(index, 0);
            languages->setCurrentIndex(index);
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("buttonApply")), Qt::LeftButton);
            calculateWhileOpen = actionText("actionHash_Calculate");
            auto* modes = dialog.findChild<QComboBox*>(QStringLiteral("comboBoxProxyConfigType"));
            ASSERT_NE(modes, nullptr);
            noProxyWhileOpen = modes->itemText(modes->findData(0));
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("buttonCancel")), Qt::LeftButton);
        });
        window->findChild<QAction*>(QStringLiteral("actionTools_Options"))->trigger();

        EXPECT_EQ(calculateWhileOpen, c.calculate);
        EXPECT_EQ(noProxyWhileOpen, c.noProxy);
        EXPECT_EQ(actionText("actionHash_Calculate"), c.calculate);
        auto* fileMenu = window->findChild<QMenu*>(QStringLiteral("menuFile"));
        ASSERT_NE(fileMenu, nullptr);
        EXPECT_EQ(fileMenu->title(), c.fileMenu);
        EXPECT_EQ(labelText("labelInputFileCaption"), c.inputCaption);
        EXPECT_EQ(stored("LocaleId").toUInt(), c.localeId);
    }
}

// The dialog is given the stored values, each passed through the window's
// checks; OK hands what the controls then hold to the road.
TEST_F(MainWindowOptionsTest, OptionsDialogShowsTheStoredValuesAndOkAppliesItsControls)
{
    store({{"UseDefaultAlgorithmAtStarting", false},
           {"DefaultCryptoLibrary", 300},
           {"DefaultCryptoHashAlgorithm", 105},
           {"WhatCopyToClipboard", 3},
           {"LogLevel", 9},
           {"LocaleId", 0},
           {"AddToSendMenu", false}});
    SHashAlgId shownAlgorithm;
    std::uint32_t shownCopyChoice = 0, shownLogLevel = 0, shownLocale = 0;
    bool shownSendTo = true;
    ModalAnswer answer([&](QDialog& shown) {
        auto& dialog = static_cast<COptionsDialog&>(shown);
        shownAlgorithm = dialog.defaultAlgorithm();
        shownCopyChoice = dialog.whatCopyToClipboard();
        shownLogLevel = dialog.logLevel();
        shownLocale = dialog.localeId();
        shownSendTo = dialog.addToSendMenu();
        dialog.findChild<QRadioButton*>(QStringLiteral("radioButtonAutocopyBase64"))->setChecked(true);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("buttonOk")), Qt::LeftButton);
    });
    window->findChild<QAction*>(QStringLiteral("actionTools_Options"))->trigger();

    EXPECT_EQ(shownAlgorithm, (SHashAlgId{1, 11})); // the stored one only when it is used at start
    EXPECT_EQ(shownCopyChoice, 1u);
    EXPECT_EQ(shownLogLevel, 0u);
    EXPECT_EQ(shownLocale, 1033u);
    EXPECT_FALSE(shownSendTo);
    EXPECT_EQ(stored("WhatCopyToClipboard").toInt(), 4);
    EXPECT_EQ(stored("LogLevel").toInt(), 0);
    // The stored id named no locale: the language step ran and stored English.
    EXPECT_EQ(stored("LocaleId").toUInt(), 1033u);
    EXPECT_EQ(testBundle().loads, 1);
    EXPECT_EQ(window->sendToCalls, 0);
}

// A manual proxy that the connection test refuses is not stored by OK or by
// Apply: the dialog stays, on the Network tab with the test's message, and
// nothing reaches the settings file, least of all credentials typed into the
// address. A proxy the test takes is stored as before.
TEST_F(MainWindowOptionsTest, OkAndApplyStoreNoManualProxyThatTheCheckRefuses)
{
    const auto fileBytes = [] {
        QFile file(CAppSettings().userFileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto field = [](QDialog& dialog, const char* name) {
        return dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
    };
    const auto click = [](QDialog& dialog, const char* name) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    };
    struct Case {
        const char* address; // typed into the address field
        int storedPort;      // the port field shows it; a bad one cannot be typed
        const char* message;
    };
    const Case cases[] = {
        {"alice:s3cret@proxy.example", 3128, "User name and password go in their own fields, not in the proxy address."},
        {"http://proxy.example", 3128, "The proxy address must be a host name, an IPv4 address or an [IPv6] address."},
        {"proxy.example", 70000, "The proxy port is not valid: enter a number from 1 to 65535."},
        {"proxy.example", -1, "The proxy port is not valid: enter a number from 1 to 65535."},
        {"proxy.example:99999", 3128, "The proxy port is not valid: enter a number from 1 to 65535."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address + std::string(" ") + std::to_string(c.storedPort));
        clearStore();
        store({{"NetProxySelectType", 2}, {"NetProxyPort", c.storedPort}});
        std::vector<std::string> shown; // per button: the tab, then the message
        bool stayedOpen = true;
        ModalAnswer answer([&](QDialog& dialog) {
            auto* address = field(dialog, "lineEditProxyAddress");
            address->clear();
            QTest::keyClicks(address, QString::fromLatin1(c.address));
            auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
            for (const char* button : {"buttonOk", "buttonApply"}) {
                tabs->setCurrentIndex(0);
                auto* result = dialog.findChild<CMessageText*>(QStringLiteral("lineEditNetworkLogs"));
                result->setText(QString());
                click(dialog, button);
                stayedOpen = stayedOpen && dialog.isVisible();
                shown.push_back(tabs->currentWidget()->objectName().toStdString());
                shown.push_back(result->text().toStdString());
            }
            click(dialog, "buttonCancel");
        });
        window->findChild<QAction*>(QStringLiteral("actionTools_Options"))->trigger();

        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(shown, (std::vector<std::string>{"tabNetwork", c.message, "tabNetwork", c.message}));
        EXPECT_FALSE(fileBytes().contains(c.address));
        EXPECT_FALSE(stored("NetProxyServer").isValid());
        EXPECT_EQ(stored("NetProxyPort").toInt(), c.storedPort);
        EXPECT_FALSE(stored("WhatCopyToClipboard").isValid()) << "nothing else was stored either";
    }

    clearStore();
    store({{"NetProxySelectType", 2}});
    ModalAnswer answer([&](QDialog& dialog) {
        QTest::keyClicks(field(dialog, "lineEditProxyAddress"), QStringLiteral("proxy.example"));
        auto* port = field(dialog, "lineEditProxyPort");
        port->clear();
        QTest::keyClicks(port, QStringLiteral("3128"));
        QTest::keyClicks(field(dialog, "lineEditProxyLogin"), QStringLiteral("alice"));
        QTest::keyClicks(field(dialog, "lineEditProxyPassword"), QStringLiteral("s3cret"));
        click(dialog, "buttonApply");
        EXPECT_EQ(stored("NetProxyServer").toString(), QStringLiteral("proxy.example"));
        click(dialog, "buttonOk");
    });
    window->findChild<QAction*>(QStringLiteral("actionTools_Options"))->trigger();
    EXPECT_EQ(stored("NetProxyServer").toString(), QStringLiteral("proxy.example"));
    EXPECT_EQ(stored("NetProxyPort").toInt(), 3128);
    EXPECT_EQ(stored("NetProxyLogin").toString(), QStringLiteral("alice"));
    EXPECT_EQ(stored("NetProxySelectType").toInt(), 2);
    EXPECT_FALSE(stored("NetProxyPassword").toString().isEmpty());
    EXPECT_FALSE(fileBytes().contains("s3cret")) << "the password is stored encrypted only";
}

// A password pasted with a line break would be stored, then read back as
// none; a user name with a colon cannot go by Basic authentication. OK and
// Apply refuse each and say why, and nothing is stored: the password in every
// mode, the user name in the two modes that send it ("No proxy" sends none
// and stores its disabled field as it stands).
TEST_F(MainWindowOptionsTest, CredentialsThatCannotBeStoredOrSentAreRefused)
{
    brevinor::test::ScopedEnvironment env;
    env.proxyFromEnvironmentOnly();
    struct Case {
        const char* field;
        QString text; // as a paste leaves it: typing gives no control character
        const char* key;
        std::string message;
        bool refusedWithoutProxy;
    };
    const Case cases[] = {
        {"lineEditProxyPassword", QStringLiteral("s3cret\n"), "NetProxyPassword",
         "The password cannot hold control characters such as a line break or a tab.", true},
        {"lineEditProxyLogin", QStringLiteral("a:b"), "NetProxyLogin",
         "The user name cannot hold a colon (:): the proxy would read what follows it as the password.", false},
    };
    for (const auto& c : cases) {
        for (int mode : {0, 1, 2}) {
            SCOPED_TRACE(std::string(c.field) + " in mode " + std::to_string(mode));
            clearStore();
            store({{"NetProxySelectType", mode}, {"NetProxyServer", "proxy.example"}, {"NetProxyPort", 3128}});
            const std::vector<std::string> shown = pressButtons(
                [&c](QDialog& dialog) { dialog.findChild<QLineEdit*>(QString::fromLatin1(c.field))->setText(c.text); },
                {"buttonApply", "buttonOk"});
            if (mode == 0 && !c.refusedWithoutProxy) {
                EXPECT_EQ(shown, (std::vector<std::string>{"open", "", "closed", ""}));
                EXPECT_EQ(stored(c.key).toString(), c.text);
            } else {
                EXPECT_EQ(shown, (std::vector<std::string>{"open", c.message, "open", c.message}));
                EXPECT_FALSE(stored(c.key).isValid());
                EXPECT_FALSE(stored("WhatCopyToClipboard").isValid()) << "nothing else was stored either";
            }
        }
    }
}

// In system mode the fields show the system's answer; OK stores the manual
// address and port beside the mode, never the answer over them.
TEST_F(MainWindowOptionsTest, SystemModeStoresTheManualProxyNotTheSystemsAnswer)
{
    brevinor::test::ScopedEnvironment env;
    env.proxyFromEnvironmentOnly();
    struct Case {
        std::optional<std::string> systemProxy;
        const char* shownAddress;
        const char* shownPort;
    };
    const Case cases[] = {
        {std::string("http://127.0.0.4:8080"), "127.0.0.4", "8080"},
        {std::nullopt, "", ""}, // go direct
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.systemProxy.value_or("direct"));
        clearStore();
        store({{"NetProxySelectType", 2}, {"NetProxyServer", "corp-proxy.test"}, {"NetProxyPort", 3128}});
        env.set("http_proxy", c.systemProxy);
        std::vector<std::string> shown; // address and port: in system mode, back in manual, in system mode
        ModalAnswer answer([&](QDialog& dialog) {
            auto* modes = dialog.findChild<QComboBox*>(QStringLiteral("comboBoxProxyConfigType"));
            auto* address = dialog.findChild<QLineEdit*>(QStringLiteral("lineEditProxyAddress"));
            auto* port = dialog.findChild<QLineEdit*>(QStringLiteral("lineEditProxyPort"));
            int answers = 0;
            QObject::connect(qobject_cast<COptionsDialog*>(&dialog),
                             &COptionsDialog::notifyQuerySystemProxySettingsFinished, &dialog, [&] { ++answers; });
            for (int mode : {1, 2, 1}) {
                const int before = answers;
                modes->setCurrentIndex(modes->findData(mode));
                if (mode == 1) {
                    EXPECT_TRUE(QTest::qWaitFor([&] { return answers > before; }, 10000));
                }
                shown.push_back(address->text().toStdString());
                shown.push_back(port->text().toStdString());
            }
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("buttonOk")), Qt::LeftButton);
        });
        window->findChild<QAction*>(QStringLiteral("actionTools_Options"))->trigger();

        EXPECT_EQ(shown, (std::vector<std::string>{c.shownAddress, c.shownPort, "corp-proxy.test", "3128",
                                                   c.shownAddress, c.shownPort}));
        EXPECT_EQ(stored("NetProxySelectType").toInt(), 1);
        EXPECT_EQ(stored("NetProxyServer").toString(), QStringLiteral("corp-proxy.test"));
        EXPECT_EQ(stored("NetProxyPort").toInt(), 3128);
    }
}

// With "No proxy" chosen the disabled address is stored as it stands, unused,
// unless it holds credentials, which would then sit in the clear: those are
// refused in every mode.
TEST_F(MainWindowOptionsTest, CredentialsLeftInTheAddressAreNotStoredInAnyMode)
{
    struct Case {
        const char* address;
        bool refused;
    };
    const Case cases[] = {
        {"alice:s3cret@proxy.example", true},
        {"http://proxy.example", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        clearStore();
        store({{"NetProxySelectType", 2}});
        QString message;
        bool stayedOpen = false;
        ModalAnswer answer([&](QDialog& dialog) {
            QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("lineEditProxyAddress")),
                QString::fromLatin1(c.address));
            auto* modes = dialog.findChild<QComboBox*>(QStringLiteral("comboBoxProxyConfigType"));
            modes->setCurrentIndex(modes->findData(0));
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("buttonOk")), Qt::LeftButton);
            stayedOpen = dialog.isVisible();
            message = dialog.findChild<CMessageText*>(QStringLiteral("lineEditNetworkLogs"))->text();
            if (stayedOpen)
                QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("buttonCancel")), Qt::LeftButton);
        });
        window->findChild<QAction*>(QStringLiteral("actionTools_Options"))->trigger();

        EXPECT_EQ(stayedOpen, c.refused);
        if (c.refused) {
            EXPECT_EQ(message, QStringLiteral("User name and password go in their own fields, not in the proxy address."));
            EXPECT_FALSE(stored("NetProxyServer").isValid());
            EXPECT_EQ(stored("NetProxySelectType").toInt(), 2);
        } else {
            EXPECT_EQ(stored("NetProxyServer").toString(), QString::fromLatin1(c.address));
            EXPECT_EQ(stored("NetProxySelectType").toInt(), 0);
        }
    }
}

} // namespace

// Every message is read whole at the default sizes, in each language: the
// longest of the main window's line (refusals of the command line and the
// count of its files) and the options dialog's refusal of a password with a
// control character; the window's form keeps the room it needs beside them.
TEST_F(MainWindowOptionsTest, MessagesAreReadWholeAtTheDefaultSizesInEveryLanguage)
{
    brevinor::test::ScopedEnvironment env;
    env.proxyFromEnvironmentOnly();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString a = folder.filePath(QStringLiteral("a")), b = folder.filePath(QStringLiteral("b"));
    for (const QString& path : {a, b}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // What the dialog refuses, as a paste leaves it (typing gives no control character).
    const std::pair<const char*, QString> refusedFields[] = {
        {"lineEditProxyPassword", QStringLiteral("s3cret\t")},
        {"lineEditProxyLogin", QStringLiteral("a:b")},
    };
    // The texts of the shipped translations.
    struct Case {
        std::uint32_t localeId;
        QString refusal;
        std::vector<QString> dialog; // one per refused field
    };
    const Case cases[] = {
        {1033,
         QStringLiteral("Command line switch \"-alg\" has no value. Command line switch \"-a\" has no value. Only "
                        "one file can be hashed at a time; 2 files were given."),
         {QStringLiteral("The password cannot hold control characters such as a line break or a tab."),
          QStringLiteral("The user name cannot hold a colon (:): the proxy would read what follows it as the "
                         "password.")}},
        {1031,
         QStringLiteral("Der Befehlszeilenschalter \"-alg\" hat keinen Wert. Der Befehlszeilenschalter \"-a\" hat "
                        "keinen Wert. Der Hash wird jeweils nur für eine Datei berechnet; 2 Dateien wurden angegeben."),
         {QStringLiteral("Das Passwort darf keine Steuerzeichen wie einen Zeilenumbruch oder einen Tabulator "
                         "enthalten."),
          QStringLiteral("Der Benutzername darf keinen Doppelpunkt (:) enthalten: Der Proxy würde alles danach als "
                         "Passwort lesen.")}},
        {1049,
         QStringLiteral("У ключа командной строки \"-alg\" нет значения. У ключа командной строки \"-a\" нет "
                        "значения. Хеш вычисляется только для одного файла за раз; передано файлов: 2."),
         {QStringLiteral("Пароль не может содержать управляющие символы, например перевод строки или табуляцию."),
          QStringLiteral("Имя пользователя не может содержать двоеточие (:): прокси прочтёт всё, что после него, "
                         "как пароль.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localeId);
        SAppOptions options;
        options.localeId = c.localeId;
        apply(options);
        window = std::make_unique<CountingWindow>();
        window->setCommandLineArguments({QStringLiteral("-ifile"), a, QStringLiteral("-ifile"), b,
                                         QStringLiteral("-alg"), QStringLiteral("-a"), QStringLiteral("-start")});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        auto* line = window->findChild<CMessageText*>(QStringLiteral("lineEditProgressBar"));
        EXPECT_EQ(line->text(), c.refusal);
        QTRY_VERIFY(isWhole(line));
        // The form keeps its room, and the window grows no more than the lines
        // need: to its smallest size, when that is more than its default 505.
        QWidget* form = window->centralWidget();
        QTRY_VERIFY(form->height() >= form->minimumSizeHint().height());
        EXPECT_TRUE(isWhole(line));
        EXPECT_LE(window->height(), qMax(505, window->minimumHeight()));

        // The mode in which both are refused.
        store({{"NetProxySelectType", 2}, {"NetProxyServer", "proxy.example"}, {"NetProxyPort", 3128}});
        std::vector<QString> shown;
        std::vector<::testing::AssertionResult> whole;
        ModalAnswer answer([&](QDialog& dialog) {
            // The tab that shows them, as a user sees it after OK.
            dialog.findChild<QTabWidget*>(QStringLiteral("tabWidget"))->setCurrentIndex(3);
            auto* result = dialog.findChild<CMessageText*>(QStringLiteral("lineEditNetworkLogs"));
            for (const auto& [name, text] : refusedFields) {
                auto* field = dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
                field->setText(text);
                QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("buttonOk")), Qt::LeftButton);
                const bool settled = QTest::qWaitFor([result] { return static_cast<bool>(isWhole(result)); });
                shown.push_back(result->text());
                whole.push_back(settled ? ::testing::AssertionSuccess() : isWhole(result));
                field->clear();
            }
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("buttonCancel")), Qt::LeftButton);
        });
        window->findChild<QAction*>(QStringLiteral("actionTools_Options"))->trigger();
        EXPECT_EQ(shown, c.dialog);
        for (const auto& fieldWhole : whole)
            EXPECT_TRUE(fieldWhole);
    }
}

// A command line with many mistakes is refused in one line of sentences, read
// whole at the default size in each language: however its words happen to
// fall, the field takes the lines they need at the width its text really
// gets, the room a scroll bar would take included.
TEST_F(MainWindowOptionsTest, ACombinedRefusalIsReadWholeAtTheDefaultSize)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList files;
    for (const char* name : {"a", "b", "c", "d"}) {
        files.append(folder.filePath(QString::fromLatin1(name)));
        QFile file(files.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QStringList unknownSwitches = {QStringLiteral("-x"),   QStringLiteral("-y"),     QStringLiteral("-xxxxxxx"),
                                         QStringLiteral("-zz"),  QStringLiteral("-quiet"), QStringLiteral("-v"),
                                         QStringLiteral("-out"), QStringLiteral("-hash"),  QStringLiteral("-w"),
                                         QStringLiteral("-algo")};
    // The example's line as the shipped translations say it: two names that
    // are no algorithm, "-x" and "-y", three files and an "-ifile" left empty.
    const std::pair<std::uint32_t, QString> languages[] = {
        {1033,
         QStringLiteral("Hash algorithm \"SHA-521\" is not found. Hash algorithm \"MD55\" is not found. Command line "
                        "switch \"-x\" is unknown. Command line switch \"-y\" is unknown. Command line switch "
                        "\"-ifile\" has no value. Only one file can be hashed at a time; 3 files were given.")},
        {1031,
         QStringLiteral("Der Hash-Algorithmus \"SHA-521\" wurde nicht gefunden. Der Hash-Algorithmus \"MD55\" wurde "
                        "nicht gefunden. Der Befehlszeilenschalter \"-x\" ist unbekannt. Der Befehlszeilenschalter "
                        "\"-y\" ist unbekannt. Der Befehlszeilenschalter \"-ifile\" hat keinen Wert. Der Hash wird "
                        "jeweils nur für eine Datei berechnet; 3 Dateien wurden angegeben.")},
        {1049,
         QStringLiteral("Алгоритм хеширования \"SHA-521\" не найден. Алгоритм хеширования \"MD55\" не найден. "
                        "Неизвестный ключ командной строки \"-x\". Неизвестный ключ командной строки \"-y\". У ключа "
                        "командной строки \"-ifile\" нет значения. Хеш вычисляется только для одного файла за раз; "
                        "передано файлов: 3.")},
    };
    // The font the program has on a desktop that names none (Qt's generic
    // choice, as under X here): the test platform's 12 points on its screen
    // of 600 pixels would put the longest of these lines past a quarter of
    // the screen, where the line scrolls by design.
    struct DesktopFont {
        DesktopFont() { QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9)); }
        ~DesktopFont() { QApplication::setFont(before); }
        const QFont before = QApplication::font();
    } desktopFont;
    for (const auto& [localeId, example] : languages) {
        SAppOptions options;
        options.localeId = localeId;
        apply(options);
        for (int unknown = 1; unknown <= unknownSwitches.size(); ++unknown) {
            for (int fileCount = 2; fileCount <= 4; ++fileCount) {
                SCOPED_TRACE(testing::Message() << localeId << ", " << unknown << " unknown switches, " << fileCount
                                                << " files");
                QStringList arguments = {QStringLiteral("-alg"), QStringLiteral("SHA-521"), QStringLiteral("-alg"),
                                         QStringLiteral("MD55")};
                arguments += unknownSwitches.mid(0, unknown);
                for (int i = 0; i < fileCount; ++i)
                    arguments += {QStringLiteral("-ifile"), files[i]};
                arguments += {QStringLiteral("-ifile"), QStringLiteral("-start")};
                window = std::make_unique<CountingWindow>();
                window->setCommandLineArguments(arguments);
                window->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
                auto* line = window->findChild<CMessageText*>(QStringLiteral("lineEditProgressBar"));
                if (unknown == 2 && fileCount == 3) {
                    EXPECT_EQ(line->text(), example);
                }
                const bool settled = QTest::qWaitFor([line] { return static_cast<bool>(isWhole(line)); });
                EXPECT_TRUE(settled ? ::testing::AssertionSuccess() : isWhole(line));
                QWidget* form = window->centralWidget();
                QTRY_VERIFY(form->height() >= form->minimumSizeHint().height());
                EXPECT_TRUE(isWhole(line));
                EXPECT_LE(window->height(), qMax(505, window->minimumHeight()));
            }
        }
    }
}

namespace {

QString settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/quarvel.example/Brevinor.conf");
}

// What the settings file holds, as Qt's own reader of its format reads a copy.
QVariantMap valuesInTheFile()
{
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("copy.conf"));
    if (!QFile::copy(settingsFile(), copy))
        return {};
    QSettings file(copy, QSettings::IniFormat);
    QVariantMap values;
    for (const QString& key : file.allKeys())
        values.insert(key, file.value(key));
    return values;
}

// Options that differ from the defaults in every value the window stores,
// with logging to the log file.
SAppOptions changedOptions()
{
    SAppOptions options;
    options.integrateToShellContextMenu = false;
    options.addToSendMenu = false;
    options.useDefaultAlgorithmAtStarting = false;
    options.whatCopyToClipboard = 2;
    options.logLevel = 6;
    options.useLogFile = true;
    options.proxySelectType = quarvel::web::ProxySystem;
    return options;
}

bool holdsTheChangedOptions(const QVariantMap& values)
{
    return values.value(QStringLiteral("IntegrateToShellContextMenu")).toString() == QStringLiteral("false")
        && values.value(QStringLiteral("AddToSendMenu")).toString() == QStringLiteral("false")
        && values.value(QStringLiteral("UseDefaultAlgorithmAtStarting")).toString() == QStringLiteral("false")
        && values.value(QStringLiteral("WhatCopyToClipboard")).toString() == QStringLiteral("2")
        && values.value(QStringLiteral("LogLevel")).toString() == QStringLiteral("6")
        && values.value(QStringLiteral("UseLogFile")).toString() == QStringLiteral("true")
        && values.value(QStringLiteral("NetProxySelectType")).toInt() == quarvel::web::ProxySystem;
}

// The paints of a window and its widgets.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget& window) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintCount() override { qApp->removeEventFilter(this); }

    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && (widget == &m_window || m_window.isAncestorOf(widget)))
            ++count;
        return false;
    }

private:
    QWidget& m_window;
};

} // namespace

// Another program's save holds the settings' lock while the options are
// stored, and lets go: the save waits for it, writes every value, and
// neither the message line nor the log says that it failed.
TEST_F(MainWindowOptionsTest, ASaveThatWaitedForAnotherProgramsLockSaysNothing)
{
    const QString line = QStringLiteral("the end of the options road test");
    {
        OtherProcessLock other(settingsFile() + QStringLiteral(".lock"), 1.5);
        apply(changedOptions());
    }
    EXPECT_TRUE(holdsTheChangedOptions(valuesInTheFile())) << QVariant(valuesInTheFile()).toString().toStdString();
    EXPECT_EQ(window->findChild<CProgressBarFrame*>()->text(), QString());
    quarvel::logger::logError("mainwindow") << line.toStdString();
    QFile log(window->logFilePath());
    QString logged;
    QTRY_VERIFY_WITH_TIMEOUT((log.open(QIODevice::ReadOnly), logged = QString::fromUtf8(log.readAll()), log.close(),
                              logged.contains(line)),
                             10000);
    EXPECT_FALSE(logged.contains(QStringLiteral("could not be saved"))) << logged.toStdString();
}

// While another program's save keeps the lock, the window says, within a
// second and in its language, what the save waits for (the process that
// holds the lock, and the lock file), and is drawn again when asked; the save
// writes once the lock is let go, and the line is given back.
TEST_F(MainWindowOptionsTest, WhileAnotherProgramKeepsTheLockTheWindowSaysWhatItWaitsFor)
{
    const QString lock = settingsFile() + QStringLiteral(".lock");
    struct Case {
        std::uint32_t localeId;
        const char* text; // %1 the process, %2 the lock file
    };
    const Case cases[] = {
        {1033, "Waiting to save the settings: process %1 holds their lock. Lock file: %2"},
        {1031, "Das Speichern der Einstellungen wartet: Prozess %1 hält deren Sperre. Sperrdatei: %2"},
        {1049, "Ожидание сохранения настроек: процесс %1 удерживает их блокировку. Файл блокировки: %2"},
    };
    auto* line = window->findChild<CProgressBarFrame*>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localeId);
        SAppOptions options;
        options.localeId = c.localeId;
        apply(options);
        ASSERT_FALSE(holdsTheChangedOptions(valuesInTheFile()));
        OtherProcessLock other(lock);
        const QString waiting = QString::fromUtf8(c.text).arg(other.pid()).arg(lock);
        PaintCount paints(*window);
        QElapsedTimer clock;
        qint64 shownAfter = -1;
        int paintsBefore = 0;
        bool letGo = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (shownAfter < 0 && line->text() == waiting) {
                shownAfter = clock.elapsed();
                paintsBefore = paints.count;
                window->update();
            } else if (shownAfter >= 0 && paints.count > paintsBefore && !letGo) {
                letGo = true;
                other.letGo();
            }
        });
        watch.start(10);
        options = changedOptions();
        options.localeId = c.localeId;
        clock.start();
        apply(options);
        watch.stop();
        ASSERT_GE(shownAfter, 0) << "the window never said what it waited for: " << line->text().toStdString();
        EXPECT_LT(shownAfter, 1000);
        EXPECT_TRUE(letGo) << "the window was not drawn again while it waited";
        EXPECT_TRUE(holdsTheChangedOptions(valuesInTheFile()));
        EXPECT_EQ(line->text(), QString());
    }
}

// A calculation runs while a save waits for the lock: its progress moves the
// bar and leaves what the save waits for on the line, and once the save has
// its lock the line shows the run's progress again, bar and text.
TEST_F(MainWindowOptionsTest, ARunWhileTheSaveWaitsKeepsItsProgress)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("large.bin"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(qint64(4) << 30)); // sparse, long to hash
    }
    // The worker waits at its second report until the save waits, so that
    // what it reports next comes while the save waits; and at its fourth
    // until the test is done with it: the run is still going when the save
    // ends.
    std::promise<void> saveWaits;
    const std::shared_future<void> saveWaited = saveWaits.get_future().share();
    std::promise<void> goOn;
    const std::shared_future<void> goneOn = goOn.get_future().share();
    std::atomic<int> reports{0};
    QObject connectedForThisRun;
    QObject::connect(
        window->findChild<CMsgDispatcher*>(), &CMsgDispatcher::notifyHashCalculationProgress, &connectedForThisRun,
        [&](quint64) {
            const int report = ++reports;
            if (report == 2)
                saveWaited.wait();
            else if (report == 4)
                goneOn.wait();
        },
        Qt::DirectConnection);
    auto* line = window->findChild<CProgressBarFrame*>();
    window->findChild<QLineEdit*>(QStringLiteral("lineEditInput"))->setText(path);
    QMetaObject::invokeMethod(window.get(), "onUiStartHashCalculation", Qt::DirectConnection);
    QTRY_VERIFY_WITH_TIMEOUT(reports >= 1 && line->progressValue() > 0, 20000);

    const QString lock = settingsFile() + QStringLiteral(".lock");
    OtherProcessLock other(lock);
    const QString waiting = QStringLiteral("Waiting to save the settings: process %1 holds their lock. Lock file: %2")
                                .arg(other.pid())
                                .arg(lock);
    int progressWhileWaiting = -1;
    bool letGo = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (letGo || line->text() != waiting)
            return;
        if (progressWhileWaiting < 0) {
            progressWhileWaiting = line->progressValue();
            saveWaits.set_value();
        } else if (reports >= 3 && line->progressValue() > progressWhileWaiting) {
            letGo = true;
            other.letGo();
        }
    });
    watch.start(10);
    apply(changedOptions());
    watch.stop();
    if (progressWhileWaiting < 0)
        saveWaits.set_value();
    EXPECT_TRUE(letGo) << "the waiting text left the line as progress came: " << line->text().toStdString();
    EXPECT_TRUE(holdsTheChangedOptions(valuesInTheFile()));
    EXPECT_TRUE(line->isProgressBarVisible());
    EXPECT_TRUE(line->text().startsWith(QStringLiteral("SHA-256"))) << line->text().toStdString();
    goOn.set_value();
    QMetaObject::invokeMethod(window.get(), "onUiStopHashCalculation", Qt::DirectConnection);
    QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QAction*>(QStringLiteral("actionHash_Calculate"))->isEnabled(), 20000);
}

namespace {

using quarvel::settings::ELockMoment;
using EWait = quarvel::settings::SettingsLock::EWait;

// What the window says while a step waits for another process of the program.
QString ownLockWaitText(bool reading)
{
    return (reading ? QStringLiteral("Waiting to read the settings: another Brevinor process is saving them.")
                    : QStringLiteral("Waiting to save the settings: another Brevinor process is saving them."))
        + QStringLiteral(" Lock file: ") + settingsFile() + QStringLiteral(".save-lock");
}

} // namespace

// While another process of the program saves the settings (here stopped as
// it writes them), the window says so within a second, in its language, with
// the program's lock file, for a store's first read and for a save; its own
// save writes once the other goes on, and the other's is written too.
TEST_F(MainWindowOptionsTest, WhileAnotherProcessOfTheProgramSavesTheWindowSaysSo)
{
    const QString lock = settingsFile() + QStringLiteral(".save-lock");
    struct Case {
        std::uint32_t localeId;
        bool reading;
        const char* text; // %1 the lock file
    };
    const Case cases[] = {
        {1033, true, "Waiting to read the settings: another Brevinor process is saving them. Lock file: %1"},
        {1033, false, "Waiting to save the settings: another Brevinor process is saving them. Lock file: %1"},
        {1031, true, "Das Lesen der Einstellungen wartet: Ein anderer Brevinor-Prozess speichert sie. Sperrdatei: %1"},
        {1031, false,
         "Das Speichern der Einstellungen wartet: Ein anderer Brevinor-Prozess speichert sie. Sperrdatei: %1"},
        {1049, true, "Ожидание чтения настроек: другой процесс Brevinor сохраняет их. Файл блокировки: %1"},
        {1049, false, "Ожидание сохранения настроек: другой процесс Brevinor сохраняет их. Файл блокировки: %1"},
    };
    auto* line = window->findChild<CProgressBarFrame*>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.localeId) + (c.reading ? " reading" : " saving"));
        SAppOptions options;
        options.localeId = c.localeId;
        apply(options);
        const QString waiting = QString::fromUtf8(c.text).arg(lock);
        const QByteArray value = "other-" + QByteArray::number(c.localeId) + (c.reading ? "-read" : "-save");
        SettingsSaverProcess other;
        // Stopped as it writes, before the first step of that kind takes the lock.
        bool stopped = false;
        quarvel::settings::setLockObserver([&](ELockMoment moment, EWait wait) {
            if (moment == ELockMoment::Taking && !stopped
                && wait == (c.reading ? EWait::ForTheProgram : EWait::ForAny)) {
                other.send("save OtherProcessValue " + value + " 4");
                stopped = other.stoppedAt(4);
            }
        });
        QElapsedTimer clock;
        qint64 shownAfter = -1;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (shownAfter < 0 && line->text() == waiting) {
                shownAfter = clock.elapsed();
                other.goOn();
            }
        });
        watch.start(10);
        options = changedOptions();
        options.localeId = c.localeId;
        clock.start();
        apply(options);
        watch.stop();
        quarvel::settings::setLockObserver(nullptr);
        ASSERT_TRUE(stopped);
        ASSERT_GE(shownAfter, 0) << "the window never said what it waited for: " << line->text().toStdString();
        EXPECT_LT(shownAfter, 1000);
        EXPECT_EQ(other.answer(), QByteArray("saved 1"));
        const QVariantMap values = valuesInTheFile();
        EXPECT_TRUE(holdsTheChangedOptions(values));
        EXPECT_EQ(values.value(QStringLiteral("OtherProcessValue")).toString(), QString::fromLatin1(value));
        EXPECT_EQ(line->text(), QString());
    }
}

// Another process of the program saves at every moment of the window's save:
// before each step of the window's save takes the lock, the other takes it
// and stops at one moment of its own save (each in turn), and goes on once
// the window's step has failed at once (a step that may not wait) or the
// window says what it waits for. The window is never frozen without saying
// so for more than a second, its save writes every value and the other's,
// and nothing is told as failed.
TEST_F(MainWindowOptionsTest, AnotherProcessOfTheProgramSavingAtEveryMomentNeverFreezesTheWindowUnsaid)
{
    auto* line = window->findChild<CProgressBarFrame*>();
    // The takes of one save of the options.
    int takes = 0;
    quarvel::settings::setLockObserver([&takes](ELockMoment moment, EWait) { takes += moment == ELockMoment::Taking; });
    apply(changedOptions());
    quarvel::settings::setLockObserver(nullptr);
    ASSERT_GT(takes, 2);

    for (int step = 1; step <= takes; ++step) {
        for (int moment = 1; moment <= 7; ++moment) {
            SCOPED_TRACE("step " + std::to_string(step) + ", the other's moment " + std::to_string(moment));
            SettingsSaverProcess other;
            const QByteArray value = "other-" + QByteArray::number(step) + "-" + QByteArray::number(moment);
            bool stopped = false;
            bool goneOn = false;
            int taking = 0;
            QElapsedTimer sinceTick;
            qint64 longestUnsaid = 0;
            const auto goOn = [&] {
                if (stopped && !goneOn) {
                    goneOn = true;
                    other.goOn();
                }
            };
            quarvel::settings::setLockObserver([&](ELockMoment event, EWait) {
                if (event == ELockMoment::Taking && ++taking == step) {
                    other.send("save OtherProcessValue " + value + " " + QByteArray::number(moment));
                    stopped = other.stoppedAt(moment);
                    EXPECT_TRUE(stopped);
                } else if (event == ELockMoment::Refused) {
                    goOn();
                }
                sinceTick.restart(); // the test's own time is none of the window's
            });
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (line->text() == ownLockWaitText(true) || line->text() == ownLockWaitText(false))
                    goOn();
                else
                    longestUnsaid = std::max(longestUnsaid, sinceTick.elapsed());
                sinceTick.restart();
            });
            watch.start(10);
            sinceTick.start();
            SAppOptions options = changedOptions();
            options.logLevel = static_cast<std::uint32_t>(2 + (step + moment) % 2);
            apply(options);
            longestUnsaid = std::max(longestUnsaid, sinceTick.elapsed());
            watch.stop();
            quarvel::settings::setLockObserver(nullptr);
            goOn();
            ASSERT_TRUE(stopped);
            EXPECT_EQ(other.answer(), QByteArray("saved 1"));
            EXPECT_LT(longestUnsaid, 1000) << "the window was frozen without saying so";
            const QVariantMap values = valuesInTheFile();
            EXPECT_EQ(values.value(QStringLiteral("LogLevel")).toUInt(), options.logLevel);
            EXPECT_EQ(values.value(QStringLiteral("OtherProcessValue")).toString(), QString::fromLatin1(value));
            EXPECT_EQ(line->text(), QString()) << "the window told of a failure";
        }
    }
}

// A save that fails shows it on the message line; the next one that writes
// takes it away, and takes away nothing else the line shows.
TEST_F(MainWindowOptionsTest, ASaveThatWritesTakesAFailedSavesLineAway)
{
    auto* line = window->findChild<CProgressBarFrame*>();
    const QString lock = settingsFile() + QStringLiteral(".lock");
    SAppOptions options = changedOptions();
    {
        testsupport::LockNameItem fifo(lock, testsupport::ELockItem::Fifo);
        apply(options);
        EXPECT_EQ(line->text(), QStringLiteral("The settings could not be saved. The request is not supported. "
                                               "(error: 1/50) Lock file: %1")
                                    .arg(lock));
        EXPECT_EQ(line->textColor(), colorRed);
    }
    options.logLevel = 3;
    apply(options);
    EXPECT_EQ(line->text(), QString());
    EXPECT_EQ(valuesInTheFile().value(QStringLiteral("LogLevel")).toInt(), 3);

    // Another message stays.
    window->findChild<QLineEdit*>(QStringLiteral("lineEditInput"))->setText(QStringLiteral("/nonexistent/file.bin"));
    QMetaObject::invokeMethod(window.get(), "onUiStartHashCalculation", Qt::DirectConnection);
    ASSERT_EQ(line->text(), QStringLiteral("File to calculate hash is not found."));
    options.logLevel = 4;
    apply(options);
    EXPECT_EQ(line->text(), QStringLiteral("File to calculate hash is not found."));
    EXPECT_EQ(valuesInTheFile().value(QStringLiteral("LogLevel")).toInt(), 4);
}
