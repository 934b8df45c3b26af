#pragma once
// The settings file format over bytes in memory.

#include "app/settings/settings_file.h"

#include <gtest/gtest.h>

#include <QBuffer>

inline QSettings::SettingsMap readSettingsBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap map;
    EXPECT_TRUE(quarvel::settings::readSettingsFile(buffer, map));
    return map;
}

inline QByteArray writeSettingsBytes(const QSettings::SettingsMap& map)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(quarvel::settings::writeSettingsFile(buffer, map));
    return buffer.data();
}
