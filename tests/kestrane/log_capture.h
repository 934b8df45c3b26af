#pragma once
// The messages Kestrane logs (its GLib log domain) while a capture lives.

#include <glib.h>

#include <string>
#include <vector>

namespace kestrane_test {

class LogCapture {
public:
    LogCapture()
        : handler_(g_log_set_handler("Kestrane", GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL), &LogCapture::take,
            this))
    {
    }
    ~LogCapture() { g_log_remove_handler("Kestrane", handler_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> messages;

private:
    static void take(const gchar*, GLogLevelFlags, const gchar* message, gpointer self)
    {
        static_cast<LogCapture*>(self)->messages.emplace_back(message);
    }
    guint handler_;
};

} // namespace kestrane_test
