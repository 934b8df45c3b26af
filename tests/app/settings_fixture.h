#pragma once
// Tests that read or write the settings start from an empty store.

#include "app/settings/app_settings.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <map>
#include <string>

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { clearStore(); }
    void TearDown() override { clearStore(); }

    static void clearStore()
    {
        CAppSettings settings;
        settings.clear();
    }

    static void store(const std::map<std::string, QVariant>& values)
    {
        CAppSettings settings;
        for (const auto& [key, value] : values)
            settings.setValue(QString::fromStdString(key), value);
    }

    static QVariant stored(const char* key)
    {
        CAppSettings settings;
        return settings.value(key);
    }
};
