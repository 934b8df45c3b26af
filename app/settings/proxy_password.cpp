#include "app/settings/proxy_password.h"

#include "app/settings/app_settings.h"
#include "app/settings/settings_keys.h"
#include "crypto/setting_encryption.h"
#include "foundation/errors/error_records.h"
#include "foundation/text/strings.h"

namespace quarvel::settings {

namespace {

// The text to transform, or empty when the hook does not apply.
std::string passwordText(const char* key, const QVariant& value)
{
    if (!key || !util::equalsNoCase(key, keyNetProxyPassword) || !value.isValid())
        return {};
    return value.toString().toStdString();
}

using Cipher = SError (*)(std::string& out, const std::string& in, const std::string& passPhrase);

bool transformPassword(Cipher cipher, const char* key, const QVariant& value, QVariant& out)
{
    const std::string text = passwordText(key, value);
    if (text.empty())
        return false;
    std::string result;
    if (!err::isOk(cipher(result, text, proxyPassPhrase())))
        return false;
    out = QString::fromStdString(result);
    return true;
}

} // namespace

std::string proxyPassPhrase()
{
    CAppSettings settings;
    const QString stored = settings.value(keyNetProxyPassPhrase).toString();
    return stored.isEmpty() ? std::string(defaultProxyPassPhrase) : stored.toStdString();
}

bool decryptProxyPassword(const char* key, const QVariant& value, QVariant& out)
{
    return transformPassword(crypto::decryptStringFromHex, key, value, out);
}

bool encryptProxyPassword(const char* key, const QVariant& value, QVariant& out)
{
    return transformPassword(crypto::encryptStringToHex, key, value, out);
}

} // namespace quarvel::settings
