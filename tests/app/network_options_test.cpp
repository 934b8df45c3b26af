#include "app/frames/message_text.h"
#include "app/network/network_options.h"
#include "app/network/system_proxy_query.h"

#include "foundation/logger_doubles.h"
#include "loopback_http_server.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

using brevinor::test::LoopbackHttpServer;
using thisapp::CNetworkOptions;

namespace {

// The Network tab's widgets on a bare page, handed to the object under test
// the way the options dialog hands over its form's.
class NetworkTab : public quarvel::test::FreshSender {
protected:
    void SetUp() override
    {
        FreshSender::SetUp();
        env.proxyFromEnvironmentOnly();
        for (int mode = 0; mode < 3; ++mode)
            combo->addItem(QString("mode %1").arg(mode), mode);
        options.attachWidgets({combo, address, port, login, password, check, systemSettings, logs});
    }

    QColor resultColour() const { return logs->palette().color(QPalette::Active, QPalette::Text); }

    void fillFields(const QString& host, const QString& portText)
    {
        address->setText(host);
        port->setText(portText);
        login->setText("u0");
        password->setText("p0");
    }

    brevinor::test::ScopedEnvironment env;
    QWidget page;
    QComboBox* combo = new QComboBox(&page);
    QLineEdit* address = new QLineEdit(&page);
    QLineEdit* port = new QLineEdit(&page);
    QLineEdit* login = new QLineEdit(&page);
    QLineEdit* password = new QLineEdit(&page);
    QPushButton* check = new QPushButton(&page);
    QPushButton* systemSettings = new QPushButton(&page);
    CMessageText* logs = new CMessageText(&page);
    // Last: goes first, joining its workers while the widgets still exist.
    CNetworkOptions options;
};

const QColor black(0, 0, 0);
const QColor red(255, 0, 0);
const QColor darkGreen(0, 95, 0);

} // namespace

TEST_F(NetworkTab, FieldsFollowTheMode)
{
    fillFields("proxy", "3128");
    ASSERT_EQ(combo->currentIndex(), 0);
    options.updateProxyFields();
    for (QLineEdit* field : {address, port, login, password})
        EXPECT_FALSE(field->isEnabled());

    combo->setCurrentIndex(2);
    for (QLineEdit* field : {address, port, login, password})
        EXPECT_TRUE(field->isEnabled());

    combo->setCurrentIndex(0);
    for (QLineEdit* field : {address, port, login, password})
        EXPECT_FALSE(field->isEnabled());
    EXPECT_EQ(address->text(), "proxy") << "mode 0 keeps what the fields show";
    EXPECT_EQ(port->text(), "3128");
    EXPECT_TRUE(check->isEnabled()) << "the mode leaves the buttons alone";
    EXPECT_TRUE(systemSettings->isEnabled());

    quarvel::web::EProxySelectType mode = quarvel::web::ProxyManual;
    combo->addItem("no data");
    combo->addItem("bad data", 7);
    for (int index : {3, 4}) {
        combo->setCurrentIndex(index);
        EXPECT_FALSE(options.readProxySelectType(mode)) << index;
    }
    EXPECT_EQ(mode, quarvel::web::ProxyManual);
    EXPECT_FALSE(address->isEnabled()) << "an unreadable mode changes nothing";
}

TEST_F(NetworkTab, SystemModeQueriesTheSystemWithTheComboDisabled)
{
    struct Case {
        std::optional<std::string> httpProxy;
        const char* host;
        const char* port;
    };
    const Case cases[] = {
        {std::string("http://user:secret@10.1.2.3:8080/"), "10.1.2.3", "8080"},
        // Go direct: no port, rather than 0, which is none.
        {std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        env.set("http_proxy", c.httpProxy);
        combo->setCurrentIndex(0);
        fillFields("old", "1");
        logs->setText("earlier text");
        bool comboEnabledAtStart = true;
        const auto started = QObject::connect(&options, &CNetworkOptions::notifyQuerySystemProxySettingsStarted,
                                              &page, [&] { comboEnabledAtStart = combo->isEnabled(); });
        // Connected after the tab's own slots, so these run after them.
        bool finished = false;
        const auto ended = QObject::connect(&options, &CNetworkOptions::notifyQuerySystemProxySettingsFinished,
                                            &page, [&] { finished = true; });

        combo->setCurrentIndex(1);
        EXPECT_EQ(address->text(), "") << "mode 1 clears the address at once";
        EXPECT_FALSE(address->isEnabled());
        EXPECT_FALSE(port->isEnabled());
        EXPECT_TRUE(login->isEnabled());
        EXPECT_TRUE(password->isEnabled());

        ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
        EXPECT_TRUE(combo->isEnabled());
        EXPECT_FALSE(comboEnabledAtStart) << "disabled from the started signal on";
        EXPECT_EQ(address->text().toStdString(), c.host);
        EXPECT_EQ(port->text().toStdString(), c.port);
        EXPECT_EQ(login->text(), "u0") << "the query never writes the credentials";
        EXPECT_EQ(logs->text(), "");
        EXPECT_EQ(resultColour(), black);
        QObject::disconnect(started);
        QObject::disconnect(ended);
    }
}

TEST_F(NetworkTab, CheckButtonIsDisabledWhileTheTestRuns)
{
    LoopbackHttpServer proxy(LoopbackHttpServer::Hold, 404);
    combo->setCurrentIndex(2);
    fillFields(" 127.0.0.1 ", QString::number(proxy.port()));
    bool buttonEnabledAtStart = true;
    QObject::connect(&options, &CNetworkOptions::notifyCheckNetworkConnectionStarted, &page,
                     [&] { buttonEnabledAtStart = check->isEnabled(); });

    QTest::mouseClick(check, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !check->isEnabled(); }, 10000));
    EXPECT_FALSE(buttonEnabledAtStart);
    ASSERT_TRUE(proxy.waitForRequests(1, 10000));
    options.onUiCheckNetworkConnection(); // a second press while it runs starts nothing
    proxy.release();

    ASSERT_TRUE(QTest::qWaitFor([&] { return check->isEnabled(); }, 10000));
    EXPECT_EQ(logs->text(), "Internet connection was checked successfully");
    EXPECT_EQ(resultColour(), darkGreen);
    EXPECT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(options.connectionCheckResult().proxy.host, "127.0.0.1");
}

TEST_F(NetworkTab, FailuresShowRedAndLogTheirCodes)
{
    senderWithRecorder(quarvel::logger::Error);
    const std::string missing =
        (std::filesystem::temp_directory_path() / "brevinor-no-curl-here" / "libcurl.so.4").string();
    options.setCurlLibraryPath(missing);
    QTest::mouseClick(check, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return logs->text() == QString("Failed to check network connection. Error: 1/126."); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return check->isEnabled(); }, 10000));
    EXPECT_EQ(resultColour(), red);
    ASSERT_EQ(recorder.lines().size(), 1u);
    EXPECT_EQ(recorder.lines()[0].level, quarvel::logger::Error);
    EXPECT_EQ(recorder.lines()[0].tag, "options");
    EXPECT_EQ(recorder.lines()[0].text, "Failed to load cURL library. Error: 1/126. Path: '" + missing + "'.");

    // With the library bound, a peer that never answers ends in libcurl's time-out.
    recorder.clear();
    LoopbackHttpServer silent(LoopbackHttpServer::Silent);
    options.setCurlLibraryPath(thisapp::curlLibraryPath());
    options.checker().setTimeouts(2000, 1000);
    combo->setCurrentIndex(2);
    fillFields("127.0.0.1", QString::number(silent.port()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !options.isConnectionCheckRunning(); }, 10000));
    QTest::mouseClick(check, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return logs->text() == QString("Failed to check network connection. Error: 50/28."); }, 10000));
    EXPECT_EQ(resultColour(), red);
    ASSERT_EQ(recorder.lines().size(), 1u);
    EXPECT_EQ(recorder.lines()[0].text, "Failed to check connection. Error: 50/28. HTTP code: '0'.");
    for (const auto& line : recorder.lines())
        EXPECT_EQ(line.text.find("p0"), std::string::npos) << "no password in the log";
}

TEST_F(NetworkTab, ProxyFailuresShowTheirOwnTextAndLogTheStatus)
{
    senderWithRecorder(quarvel::logger::Error);
    combo->setCurrentIndex(2);
    struct Case {
        int status;
        const char* login;
        const char* text;
    };
    const Case cases[] = {
        {407, "u0", "The proxy did not accept the user name and password (HTTP 407)."},
        // None were sent, so none were refused.
        {407, "", "The proxy asks for a user name and password (HTTP 407)."},
        {502, "u0", "The proxy could not reach the site (HTTP 502)."},
        {504, "", "The proxy got no answer from the site in time (HTTP 504)."},
    };
    for (const auto& c : cases) {
        recorder.clear();
        LoopbackHttpServer proxy(LoopbackHttpServer::Answer, c.status);
        fillFields("127.0.0.1", QString::number(proxy.port()));
        login->setText(c.login);
        logs->clear();
        QTest::mouseClick(check, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return check->isEnabled() && !logs->text().isEmpty(); }, 10000));
        EXPECT_EQ(logs->text().toStdString(), c.text);
        EXPECT_EQ(resultColour(), red);
        ASSERT_EQ(recorder.lines().size(), 1u) << c.status;
        const std::string code = std::to_string(c.status);
        EXPECT_EQ(recorder.lines()[0].text,
                  "Failed to check connection. Error: 51/" + code + ". HTTP code: '" + code + "'.");
    }
}

TEST_F(NetworkTab, CloseEndsARunningTestWithoutAFinishedSignal)
{
    LoopbackHttpServer silent(LoopbackHttpServer::Silent);
    combo->setCurrentIndex(2);
    fillFields("127.0.0.1", QString::number(silent.port()));
    QSignalSpy finished(&options, &CNetworkOptions::notifyCheckNetworkConnectionFinished);
    QTest::mouseClick(check, Qt::LeftButton);
    ASSERT_TRUE(silent.waitForRequests(1, 10000));

    options.close(); // the default time limits are far longer than this test may take
    EXPECT_FALSE(options.isConnectionCheckRunning());
    // The request ends at its next progress report once cancelled; the close
    // either sees that end or leaves the request to end alone.
    const SErrorChain result = options.connectionCheckResult().error;
    EXPECT_TRUE(result == (SErrorChain{{50, 42}, {}, {}}) || result == (SErrorChain{{5, 1004}, {}, {}}))
        << result.first.type << "/" << result.first.code;
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(options.startConnectionCheck(thisapp::NetProxyA())) << "nothing starts after the close";
    EXPECT_FALSE(options.startSystemProxyQuery());
}

TEST_F(NetworkTab, FieldsReadAsARequest)
{
    struct Case {
        const char* port;
        std::uint32_t expected;
    };
    const Case cases[] = {{"8080", 8080}, {" 8080 ", 0}, {"80a", 0}, {"", 0}, {"-5", 0}, {"65536", 65536}};
    for (const auto& c : cases) {
        address->setText(" proxy.test ");
        port->setText(c.port);
        login->setText(" user ");
        password->setText(" pass word ");
        thisapp::NetProxyA request;
        request.type = 9;
        options.readProxyFields(request);
        EXPECT_EQ(request.type, 0u);
        EXPECT_EQ(request.host, "proxy.test");
        EXPECT_EQ(request.port, c.expected) << c.port;
        EXPECT_EQ(request.login, "user");
        EXPECT_EQ(request.password, " pass word ");
    }
}

namespace {

// A system query that blocks until the test lets it go, then answers as told.
struct SHeldQuery {
    std::mutex mutex;
    std::condition_variable released;
    bool free = false;
    SErrorCode answer;
    thisapp::NetProxyA proxy;

    void release()
    {
        std::lock_guard<std::mutex> guard(mutex);
        free = true;
        released.notify_all();
    }
};

thisapp::ProxyQuery heldQuery(const std::shared_ptr<SHeldQuery>& held)
{
    return [held](thisapp::SSystemProxy& answer) {
        std::unique_lock<std::mutex> guard(held->mutex);
        held->released.wait(guard, [&] { return held->free; });
        answer.proxy = held->proxy;
        return held->answer;
    };
}

} // namespace

TEST_F(NetworkTab, CloseDoesNotWaitForASystemQueryThatHangs)
{
    auto held = std::make_shared<SHeldQuery>();
    options.setSystemProxyQuery(heldQuery(held));
    QSignalSpy finished(&options, &CNetworkOptions::notifyQuerySystemProxySettingsFinished);
    combo->setCurrentIndex(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !combo->isEnabled(); }, 10000));

    options.close(); // returns although the query still blocks
    EXPECT_FALSE(options.isSystemProxyQueryRunning());
    EXPECT_EQ(finished.count(), 0);
    held->release(); // the abandoned query ends on its own thread
}

// The system's answer is shown in mode 1, never taken for the manual proxy:
// the manual address and port come back when the user leaves the mode, and
// they are what would be stored while it is shown.
TEST_F(NetworkTab, ManualProxySurvivesAVisitToSystemMode)
{
    auto held = std::make_shared<SHeldQuery>();
    held->proxy.host = "127.0.0.4";
    held->proxy.port = 8080;
    held->release();
    options.setSystemProxyQuery(heldQuery(held));
    combo->setCurrentIndex(2);
    fillFields("corp-proxy.test", "3128");
    const auto manualStored = [&] {
        thisapp::NetProxyA stored;
        options.readProxyToStore(stored);
        return stored;
    };
    const thisapp::NetProxyA manual{0, "corp-proxy.test", 3128, "u0", "p0"};
    // Connected after the tab's own slot, so this counts answers it has shown.
    int answers = 0;
    QObject::connect(&options, &CNetworkOptions::notifyQuerySystemProxySettingsFinished, &page, [&] { ++answers; });
    const auto enterSystemMode = [&] {
        const int before = answers;
        combo->setCurrentIndex(1);
        return QTest::qWaitFor([&] { return answers > before; }, 10000);
    };

    ASSERT_TRUE(enterSystemMode());
    EXPECT_EQ(address->text(), "127.0.0.4");
    EXPECT_EQ(port->text(), "8080");
    EXPECT_EQ(manualStored(), manual);
    thisapp::NetProxyA request;
    options.readProxyFields(request);
    EXPECT_EQ(request, (thisapp::NetProxyA{0, "127.0.0.4", 8080, "u0", "p0"})) << "the check asks the system's";

    for (int leaveTo : {2, 0}) {
        combo->setCurrentIndex(leaveTo);
        EXPECT_EQ(address->text(), "corp-proxy.test") << leaveTo;
        EXPECT_EQ(port->text(), "3128") << leaveTo;
        EXPECT_EQ(manualStored(), manual) << leaveTo;
        ASSERT_TRUE(enterSystemMode());
    }

    // The system says "go direct": nothing in either field, and still the
    // manual proxy to store.
    held->proxy = thisapp::NetProxyA();
    combo->setCurrentIndex(2);
    ASSERT_TRUE(enterSystemMode());
    EXPECT_EQ(address->text(), "");
    EXPECT_EQ(port->text(), "");
    EXPECT_EQ(manualStored(), manual);
}

// An answer that arrives after the user left mode 1 (it was asked for just
// before) leaves the manual fields alone.
TEST_F(NetworkTab, LateSystemAnswerDoesNotOverwriteTheManualFields)
{
    auto held = std::make_shared<SHeldQuery>();
    held->proxy.host = "127.0.0.4";
    held->proxy.port = 8080;
    options.setSystemProxyQuery(heldQuery(held));
    combo->setCurrentIndex(2);
    fillFields("corp-proxy.test", "3128");
    bool finished = false;
    QObject::connect(&options, &CNetworkOptions::notifyQuerySystemProxySettingsFinished, &page,
                     [&] { finished = true; });
    combo->setCurrentIndex(1);
    combo->setCurrentIndex(2);
    held->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
    EXPECT_EQ(address->text(), "corp-proxy.test");
    EXPECT_EQ(port->text(), "3128");
}

namespace {

// The tab with a loopback site as the test address, so that a request that
// went direct would be seen, and listeners on the default ports.
class NetworkTabGuarded : public NetworkTab {
protected:
    void SetUp() override
    {
        NetworkTab::SetUp();
        ASSERT_NE(site.port(), 0);
        options.checker().setUrl(site.url());
    }

    // Presses "Check connection" and waits for its result.
    QString check()
    {
        logs->clear();
        QTest::mouseClick(NetworkTab::check, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return NetworkTab::check->isEnabled() && !logs->text().isEmpty(); }, 10000));
        return logs->text();
    }

    // Mode 1, once its system query has ended.
    void selectSystemMode()
    {
        bool finished = false;
        const auto ended = QObject::connect(&options, &CNetworkOptions::notifyQuerySystemProxySettingsFinished, &page,
                                            [&] { finished = true; });
        combo->setCurrentIndex(0);
        combo->setCurrentIndex(1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
        QObject::disconnect(ended);
    }

    LoopbackHttpServer site{LoopbackHttpServer::Answer, 200};
    brevinor::test::NeverReachedPorts never;
};

const char* const portText = "The proxy port is not valid: enter a number from 1 to 65535.";
const char* const addressText = "The proxy address must be a host name, an IPv4 address or an [IPv6] address.";
const char* const credentialsText = "User name and password go in their own fields, not in the proxy address.";
const char* const notHttpText = "The system proxy is not an HTTP proxy: no HTTP proxy is set.";
// The system's answer is not typed in the tab and cannot be changed there.
const char* const systemPortText =
    "The system proxy setting names no valid port (a number from 1 to 65535).";
const char* const systemAddressText =
    "The system proxy setting names no host name, IPv4 or [IPv6] address.";

} // namespace

TEST_F(NetworkTabGuarded, APortThatIsNoPortSendsNothing)
{
    combo->setCurrentIndex(2);
    // Set as a stored value would be: the field's validator lets none of them be typed.
    for (const char* text : {"", "0", "80abc", "99999999999", "-1", "65536"}) {
        fillFields("127.0.0.1", text);
        EXPECT_EQ(check().toStdString(), portText) << "'" << text << "'";
        EXPECT_EQ(resultColour(), red) << text;
    }
    EXPECT_EQ(site.connections(), 0) << "the check went direct";
    EXPECT_EQ(never.reached(), "");
}

TEST_F(NetworkTabGuarded, AnAddressThatIsNoProxyAddressSendsNothing)
{
    LoopbackHttpServer proxy(LoopbackHttpServer::Answer, 200);
    const QString port = QString::number(proxy.port());
    const QString portSuffix = ":" + port;
    QString fullwidth; // the port in fullwidth digits
    for (const QChar digit : port)
        fullwidth += QChar(0xFF10 + digit.digitValue());
    struct Case {
        QString address;
        const char* text;
    };
    const Case cases[] = {
        {"http://127.0.0.1", addressText},
        {"http://127.0.0.1" + portSuffix, addressText},
        {"socks5://127.0.0.1", addressText},
        {QString("127.0.0.1") + QChar(0) + "ignored", addressText},
        {QString("127.0.0.1") + QChar(1), addressText},
        {"127.0.0.1 " + port, addressText},
        {"127.0.0.1" + portSuffix + "/", addressText},
        {"127.1", addressText},
        {"0x7f.0.0.1", addressText},
        {"::1", addressText},
        {"[::1", addressText},
        {"alice:secret@127.0.0.1", credentialsText},
        {"http://alice:secret@127.0.0.1" + portSuffix, credentialsText},
        {"alice@127.0.0.1", credentialsText},
        {"127.0.0.1:0", portText},
        {"127.0.0.1:99999", portText},
        {"127.0.0.1:", portText},
        {"127.0.0.1:+" + port, portText},
        {"127.0.0.1: " + port, portText},
        {"127.0.0.1:" + fullwidth, portText},
        {"[::1]:+" + port, portText},
    };
    combo->setCurrentIndex(2);
    for (const auto& c : cases) {
        fillFields(c.address, port);
        EXPECT_EQ(check().toStdString(), c.text) << c.address.toStdString();
        EXPECT_EQ(resultColour(), red);
    }
    EXPECT_EQ(proxy.connections(), 0);
    EXPECT_EQ(site.connections(), 0) << "the check went direct";
    EXPECT_EQ(never.reached(), "");
}

TEST_F(NetworkTabGuarded, TheProxyTypedIsTheProxyAsked)
{
    LoopbackHttpServer proxy(LoopbackHttpServer::Answer, 200);
    const QString port = QString::number(proxy.port());
    struct Case {
        QString address;
        QString port;
    };
    const Case cases[] = {
        {"127.0.0.1", port},
        {"localhost", port},
        {"LocalHost", port},
        // A port in the address counts, whatever the port field says.
        {"127.0.0.1:" + port, ""},
        {"127.0.0.1:" + port, "1"},
    };
    combo->setCurrentIndex(2);
    std::size_t requests = 0;
    for (const auto& c : cases) {
        fillFields(c.address, c.port);
        EXPECT_EQ(check(), "Internet connection was checked successfully") << c.address.toStdString();
        ASSERT_EQ(proxy.requests().size(), ++requests) << c.address.toStdString();
        EXPECT_EQ(brevinor::test::requestLine(proxy.requests().back()), "POST " + site.url() + " HTTP/1.1");
    }
    EXPECT_EQ(site.connections(), 0);
    EXPECT_EQ(never.reached(), "");
}

TEST_F(NetworkTab, PortFieldTakesOnlyAPort)
{
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"8080", "8080"}, {"65535", "65535"}, {"80abc", "80"}, {"0", "0"},       {"080", "080"},
        {"99999", "9999"}, {"65536", "6553"}, {"-1", "1"},     {" 81 ", "81"}, {"1e3", "13"},
    };
    for (const auto& c : cases) {
        port->clear();
        QTest::keyClicks(port, c.typed);
        EXPECT_EQ(port->text().toStdString(), c.shown) << c.typed;
    }
    // What the program sets (a stored port) is shown as it is.
    port->setText("-1");
    EXPECT_EQ(port->text(), "-1");
}

TEST_F(NetworkTabGuarded, SystemModeHonoursNoProxyForTheTestAddress)
{
    LoopbackHttpServer proxy(LoopbackHttpServer::Answer, 200);
    env.set("http_proxy", proxy.url());
    struct Case {
        std::optional<std::string> lower;
        std::optional<std::string> upper;
        bool direct;
    };
    const Case cases[] = {
        {std::string("127.0.0.1"), std::nullopt, true},
        {std::nullopt, std::string("localhost, 127.0.0.0/8"), true},
        {std::string("*"), std::nullopt, true},
        {std::string("example.com"), std::nullopt, false},
    };
    for (const auto& c : cases) {
        env.set("no_proxy", c.lower);
        env.set("NO_PROXY", c.upper);
        const int siteBefore = site.connections();
        const std::size_t proxyBefore = proxy.requests().size();
        selectSystemMode();
        EXPECT_EQ(address->text(), c.direct ? "" : "127.0.0.1") << c.lower.value_or(c.upper.value_or("-"));
        EXPECT_EQ(check(), "Internet connection was checked successfully");
        EXPECT_EQ(site.connections() - siteBefore, c.direct ? 1 : 0) << c.lower.value_or(c.upper.value_or("-"));
        EXPECT_EQ(proxy.requests().size() - proxyBefore, c.direct ? 0u : 1u)
            << c.lower.value_or(c.upper.value_or("-"));
    }
    EXPECT_EQ(never.reached(), "");
}

TEST_F(NetworkTabGuarded, SystemModeWithASocksProxySaysNoHttpProxyIsSetAndSendsNothing)
{
    LoopbackHttpServer socks(LoopbackHttpServer::Silent);
    for (const std::string scheme : {"socks5", "socks5h", "https"}) {
        env.set("http_proxy", scheme + "://127.0.0.1:" + std::to_string(socks.port()));
        selectSystemMode();
        EXPECT_EQ(logs->text().toStdString(), notHttpText) << scheme;
        EXPECT_EQ(resultColour(), red);
        EXPECT_EQ(address->text(), "") << scheme;
        EXPECT_EQ(check().toStdString(), notHttpText) << scheme;
        EXPECT_EQ(resultColour(), red);
    }
    EXPECT_EQ(socks.connections(), 0);
    EXPECT_EQ(site.connections(), 0) << "the check went direct";
    EXPECT_EQ(never.reached(), "");

    // Once the system names an HTTP proxy again, the check goes through it.
    LoopbackHttpServer proxy(LoopbackHttpServer::Answer, 200);
    env.set("http_proxy", proxy.url());
    selectSystemMode();
    EXPECT_EQ(logs->text(), "");
    EXPECT_EQ(check(), "Internet connection was checked successfully");
    EXPECT_EQ(proxy.requests().size(), 1u);
}

// The desktop's answer (libproxy's list, from a stand-in here) that names only
// proxies the check cannot speak to, or one of them before a direct
// connection, is refused as the environment's SOCKS proxy is: the fields stay
// empty, the tab says so, and the check sends nothing, neither to that proxy
// nor to the site. Only a direct connection named first, or no proxy at all,
// goes direct.
TEST_F(NetworkTabGuarded, SystemModeWithADesktopNamingOnlyASocksProxySendsNothing)
{
    LoopbackHttpServer socks(LoopbackHttpServer::Silent);
    const std::string socksAuthority = "127.0.0.1:" + std::to_string(socks.port());
    auto answer = std::make_shared<std::vector<std::string>>();
    options.setSystemProxyQuery([answer, url = site.url()](thisapp::SSystemProxy& system) {
        return thisapp::askSystemProxy(system, url, [answer](const std::string&, std::vector<std::string>& proxies) {
            proxies = *answer;
            return 0u;
        });
    });
    const std::vector<std::string> refused[] = {
        {"socks5://127.0.0.4:1080"},
        {"socks5://" + socksAuthority},
        {"socks://" + socksAuthority, "direct://"},
        {"https://" + socksAuthority},
    };
    for (const auto& proxies : refused) {
        SCOPED_TRACE(proxies.front());
        *answer = proxies;
        selectSystemMode();
        EXPECT_EQ(address->text(), "");
        EXPECT_EQ(port->text(), "");
        EXPECT_EQ(logs->text().toStdString(), notHttpText);
        EXPECT_EQ(resultColour(), red);
        EXPECT_EQ(check().toStdString(), notHttpText);
        EXPECT_EQ(resultColour(), red);
    }
    EXPECT_EQ(socks.connections(), 0);
    EXPECT_EQ(site.connections(), 0) << "the check went direct";

    for (const std::vector<std::string>& direct : {std::vector<std::string>{"direct://", "socks5://" + socksAuthority},
                                                  std::vector<std::string>{}}) {
        *answer = direct;
        selectSystemMode();
        EXPECT_EQ(logs->text(), "");
        EXPECT_EQ(check(), "Internet connection was checked successfully");
    }
    EXPECT_EQ(site.requests().size(), 2u);
    EXPECT_EQ(socks.connections(), 0);
    EXPECT_EQ(never.reached(), "");
}

// The variables libcurl reads for an http address name the system's proxy
// (all_proxy and ALL_PROXY too), and a redirection to https goes through it
// only when the system names the same proxy for https; otherwise it is not
// followed, and neither the other proxy nor the site is asked.
TEST_F(NetworkTabGuarded, SystemModeTakesTheProxyLibcurlWouldTakeForEachScheme)
{
    for (const char* name : {"all_proxy", "ALL_PROXY"}) {
        LoopbackHttpServer proxy(LoopbackHttpServer::Answer, 200);
        env.set(name, proxy.url());
        selectSystemMode();
        EXPECT_EQ(address->text(), "127.0.0.1") << name;
        EXPECT_EQ(check(), "Internet connection was checked successfully") << name;
        EXPECT_EQ(proxy.requests().size(), 1u) << name;
        env.set(name, std::nullopt);
    }

    struct Case {
        const char* httpsVariable; // names `other` unless null
        bool sameForHttps;         // `redirecting` serves https too (all_proxy)
    };
    const Case cases[] = {{"https_proxy", false}, {nullptr, false}, {nullptr, true}};
    for (const auto& c : cases) {
        LoopbackHttpServer redirecting(LoopbackHttpServer::Answer, 302);
        redirecting.setLocation("https://example.com/");
        LoopbackHttpServer other(LoopbackHttpServer::Answer, 200);
        env.set(c.sameForHttps ? "all_proxy" : "http_proxy", redirecting.url());
        if (c.httpsVariable)
            env.set(c.httpsVariable, other.url());
        selectSystemMode();
        const QString result = check();
        const auto requests = redirecting.requests();
        if (c.sameForHttps) {
            ASSERT_EQ(requests.size(), 2u);
            EXPECT_EQ(brevinor::test::requestLine(requests.back()), "CONNECT example.com:443 HTTP/1.1");
        } else {
            EXPECT_EQ(result.toStdString(), "Failed to check network connection. Error: 50/1.")
                << (c.httpsVariable ? c.httpsVariable : "https direct");
            EXPECT_EQ(requests.size(), 1u);
        }
        EXPECT_EQ(other.connections(), 0);
        env.proxyFromEnvironmentOnly();
    }
    EXPECT_EQ(site.connections(), 0);
    EXPECT_EQ(never.reached(), "");
}

// A system proxy whose port is a number with text after it, or that has no
// port, names no port, and one with a zone or without a host names no address
// the check takes:
// the tab says so of the system's setting as soon as it is read, and the
// check refuses it the same way, asking neither the digits' port, nor a
// default one, nor the site. The user typed none of it, and the fields that
// show it cannot be edited in this mode.
TEST_F(NetworkTabGuarded, SystemModeWithAPortThatIsNoPortSendsNothing)
{
    // libcurl sends an entry without a port to 1080; the check, as on every
    // other road, sends it nowhere.
    const std::pair<const char*, const char*> entries[] = {
        {"http://127.0.0.1:80abc", systemPortText}, {"http://127.0.0.1:1080x/", systemPortText},
        {"127.0.0.1:80 1", systemPortText},         {"http://127.0.0.1", systemPortText},
        {"127.0.0.1", systemPortText},              {"http://127.0.0.1/", systemPortText},
        {"http://[fe80::1%25lo]:3128", systemAddressText},
        // libcurl refuses these (5), where an empty address would go direct.
        {"http://:3128", systemAddressText},        {"http://", systemAddressText},
        {":3128", systemAddressText},               {"http://user@/", systemAddressText},
    };
    for (const auto& [value, text] : entries) {
        env.set("http_proxy", std::string(value));
        selectSystemMode();
        EXPECT_EQ(logs->text().toStdString(), text) << value;
        EXPECT_EQ(resultColour(), red) << value;
        EXPECT_EQ(check().toStdString(), text) << value;
        EXPECT_EQ(resultColour(), red) << value;
    }
    env.set("http_proxy", std::nullopt);

    // A desktop whose settings name a proxy without a port, or without a host.
    auto answer = std::make_shared<std::string>();
    options.setSystemProxyQuery([answer, url = site.url()](thisapp::SSystemProxy& system) {
        return thisapp::askSystemProxy(system, url, [answer](const std::string&, std::vector<std::string>& proxies) {
            proxies = {*answer};
            return 0u;
        });
    });
    struct Desktop {
        const char* entry;
        const char* shown; // in the address field
        const char* text;
    };
    const Desktop desktops[] = {
        {"http://127.0.0.1", "127.0.0.1", systemPortText},
        {"http://:3128", "", systemAddressText},
        {"http://", "", systemAddressText},
    };
    for (const auto& desktop : desktops) {
        *answer = desktop.entry;
        selectSystemMode();
        EXPECT_EQ(address->text(), desktop.shown) << desktop.entry;
        EXPECT_EQ(port->text(), "") << desktop.entry;
        EXPECT_EQ(logs->text().toStdString(), desktop.text) << desktop.entry;
        EXPECT_EQ(check().toStdString(), desktop.text) << desktop.entry;
    }

    // The manual proxy's refusals keep their own texts.
    combo->setCurrentIndex(2);
    fillFields("127.0.0.1", "");
    EXPECT_EQ(check().toStdString(), portText);
    EXPECT_EQ(site.connections(), 0) << "the check went direct";
    EXPECT_EQ(never.reached(), "");
}

// A failed system query is shown and leaves what was typed meanwhile. The
// check goes through the proxy the system names, or not at all: not while
// the system is still being asked (the fields are empty then), and not after
// asking failed, when the proxy is unknown.
TEST_F(NetworkTabGuarded, FailedSystemQueryShowsRedLeavesTheFieldsAndChecksNothing)
{
    auto held = std::make_shared<SHeldQuery>();
    held->answer = {1, 12180};
    held->proxy.host = "never.shown";
    held->proxy.port = 1;
    options.setSystemProxyQuery(heldQuery(held));
    bool finished = false;
    QObject::connect(&options, &CNetworkOptions::notifyQuerySystemProxySettingsFinished, &page,
                     [&] { finished = true; });

    combo->setCurrentIndex(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !combo->isEnabled(); }, 10000));
    EXPECT_FALSE(NetworkTab::check->isEnabled());
    options.onUiCheckNetworkConnection();
    EXPECT_FALSE(options.isConnectionCheckRunning());
    address->setText("typed meanwhile");
    held->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_TRUE(NetworkTab::check->isEnabled());
    const std::string failed = "Failed to get system proxy settings. Error: 1/12180.";
    EXPECT_EQ(logs->text().toStdString(), failed);
    EXPECT_EQ(resultColour(), red);
    EXPECT_EQ(address->text(), "typed meanwhile");
    EXPECT_EQ(options.systemProxyResult().proxy, thisapp::NetProxyA()) << "a failure stores no proxy";

    EXPECT_EQ(check().toStdString(), failed);
    EXPECT_EQ(resultColour(), red);
    EXPECT_EQ(site.connections(), 0) << "the check went direct";
    EXPECT_EQ(never.reached(), "");
}

// With only no_proxy set, and covering the test address, the desktop is not
// asked: its proxy (a listener here) hears nothing, and the check goes direct.
TEST_F(NetworkTabGuarded, SystemModeWithOnlyNoProxyGoesDirectWithoutAskingTheDesktop)
{
    LoopbackHttpServer desktopProxy(LoopbackHttpServer::Answer, 200);
    auto asked = std::make_shared<std::atomic<int>>(0);
    const thisapp::UserProxyQuery desktop = [asked, url = desktopProxy.url()](const std::string&,
                                                                           std::vector<std::string>& proxies) {
        ++*asked;
        proxies = {url};
        return 0u;
    };
    options.setSystemProxyQuery([desktop, url = site.url()](thisapp::SSystemProxy& answer) {
        return thisapp::askSystemProxy(answer, url, desktop);
    });
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        env.set(name, std::string("127.0.0.1"));
        selectSystemMode();
        EXPECT_EQ(address->text(), "") << name;
        EXPECT_EQ(check(), "Internet connection was checked successfully") << name;
        env.set(name, std::nullopt);
    }
    EXPECT_EQ(asked->load(), 0);
    EXPECT_EQ(desktopProxy.connections(), 0);
    EXPECT_EQ(site.requests().size(), 2u);

    // Not covered: the desktop is asked, and its proxy is used.
    env.set("no_proxy", std::string("other.test"));
    selectSystemMode();
    EXPECT_EQ(address->text(), "127.0.0.1");
    EXPECT_EQ(check(), "Internet connection was checked successfully");
    EXPECT_GT(asked->load(), 0);
    EXPECT_EQ(desktopProxy.requests().size(), 1u);
    EXPECT_EQ(never.reached(), "");
}

// A user name with a colon cannot go by Basic authentication: the proxy would
// read the rest of it as part of the password. The check refuses it, through
// the manual proxy and through the system's, with the message OK and Apply
// give, and sends nothing.
TEST_F(NetworkTabGuarded, AUserNameWithAColonIsRefusedByTheCheckAsByOk)
{
    const std::string message =
        "The user name cannot hold a colon (:): the proxy would read what follows it as the password.";
    LoopbackHttpServer proxy(LoopbackHttpServer::Answer, 200);
    env.set("http_proxy", proxy.url());
    for (int mode : {2, 1}) {
        SCOPED_TRACE(mode);
        combo->setCurrentIndex(2);
        fillFields("127.0.0.1", QString::number(proxy.port()));
        if (mode == 1)
            selectSystemMode();
        for (const char* typed : {"a:b", ":", "alice:"}) {
            login->setText(typed);
            const SErrorCode refused = options.storedProxyRefusal();
            EXPECT_EQ(refused, (SErrorCode{5, 3006})) << typed;
            const QString shown = check();
            EXPECT_EQ(shown, CNetworkOptions::checkFailureText({refused, {}, {}})) << typed;
            EXPECT_EQ(shown.toStdString(), message) << typed;
            EXPECT_EQ(resultColour(), red) << typed;
        }
    }
    EXPECT_EQ(proxy.connections(), 0);
    EXPECT_EQ(site.connections(), 0);

    // Without a colon the same fields go through.
    login->setText("a;b");
    EXPECT_EQ(check(), "Internet connection was checked successfully");
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(brevinor::test::headerValue(proxy.requests().front(), "Proxy-Authorization"), "Basic YTtiOnAw");
    EXPECT_EQ(never.reached(), "");
}

// The check refuses a password OK and Apply would refuse, with the same
// message, and sends nothing.
TEST_F(NetworkTabGuarded, APasswordWithAControlCharacterIsRefusedByTheCheckAsByOk)
{
    LoopbackHttpServer proxy(LoopbackHttpServer::Answer, 200);
    combo->setCurrentIndex(2);
    for (const QString& typed : {QString("ab\ncd"), QString("ab\tcd"), QString("ab") + QChar(0x85) + "cd"}) {
        fillFields("127.0.0.1", QString::number(proxy.port()));
        password->setText(typed);
        const SErrorCode refused = options.storedProxyRefusal();
        EXPECT_EQ(refused, (SErrorCode{5, 3005}));
        const QString shown = check();
        EXPECT_EQ(shown, CNetworkOptions::checkFailureText({refused, {}, {}}));
        EXPECT_EQ(shown.toStdString(), "The password cannot hold control characters such as a line break or a tab.");
        EXPECT_EQ(resultColour(), red);
    }
    EXPECT_EQ(proxy.connections(), 0);
    EXPECT_EQ(site.connections(), 0);
    EXPECT_EQ(never.reached(), "");
}
