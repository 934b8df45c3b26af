#include "app/settings/proxy_password.h"

#include "app/settings/app_settings.h"
#include "app/settings/settings_keys.h"
#include "crypto/setting_encryption.h"
#include "foundation/errors/error_records.h"
#include "foundation/text/strings.h"

#include <algorithm>
#include <optional>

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

// `plain` is the password on either side of the cipher: what goes in must
// be a password, and so must what comes out.
bool transformPassword(Cipher cipher, const char* key, const QVariant& value, QVariant& out, bool encrypting)
{
    const std::string text = passwordText(key, value);
    if (text.empty() || (encrypting && !isStorablePassword(text)))
        return false;
    std::string result;
    if (!err::isOk(cipher(result, text, proxyPassPhrase())) || (!encrypting && !isStorablePassword(result)))
        return false;
    out = QString::fromStdString(result);
    return true;
}

} // namespace

bool isStorablePassword(const std::string& password)
{
    // Every control character is one UTF-16 unit of its own.
    const std::optional<std::u16string> text = util::utf8ToWide(password);
    return text && std::none_of(text->begin(), text->end(),
                                [](char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); });
}

std::string proxyPassPhrase()
{
    CAppSettings settings;
    const QString stored = settings.value(keyNetProxyPassPhrase).toString();
    return stored.isEmpty() ? std::string(defaultProxyPassPhrase) : stored.toStdString();
}

bool decryptProxyPassword(const char* key, const QVariant& value, QVariant& out)
{
    return transformPassword(crypto::decryptStringFromHex, key, value, out, false);
}

bool encryptProxyPassword(const char* key, const QVariant& value, QVariant& out)
{
    return transformPassword(crypto::encryptStringToHex, key, value, out, true);
}

} // namespace quarvel::settings
