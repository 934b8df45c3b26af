#include "app/base/base_app.h"

#include "app/settings/app_settings.h"
#include "app/settings/settings_keys.h"
#include "app/settings/stored_values.h"
#include "foundation/log/logger.h"

namespace quarvel {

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
    const settings::SStoredProxy stored = settings::readStoredProxy(settings);
    NetProxy record = stored.proxy;
    const QVariant storedPassword = settings.value(settings::keyNetProxyPassword, QString());
    QVariant decrypted;
    const QString storedText = storedPassword.toString();
    if (afterReadSetting(settings::keyNetProxyPassword, storedPassword, decrypted)) {
        // Blanks can be part of a password: it is kept exactly as it was typed.
        record.password = decrypted.toString().toStdString();
        unreadablePassword.set(QString());
    } else if (!storedText.isEmpty() && storedText != unreadablePassword.get()) {
        // Cipher text, or text that is none, is never a password: sent to the
        // proxy it would give the stored text away. The settings are read
        // again whenever the options are shown; the log says it once.
        logger::logError("baseapp") << "The stored proxy password cannot be decrypted; no password is used";
        unreadablePassword.set(storedText);
    }
    proxy.set(record);
    if (stored.selectType)
        proxyMode.set(*stored.selectType);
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
