#pragma once
// The log of one settings test, at every level, with its ERROR lines at hand.

#include "foundation/log/logger.h"
#include "foundation/logger_doubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

class SettingsLogCapture {
public:
    using Sender = quarvel::logger::internal::LogSender<char>;

    SettingsLogCapture()
    {
        Sender::setMaxLevel(quarvel::logger::Trace);
        EXPECT_EQ(Sender::instance()->appenders.add(&recorder).code, 0u);
    }
    ~SettingsLogCapture()
    {
        Sender::instance()->appenders.clear();
        Sender::setMaxLevel(quarvel::logger::Off);
    }
    SettingsLogCapture(const SettingsLogCapture&) = delete;
    SettingsLogCapture& operator=(const SettingsLogCapture&) = delete;

    std::vector<std::string> errors()
    {
        std::vector<std::string> out;
        for (const auto& line : recorder.lines()) {
            if (line.level == quarvel::logger::Error)
                out.push_back(line.text);
        }
        return out;
    }

    bool logged(const std::string& text)
    {
        const std::vector<std::string> lines = errors();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    quarvel::test::RecordingAppender recorder{7, false};
};
