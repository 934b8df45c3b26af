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

// A password is UTF-8 text without control characters; what is none is
// neither stored nor taken from a stored value.
TEST_F(ProxyPassword, OnlyTextWithoutControlCharactersIsAPassword)
{
    struct Case {
        const char* text;
        bool password;
    };
    const Case cases[] = {
        {"s3cr\xc3\xa9t", true},
        {"\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c", true}, // Cyrillic
        {"p\xf0\x9f\x94\x91w", true},                                   // U+1F511, four bytes
        {" pass word ~", true},
        {"pass\tword", false},
        {"pass\nword", false},
        {"pass\x1fword", false},
        {"pass\x7fword", false},
        {"pass\xc2\x80word", false}, // U+0080
        {"pass\xc2\x9fword", false}, // U+009F
        {"pass\xc2\xa0word", true},  // U+00A0, no control character
        {"pass\xffword", false},
        {"pass\xc3", false},             // cut short
        {"\xed\xa0\x80", false},         // a surrogate
        {"\xc0\xaf", false},             // an overlong '/'
    };
    for (const Case& c : cases)
        EXPECT_EQ(isStorablePassword(c.text), c.password) << c.text;

    // What would not read back is not stored either.
    for (const QString& text :
         {QStringLiteral("pass\nword"), QStringLiteral("pass\tword"), QStringLiteral("p\u0085w")}) {
        QVariant out(QStringLiteral("untouched"));
        EXPECT_FALSE(encryptProxyPassword("NetProxyPassword", text, out)) << text.toStdString();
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
