#include "settings_fixture.h"
#include "test_app.h"

#include "app/settings/settings_keys.h"
#include "crypto/setting_encryption.h"
#include "foundation/logger_doubles.h"

#include <QRegularExpression>

using apptest::TestApp;
using quarvel::web::EProxySelectType;
using Proxy = quarvel::web::internal::NetProxy<char>;
using namespace quarvel::settings;

namespace {

struct ProxyLoadCase {
    const char* name;
    std::map<std::string, QVariant> values;
    Proxy expected;
    EProxySelectType expectedMode; // the mode was 2 (manual) before the load
};

void PrintTo(const ProxyLoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProxyLoad : public SettingsTest, public ::testing::WithParamInterface<ProxyLoadCase> {
};

} // namespace

TEST_P(ProxyLoad, ReadsEachKeyWithItsCheck)
{
    store(GetParam().values);
    TestApp app(20, nullptr, true);
    app.setProxySelectType(quarvel::web::ProxyManual);
    app.setProxySettings(Proxy{30, "old", 1, "old", "old"});
    app.loadProxySettings();
    EXPECT_EQ(app.proxySettings(), GetParam().expected);
    EXPECT_EQ(app.proxySelectType(), GetParam().expectedMode);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProxyLoad,
    ::testing::Values(
        ProxyLoadCase{"EmptyStore", {}, Proxy{}, quarvel::web::ProxyNone},
        ProxyLoadCase{"Filled",
                      {{keyNetProxyServer, "  proxy.lan\t"}, {keyNetProxyLogin, " me "}, {keyNetProxyPort, 8080},
                       {keyNetProxyType, 51}, {keyNetProxySelectType, 1}},
                      Proxy{51, "proxy.lan", 8080, "me", ""}, quarvel::web::ProxySystem},
        ProxyLoadCase{"SelectType7LeavesTheMode", {{keyNetProxySelectType, 7}}, Proxy{}, quarvel::web::ProxyManual},
        ProxyLoadCase{"Type3", {{keyNetProxyType, 3}}, Proxy{}, quarvel::web::ProxyNone},
        ProxyLoadCase{"PasswordThatIsNotHex", {{keyNetProxyPassword, " pass word "}}, Proxy{}, quarvel::web::ProxyNone},
        // A port out of range stays as stored: the connection test refuses it
        // and the field shows it, instead of another port taking its place.
        ProxyLoadCase{"PortAbove65535", {{keyNetProxyPort, 70000}}, Proxy{0, "", 70000, "", ""},
                      quarvel::web::ProxyNone},
        // A sign makes no port number at all.
        ProxyLoadCase{"NegativePort", {{keyNetProxyPort, -5}}, Proxy{}, quarvel::web::ProxyNone},
        // A NUL stays in the address, which the connection test then refuses,
        // instead of ending it early.
        ProxyLoadCase{"ServerWithNul", {{keyNetProxyServer, QString("127.0.0.1") + QChar(0) + "junk"}},
                      Proxy{0, std::string("127.0.0.1\0junk", 14), 0, "", ""}, quarvel::web::ProxyNone},
        ProxyLoadCase{"PortNotANumber", {{keyNetProxyPort, "80a"}}, Proxy{}, quarvel::web::ProxyNone},
        ProxyLoadCase{"HighestPort", {{keyNetProxyPort, "65535"}}, Proxy{0, "", 65535, "", ""},
                      quarvel::web::ProxyNone}),
    [](const ::testing::TestParamInfo<ProxyLoadCase>& info) { return std::string(info.param.name); });

using ProxySave = SettingsTest;

TEST_F(ProxySave, APasswordIsStoredAsUpperCaseHexAndLoadsBack)
{
    // Blanks round the password are part of it and survive the round trip.
    const Proxy record{2, "proxy.lan", 3128, "me", " p\u00e4ss "};
    {
        TestApp app(20, nullptr, true);
        app.setProxySettings(record);
        app.setProxySelectType(quarvel::web::ProxyManual);
        app.saveProxySettings();
    }
    const QString text = stored(keyNetProxyPassword).toString();
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]+$").match(text).hasMatch()) << text.toStdString();
    std::string plain;
    ASSERT_TRUE(quarvel::err::isOk(quarvel::crypto::decryptStringFromHex(plain, text.toStdString(), "Qv7")));
    EXPECT_EQ(plain, record.password);
    EXPECT_EQ(stored(keyNetProxyPort).toInt(), 3128);
    EXPECT_EQ(stored(keyNetProxySelectType).toInt(), 2);

    TestApp app(20, nullptr, true);
    app.loadProxySettings();
    EXPECT_EQ(app.proxySettings(), record);
    EXPECT_EQ(app.proxySelectType(), quarvel::web::ProxyManual);
}

TEST_F(ProxySave, AnEmptyPasswordIsStoredEmpty)
{
    store({{keyNetProxyPassword, "0011AABB"}});
    {
        TestApp app(20, nullptr, true);
        app.setProxySettings(Proxy{0, "proxy.lan", 80, "me", ""});
        app.saveProxySettings();
    }
    EXPECT_TRUE(stored(keyNetProxyPassword).isValid());
    EXPECT_EQ(stored(keyNetProxyPassword).toString(), QString());
    TestApp app(20, nullptr, true);
    app.loadProxySettings();
    EXPECT_EQ(app.proxySettings(), (Proxy{0, "proxy.lan", 80, "me", ""}));
}

class ProxySaveLog : public SettingsTest {
protected:
    quarvel::test::RecordingAppender recorder{7, false};
};

TEST_F(ProxySaveLog, APasswordThatIsNotEncryptedKeepsTheStoredOneAndIsLoggedWithoutIt)
{
    store({{keyNetProxyPassword, "0011AABB"}});
    TestApp app; // the base's hooks encrypt nothing
    using Sender = quarvel::logger::internal::LogSender<char>;
    Sender::setMaxLevel(quarvel::logger::Trace);
    ASSERT_TRUE(quarvel::err::isOk(Sender::instance()->appenders.add(&recorder)));
    app.setProxySettings(Proxy{0, "proxy.lan", 80, "me", "clear secret"});
    app.saveProxySettings();
    Sender::instance()->appenders.clear();

    EXPECT_EQ(stored(keyNetProxyPassword).toString(), QStringLiteral("0011AABB"));
    EXPECT_EQ(stored(keyNetProxyServer).toString(), QStringLiteral("proxy.lan"));
    const auto lines = recorder.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, quarvel::logger::Error);
    EXPECT_EQ(lines[0].text.find("clear secret"), std::string::npos);
}

namespace {

std::string cipherText(const std::string& password, const std::string& passPhrase)
{
    std::string out;
    EXPECT_TRUE(quarvel::err::isOk(quarvel::crypto::encryptStringToHex(out, password, passPhrase)));
    return out;
}

} // namespace

using ProxyLoadLog = ProxySaveLog;
using Sender = quarvel::logger::internal::LogSender<char>;

// Cipher text taken as the password would be shown, sent to the proxy and
// encrypted again: a password that does not decrypt is none, and the log
// says so without the stored text.
TEST_F(ProxyLoadLog, APasswordThatDoesNotDecryptLoadsAsNoneAndIsLoggedWithoutIt)
{
    const std::string other = cipherText("secret", "other phrase");
    const std::string good = cipherText("secret", "Qv7");
    // "s3cret" as stored, and the same with one digit of its data changed:
    // the header's check passes, and the data decrypts to other bytes.
    const std::string stored = "97DB800B318E4F243C6EFB87D5864E42D36E28961A6488C2B8A000C2BB8C2AEC4B510B756F44B32F"
                               "D7B005FF4F4F69CB3E085EB72CCBF68091EB93244F99E1A8";
    std::string plain;
    ASSERT_TRUE(quarvel::err::isOk(quarvel::crypto::decryptStringFromHex(plain, stored, "Qv7")));
    ASSERT_EQ(plain, "s3cret");
    std::string damaged = stored;
    damaged[113] = '0';
    const std::pair<const char*, std::string> cases[] = {
        {"not hexadecimal", " pass word "},
        {"hexadecimal but no cipher text", "0011AABB"},
        {"another pass phrase", other},
        {"cut short", good.substr(0, good.size() - 2)},
        {"a damaged byte in the data", damaged},
        // Good cipher text of what no password is.
        {"bytes that are no UTF-8", cipherText("pass\xff\xfeword", "Qv7")},
        {"a line break", cipherText("pass\nword", "Qv7")},
        {"a C1 control character", cipherText("pass\xc2\x85word", "Qv7")},
        {"DEL", cipherText("pass\x7fword", "Qv7")},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        clearStore();
        store({{keyNetProxyServer, "proxy.lan"},
               {keyNetProxyLogin, "me"},
               {keyNetProxyPassword, QString::fromStdString(text)}});
        TestApp app(20, nullptr, true);
        app.setProxySettings(Proxy{0, "", 0, "", "old"});
        Sender::setMaxLevel(quarvel::logger::Trace);
        ASSERT_TRUE(quarvel::err::isOk(Sender::instance()->appenders.add(&recorder)));
        app.loadProxySettings();
        Sender::instance()->appenders.clear();

        EXPECT_EQ(app.proxySettings(), (Proxy{0, "proxy.lan", 0, "me", ""}));
        const auto lines = recorder.lines();
        recorder.clear();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, quarvel::logger::Error);
        EXPECT_EQ(lines[0].text.find(text.substr(1, 6)), std::string::npos) << lines[0].text;
    }
}

// The settings are read again each time the options are shown: a stored
// password that does not decrypt is logged once, not at every reading, and
// again only once the stored value has changed.
TEST_F(ProxyLoadLog, AnUnreadablePasswordIsLoggedOnceForEachStoredValue)
{
    TestApp app(20, nullptr, true);
    Sender::setMaxLevel(quarvel::logger::Trace);
    ASSERT_TRUE(quarvel::err::isOk(Sender::instance()->appenders.add(&recorder)));
    const std::pair<std::string, std::size_t> loads[] = {
        {"0011AABB", 1}, {"0011AABB", 0}, {"0011AABB", 0},
        {" pass word ", 1}, {" pass word ", 0},
        {cipherText("good", "Qv7"), 0}, {" pass word ", 1},
    };
    for (const auto& [text, logged] : loads) {
        store({{keyNetProxyPassword, QString::fromStdString(text)}});
        recorder.clear();
        app.loadProxySettings();
        EXPECT_EQ(recorder.lines().size(), logged) << text;
    }
    Sender::instance()->appenders.clear();
}
