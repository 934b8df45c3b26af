#include "settings_fixture.h"

#include "app/settings/proxy_password.h"
#include "app/settings/settings_keys.h"
#include "crypto/setting_encryption.h"
#include "foundation/errors/error_records.h"

#include <QRegularExpression>

using namespace quarvel::settings;

namespace {

// What a stored text decrypts to with a given pass phrase, by the cipher alone.
std::string decryptedWith(const QVariant& stored, const std::string& passPhrase)
{
    std::string plain;
    const SError result = quarvel::crypto::decryptStringFromHex(plain, stored.toString().toStdString(), passPhrase);
    return quarvel::err::isOk(result) ? plain : "<failed>";
}

} // namespace

using ProxyPassword = SettingsTest;

TEST_F(ProxyPassword, IsStoredAsUpperCaseHexThatTheBuiltInPassPhraseOpens)
{
    QVariant out;
    ASSERT_TRUE(encryptProxyPassword("NetProxyPassword", QStringLiteral("s3cr\u00e9t"), out));
    const QString text = out.toString();
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]+$").match(text).hasMatch()) << text.toStdString();
    EXPECT_FALSE(text.contains("s3cr"));
    EXPECT_EQ(decryptedWith(out, "Qv7"), "s3cr\xc3\xa9t");

    QVariant back;
    ASSERT_TRUE(decryptProxyPassword("NetProxyPassword", out, back));
    EXPECT_EQ(back.toString(), QStringLiteral("s3cr\u00e9t"));
}

TEST_F(ProxyPassword, HooksApplyOnlyToAValidNonEmptyPasswordValue)
{
    struct Case {
        const char* key;
        QVariant value;
        bool applies;
    };
    const Case cases[] = {
        {"netproxypassword", QStringLiteral("pw"), true},
        {"NetProxyLogin", QStringLiteral("pw"), false},
        {"NetProxyPasswordX", QStringLiteral("pw"), false},
        {nullptr, QStringLiteral("pw"), false},
        {"NetProxyPassword", QVariant(), false},
        {"NetProxyPassword", QStringLiteral(""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key ? c.key : "null key");
        QVariant out(QStringLiteral("untouched"));
        EXPECT_EQ(encryptProxyPassword(c.key, c.value, out), c.applies);
        if (!c.applies) {
            EXPECT_EQ(out.toString(), QStringLiteral("untouched"));
        }
    }
}

TEST_F(ProxyPassword, TextThatDoesNotDecryptIsLeftToTheCaller)
{
    for (const QString& text : {QStringLiteral("not hex at all"), QStringLiteral("0123456789ABCDEF")}) {
        QVariant out(QStringLiteral("untouched"));
        EXPECT_FALSE(decryptProxyPassword("NetProxyPassword", text, out)) << text.toStdString();
        EXPECT_EQ(out.toString(), QStringLiteral("untouched"));
    }
}

TEST_F(ProxyPassword, AStoredPassPhraseReplacesTheBuiltInOne)
{
    store({{keyNetProxyPassPhrase, "other phrase"}});
    EXPECT_EQ(proxyPassPhrase(), "other phrase");
    QVariant out;
    ASSERT_TRUE(encryptProxyPassword("NetProxyPassword", QStringLiteral("pw"), out));
    EXPECT_EQ(decryptedWith(out, "other phrase"), "pw");
    EXPECT_EQ(decryptedWith(out, "Qv7"), "<failed>");
}
