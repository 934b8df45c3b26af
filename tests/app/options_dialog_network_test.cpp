// The Network tab inside the options dialog: the stored mode, the worker tasks'
// signals and the controls they disable and enable again.
#include "app/dialogs/options_dialog.h"
#include "app/frames/message_text.h"
#include "app/network/network_options.h"

#include "app_name_scope.h"
#include "held_lookups.h"
#include "loopback_http_server.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <memory>

using brevinor::test::LoopbackHttpServer;

namespace {

// The fixture for the tests that work with one dialog: a test stores a proxy and a mode, shows the
// dialog and then drives it through its controls. Storing comes before show(), because the first
// show fills the controls and, in the system mode, starts the query.
class OptionsDialogNetwork : public ::testing::Test {
protected:
    // Runs once the members exist, so the dialog is already built when the environment is changed.
    // What a test adds with env.set() must still come before show().
    void SetUp() override { env.proxyFromEnvironmentOnly(); }

    template <typename T>
    T* widget(const char* name)
    {
        auto* found = dialog.findChild<T*>(QString::fromLatin1(name));
        // EXPECT_NE records the failure without ending the test, and the caller then gets a null
        // pointer, so each name must match an object name in the dialog.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    void show()
    {
        dialog.show();
        // An ASSERT in a helper leaves only the helper: the calling test goes on after a failed
        // wait.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    // Members are destroyed in reverse order, so the dialog goes first, while the environment and
    // the application name are still the ones it ran with.
    brevinor::test::ScopedEnvironment env;
    AppNameScope appName;
    COptionsDialog dialog{nullptr};
};

} // namespace

TEST_F(OptionsDialogNetwork, StoredSystemModeQueriesAtFirstShowWithTheModeListDisabled)
{
    // Host and port differ from the stored pair below, so the fields show which of the two sources
    // filled them.
    env.set("http_proxy", std::string("http://10.9.8.7:3128/"));
    dialog.setProxy({0, "stored.host", 8080, "user", "secret"});
    dialog.setProxySelectType(1);
    auto* modes = widget<QComboBox>("comboBoxProxyConfigType");
    // Starts as true so that a started signal that never comes fails the check below as well.
    bool modesEnabledAtStart = true;
    bool finished = false;
    // Connected after the dialog's own slots, so these see what they did.
    QObject::connect(&dialog, &COptionsDialog::notifyQuerySystemProxySettingsStarted, &dialog,
                     [&] { modesEnabledAtStart = modes->isEnabled(); });
    QObject::connect(&dialog, &COptionsDialog::notifyQuerySystemProxySettingsFinished, &dialog,
                     [&] { finished = true; });
    show();

    // The wait runs the event loop, which the worker's signals need in order to arrive; the ten
    // seconds are only an upper limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
    EXPECT_FALSE(modesEnabledAtStart);
    EXPECT_TRUE(modes->isEnabled());
    EXPECT_EQ(modes->currentData().toInt(), 1);
    EXPECT_EQ(widget<QLineEdit>("lineEditProxyAddress")->text(), "10.9.8.7");
    EXPECT_EQ(widget<QLineEdit>("lineEditProxyPort")->text(), "3128");
    // The system supplies address and port, so the address is locked, while the login stays
    // editable and keeps the stored "user".
    EXPECT_FALSE(widget<QLineEdit>("lineEditProxyAddress")->isEnabled());
    EXPECT_TRUE(widget<QLineEdit>("lineEditProxyLogin")->isEnabled());
    EXPECT_EQ(widget<QLineEdit>("lineEditProxyLogin")->text(), "user");
    EXPECT_EQ(widget<CMessageText>("lineEditNetworkLogs")->text(), "");
}

TEST_F(OptionsDialogNetwork, CheckButtonIsDisabledFromStartedToFinished)
{
    // The server keeps its answer back until release(), which gives the test time to look at the
    // controls in mid-check. It is made with 500 instead of 200, and the success text is expected
    // all the same.
    LoopbackHttpServer proxy(LoopbackHttpServer::Hold, 500);
    dialog.setProxy({0, "127.0.0.1", proxy.port(), "", ""});
    dialog.setProxySelectType(2);
    auto* check = widget<QPushButton>("buttonCheckConnection");
    bool checkEnabledAtStart = true;
    QObject::connect(&dialog, &COptionsDialog::notifyCheckNetworkConnectionStarted, &dialog,
                     [&] { checkEnabledAtStart = check->isEnabled(); });
    show();

    QTest::mouseClick(check, Qt::LeftButton);
    // Waits for the button to go disabled first; otherwise the later wait for an enabled button
    // could succeed before the check had begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !check->isEnabled(); }, 10000));
    EXPECT_FALSE(checkEnabledAtStart);
    // Once the request has arrived the check is certainly under way, so the state of the mode list
    // read next is its state during a check.
    ASSERT_TRUE(proxy.waitForRequests(1, 10000));
    EXPECT_TRUE(widget<QComboBox>("comboBoxProxyConfigType")->isEnabled()) << "the test leaves the mode list alone";
    proxy.release();

    ASSERT_TRUE(QTest::qWaitFor([&] { return check->isEnabled(); }, 10000));
    auto* result = widget<CMessageText>("lineEditNetworkLogs");
    EXPECT_EQ(result->text(), "Internet connection was checked successfully");
    EXPECT_EQ(result->palette().color(QPalette::Active, QPalette::Text), QColor(0, 95, 0));
    // The full URL in the request line is the form a client sends to a proxy; a direct request
    // carries only the path, as in "POST / HTTP/1.1".
    EXPECT_EQ(brevinor::test::requestLine(proxy.requests().front()), "POST http://example.com/ HTTP/1.1");
    EXPECT_EQ(proxy.requests().size(), 1u);
}

// Typed into the dialog, the credentials reach the proxy as they were typed
// (the Basic header's Base64 read back with Qt's decoder).
TEST_F(OptionsDialogNetwork, TypedCredentialsReachTheProxyUnchanged)
{
    LoopbackHttpServer proxy(LoopbackHttpServer::Answer, 200);
    dialog.setProxy({0, "127.0.0.1", proxy.port(), "", ""});
    dialog.setProxySelectType(2);
    show();
    // Percent sequences reveal any decoding on the way: "al%40ice" would arrive as "al@ice" and
    // "ab%41c" as "abAc".
    QTest::keyClicks(widget<QLineEdit>("lineEditProxyLogin"), QStringLiteral("al%40ice"));
    QTest::keyClicks(widget<QLineEdit>("lineEditProxyPassword"), QStringLiteral("ab%41c"));
    auto* check = widget<QPushButton>("buttonCheckConnection");
    auto* result = widget<CMessageText>("lineEditNetworkLogs");
    QTest::mouseClick(check, Qt::LeftButton);
    // Both conditions are needed, since right after the click the button may still be enabled with
    // no result shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return check->isEnabled() && !result->text().isEmpty(); }, 10000));
    EXPECT_EQ(result->text(), "Internet connection was checked successfully");
    ASSERT_EQ(proxy.requests().size(), 1u);
    const std::string header = brevinor::test::headerValue(proxy.requests().front(), "Proxy-Authorization");
    // rfind with position 0 tests only the start of the string. It must hold before substr(6),
    // which drops the six characters of "Basic ".
    ASSERT_EQ(header.rfind("Basic ", 0), 0u) << header;
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(header.substr(6))), "al%40ice:ab%41c");
}

TEST_F(OptionsDialogNetwork, NoProxyModeGoesDirectAndSendsNothingToTheStoredProxy)
{
    // Two servers tell the routes apart: a request that went through the proxy would show up at
    // storedProxy instead of site.
    LoopbackHttpServer storedProxy(LoopbackHttpServer::Answer, 200);
    LoopbackHttpServer site(LoopbackHttpServer::Answer, 200);
    env.set("http_proxy", storedProxy.url()); // nor does the environment's proxy stand in for it
    dialog.setProxy({0, "127.0.0.1", storedProxy.port(), "alice", "s3cret"});
    dialog.setProxySelectType(0);
    dialog.networkOptions().checker().setUrl(site.url());
    auto* check = widget<QPushButton>("buttonCheckConnection");
    auto* result = widget<CMessageText>("lineEditNetworkLogs");
    show();

    QTest::mouseClick(check, Qt::LeftButton);
    ASSERT_TRUE(site.waitForRequests(1, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return check->isEnabled() && !result->text().isEmpty(); }, 10000));
    EXPECT_EQ(result->text(), "Internet connection was checked successfully");
    EXPECT_TRUE(storedProxy.requests().empty());
    EXPECT_EQ(brevinor::test::requestLine(site.requests().front()), "POST / HTTP/1.1");
    EXPECT_FALSE(brevinor::test::hasHeader(site.requests().front(), "Proxy-Authorization"));
    // A default NetProxyA means that the result, too, names no host, port or credentials.
    EXPECT_EQ(dialog.networkOptions().connectionCheckResult().proxy, thisapp::NetProxyA());
}

TEST_F(OptionsDialogNetwork, StoredProxyThatCannotBeUsedIsShownAsStoredAndRefused)
{
    LoopbackHttpServer proxy(LoopbackHttpServer::Answer, 200);
    LoopbackHttpServer site(LoopbackHttpServer::Answer, 200);
    brevinor::test::NeverReachedPorts never;
    struct Case {
        // A std::string, not a char pointer, because one case has a zero byte inside the host.
        std::string host;
        std::uint32_t port;
        // Null where the case is about the host; the port field is then not compared.
        const char* portShown;
        const char* text;
    };
    // 70000 cut to 16 bits would be 4464, a valid port, so the refusal proves that the full value
    // is tested. The length 14 keeps "junk" behind the zero byte; cut there, the host would be a
    // usable 127.0.0.1. The host cases use the real server's port, so only the host can cause the
    // refusal.
    const Case cases[] = {
        {"127.0.0.1", 0xFFFFFFFFu, "4294967295", "The proxy port is not valid: enter a number from 1 to 65535."},
        {"127.0.0.1", 70000, "70000", "The proxy port is not valid: enter a number from 1 to 65535."},
        {std::string("127.0.0.1\0junk", 14), proxy.port(), nullptr,
         "The proxy address must be a host name, an IPv4 address or an [IPv6] address."},
        {"alice:s3cret@127.0.0.1", proxy.port(), nullptr,
         "User name and password go in their own fields, not in the proxy address."},
    };
    for (const auto& c : cases) {
        COptionsDialog stored{nullptr};
        stored.setProxy({0, c.host, c.port, "alice", "s3cret"});
        stored.setProxySelectType(2);
        // Should a refused proxy lead to a direct request instead, it would be counted at site.
        stored.networkOptions().checker().setUrl(site.url());
        stored.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&stored));
        auto* portField = stored.findChild<QLineEdit*>("lineEditProxyPort");
        if (c.portShown) {
            EXPECT_EQ(portField->text().toStdString(), c.portShown);
        }
        auto* check = stored.findChild<QPushButton*>("buttonCheckConnection");
        auto* result = stored.findChild<CMessageText*>("lineEditNetworkLogs");
        QTest::mouseClick(check, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return check->isEnabled() && !result->text().isEmpty(); }, 10000));
        EXPECT_EQ(result->text().toStdString(), c.text) << c.portShown;
    }
    // Connections are counted, not requests, so even a connection opened and dropped without a
    // request would fail. The servers outlive the loop, so the counts cover all four cases.
    EXPECT_EQ(proxy.connections(), 0);
    EXPECT_EQ(site.connections(), 0);
    EXPECT_EQ(never.reached(), "");
}

// Every way out of the dialog while libcurl waits in a name lookup that hangs
// (tests/fixtures/held_lookup.c, run by the ctest app_held_lookup): the dialog
// goes at once, and the lookup is still held when it has gone.
TEST(OptionsDialogNetworkHeldLookup, EveryWayOutReturnsWhileTheLookupHangs)
{
    brevinor::test::HeldLookups held;
    // A fixture that was asked for but did not load is a failure; one that was not asked for only
    // skips the test.
    if (!held.available() && brevinor::test::HeldLookups::wanted())
        FAIL() << "LD_PRELOAD names the held-lookup fixture, which did not load: " << std::getenv("LD_PRELOAD");
    if (!held.available())
        GTEST_SKIP() << "needs the held-lookup fixture preloaded (ctest app_held_lookup)";
    brevinor::test::ScopedEnvironment env;
    env.proxyFromEnvironmentOnly();
    AppNameScope appName;
    struct Case {
        const char* way;
        // Takes the owning pointer by reference so that a case can destroy the dialog as its way
        // out.
        std::function<void(std::unique_ptr<COptionsDialog>&)> leave;
    };
    const auto click = [](const char* name) {
        // The name is captured by value, because the returned function runs long after click() has
        // returned.
        return [name](std::unique_ptr<COptionsDialog>& dialog) {
            QTest::mouseClick(dialog->findChild<QPushButton*>(name), Qt::LeftButton);
        };
    };
    const Case cases[] = {
        {"OK", click("buttonOk")},
        {"Cancel", click("buttonCancel")},
        {"Escape", [](std::unique_ptr<COptionsDialog>& dialog) { QTest::keyClick(dialog.get(), Qt::Key_Escape); }},
        {"the close button", [](std::unique_ptr<COptionsDialog>& dialog) { dialog->close(); }},
        {"the dialog's end", [](std::unique_ptr<COptionsDialog>& dialog) { dialog.reset(); }},
    };
    for (const auto& c : cases) {
        auto dialog = std::make_unique<COptionsDialog>(nullptr);
        // A host name, not a numeric address, so that connecting needs the lookup that is held.
        dialog->setProxy({0, "proxy.held.test", 3128, "alice", "s3cret"});
        dialog->setProxySelectType(2);
        QSignalSpy finished(dialog.get(), &COptionsDialog::notifyCheckNetworkConnectionFinished);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get())) << c.way;
        QTest::mouseClick(dialog->findChild<QPushButton*>("buttonCheckConnection"), Qt::LeftButton);
        // Leaving starts only when a lookup is really hanging.
        ASSERT_TRUE(QTest::qWaitFor([&] { return held.count() == 1; }, 10000)) << c.way;

        c.leave(dialog);
        // Still 1 means that leave() returned before the lookup ended; a way out that waited for
        // it could not get here with the lookup held.
        EXPECT_EQ(held.count(), 1) << c.way << ": the way out waited for the lookup";
        // After "the dialog's end" the pointer is null and there is nothing left to ask.
        if (dialog) {
            EXPECT_FALSE(dialog->isVisible()) << c.way;
            EXPECT_FALSE(dialog->networkOptions().isConnectionCheckRunning()) << c.way;
            // A check given up by leaving must not report itself as finished.
            EXPECT_EQ(finished.count(), 0) << c.way;
            dialog.reset();
        }
        // The abandoned request ends on its own thread once the lookup does.
        held.release();
        // Down to zero before the next case, so that its wait for a count of 1 can be met only by
        // its own lookup.
        ASSERT_TRUE(QTest::qWaitFor([&] { return held.count() == 0; }, 10000)) << c.way;
        held.hold();
    }
}
