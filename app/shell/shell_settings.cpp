/*
 * Reads both flags through one helper that opens the store for each call; a missing key counts as
 * true, so each integration is on until switched off.
 */
#include "app/shell/shell_settings.h"

#include "app/settings/app_settings.h"
#include "app/settings/settings_keys.h"

namespace quarvel::shell {

namespace {

bool readFlag(const char* key)
{
    CAppSettings settings;
    return settings.value(QString::fromLatin1(key), true).toBool();
}

} // namespace

bool contextMenuSetting()
{
    return readFlag(settings::keyIntegrateToShellContextMenu);
}

bool sendToSetting()
{
    return readFlag(settings::keyAddToSendMenu);
}

} // namespace quarvel::shell
