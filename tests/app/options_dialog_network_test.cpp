// The Network tab inside the options dialog: the stored mode, the worker tasks'
// signals and the controls they disable and enable again.
#include "app/dialogs/options_dialog.h"
#include "app/network/network_options.h"

#include "app_name_scope.h"
#include "loopback_http_server.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using brevinor::test::LoopbackHttpServer;

namespace {

class OptionsDialogNetwork : public ::testing::Test {
protected:
    void SetUp() override { env.proxyFromEnvironmentOnly(); }

    template <typename T>
    T* widget(const char* name)
    {
        auto* found = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    void show()
    {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    brevinor::test::ScopedEnvironment env;
    AppNameScope appName;
    COptionsDialog dialog{nullptr};
};

} // namespace

TEST_F(OptionsDialogNetwork, StoredSystemModeQueriesAtFirstShowWithTheModeListDisabled)
{
    env.set("http_proxy", std::string("http://10.9.8.7:3128/"));
    dialog.setProxy({0, "stored.host", 8080, "user", "secret"});
    dialog.setProxySelectType(1);
    auto* modes = widget<QComboBox>("comboBoxProxyConfigType");
    bool modesEnabledAtStart = true;
    bool finished = false;
    // Connected after the dialog's own slots, so these see what they did.
    QObject::connect(&dialog, &COptionsDialog::notifyQuerySystemProxySettingsStarted, &dialog,
                     [&] { modesEnabledAtStart = modes->isEnabled(); });
    QObject::connect(&dialog, &COptionsDialog::notifyQuerySystemProxySettingsFinished, &dialog,
                     [&] { finished = true; });
    show();

    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
    EXPECT_FALSE(modesEnabledAtStart);
    EXPECT_TRUE(modes->isEnabled());
    EXPECT_EQ(modes->currentData().toInt(), 1);
    EXPECT_EQ(widget<QLineEdit>("lineEditProxyAddress")->text(), "10.9.8.7");
    EXPECT_EQ(widget<QLineEdit>("lineEditProxyPort")->text(), "3128");
    EXPECT_FALSE(widget<QLineEdit>("lineEditProxyAddress")->isEnabled());
    EXPECT_TRUE(widget<QLineEdit>("lineEditProxyLogin")->isEnabled());
    EXPECT_EQ(widget<QLineEdit>("lineEditProxyLogin")->text(), "user");
    EXPECT_EQ(widget<QLineEdit>("lineEditNetworkLogs")->text(), "");
}

TEST_F(OptionsDialogNetwork, CheckButtonIsDisabledFromStartedToFinished)
{
    LoopbackHttpServer proxy(LoopbackHttpServer::Hold, 500);
    dialog.setProxy({0, "127.0.0.1", proxy.port(), "", ""});
    dialog.setProxySelectType(2);
    auto* check = widget<QPushButton>("buttonCheckConnection");
    bool checkEnabledAtStart = true;
    QObject::connect(&dialog, &COptionsDialog::notifyCheckNetworkConnectionStarted, &dialog,
                     [&] { checkEnabledAtStart = check->isEnabled(); });
    show();

    QTest::mouseClick(check, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !check->isEnabled(); }, 10000));
    EXPECT_FALSE(checkEnabledAtStart);
    ASSERT_TRUE(proxy.waitForRequests(1, 10000));
    EXPECT_TRUE(widget<QComboBox>("comboBoxProxyConfigType")->isEnabled()) << "the test leaves the mode list alone";
    proxy.release();

    ASSERT_TRUE(QTest::qWaitFor([&] { return check->isEnabled(); }, 10000));
    auto* result = widget<QLineEdit>("lineEditNetworkLogs");
    EXPECT_EQ(result->text(), "Internet connection was checked successfully");
    EXPECT_EQ(result->palette().color(QPalette::Active, QPalette::Text), QColor(0, 95, 0));
    EXPECT_EQ(brevinor::test::requestLine(proxy.requests().front()), "POST http://example.com/ HTTP/1.1");
    EXPECT_EQ(proxy.requests().size(), 1u);
}
