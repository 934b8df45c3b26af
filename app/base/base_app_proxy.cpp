#include "app/base/base_app.h"

#include "app/settings/app_settings.h"
#include "app/settings/settings_keys.h"
#include "foundation/log/logger.h"

namespace quarvel {

namespace {

std::string trimmedUtf8(const QVariant& value)
{
    return value.toString().trimmed().toStdString();
}

// The stored number as it is, negative ones as their 32-bit pattern: a port
// out of range is shown as stored and refused by the connection test, never
// made into another port. A value that is no number reads as 0.
std::uint32_t portFrom(const QVariant& value)
{
    bool ok = false;
    const int port = value.toInt(&ok);
    return ok ? static_cast<std::uint32_t>(port) : 0;
}

bool isKnownProxyType(int type)
{
    switch (type) {
    case 1:
    case 2:
    case 10:
    case 20:
    case 30:
    case 50:
    case 51:
        return true;
    default:
        return false;
    }
}

} // namespace

CBaseApp::NetProxy CBaseApp::proxySettings()
{
    return proxy.get();
}

void CBaseApp::setProxySettings(const NetProxy& record)
{
    proxy.set(record);
}

web::EProxySelectType CBaseApp::proxySelectType()
{
    return proxyMode.get();
}

void CBaseApp::setProxySelectType(web::EProxySelectType type)
{
    proxyMode.set(type);
}

void CBaseApp::loadProxySettings()
{
    AppSettings settings(productId());
    NetProxy record;
    record.host = trimmedUtf8(settings.value(settings::keyNetProxyServer, QString()));
    record.login = trimmedUtf8(settings.value(settings::keyNetProxyLogin, QString()));
    const QVariant stored = settings.value(settings::keyNetProxyPassword, QString());
    QVariant decrypted;
    if (afterReadSetting(settings::keyNetProxyPassword, stored, decrypted)) {
        // Blanks can be part of a password: it is kept exactly as it was typed.
        record.password = decrypted.toString().toStdString();
    } else if (!stored.toString().isEmpty()) {
        // Cipher text, or text that is none, is never a password: sent to the
        // proxy it would give the stored text away.
        logger::logError("baseapp") << "The stored proxy password cannot be decrypted; no password is used";
    }
    record.port = portFrom(settings.value(settings::keyNetProxyPort, 0));
    const int type = settings.value(settings::keyNetProxyType, 0).toInt();
    if (isKnownProxyType(type))
        record.type = static_cast<std::uint32_t>(type);
    proxy.set(record);

    const int mode = settings.value(settings::keyNetProxySelectType, 0).toInt();
    if (mode >= 0 && mode <= static_cast<int>(web::ProxyManual))
        proxyMode.set(static_cast<web::EProxySelectType>(mode));
}

void CBaseApp::saveProxySettings()
{
    const NetProxy record = proxy.get();
    AppSettings settings(productId());
    settings.setValue(settings::keyNetProxyServer, QString::fromStdString(record.host));
    settings.setValue(settings::keyNetProxyLogin, QString::fromStdString(record.login));
    QVariant encrypted;
    if (beforeWriteSetting(settings::keyNetProxyPassword, QString::fromStdString(record.password), encrypted)) {
        settings.setValue(settings::keyNetProxyPassword, encrypted);
    } else if (record.password.empty()) {
        settings.setValue(settings::keyNetProxyPassword, QString());
    } else {
        // Never in clear, and never silently replaced by nothing.
        logger::logError("baseapp") << "The proxy password could not be encrypted; the stored one is kept";
    }
    settings.setValue(settings::keyNetProxyPort, static_cast<int>(record.port));
    settings.setValue(settings::keyNetProxyType, static_cast<int>(record.type));
    settings.setValue(settings::keyNetProxySelectType, static_cast<int>(proxyMode.get()));
    settings.commit();
}

} // namespace quarvel
