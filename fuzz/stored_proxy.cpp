// The stored proxy as the settings file hands it over, which other processes
// or the user may have written: the bytes as the file, read through the
// program's settings format, the proxy's fields taken from it
// (readStoredProxy) and judged by the connection test's rule. Never a crash;
// a proxy the rule takes becomes "http://host:port" with the host exactly the
// start of the stored address and a port from 1 to 65535; an address with a
// NUL, user information, a scheme or blanks inside is refused, and past a
// valid address so is a user name with a colon.
#include "app/network/proxy_entry.h"
#include "app/settings/settings_file.h"
#include "app/settings/settings_keys.h"
#include "app/settings/stored_values.h"
#include "fuzz_support.h"
#include "proxy_rule_checks.h"

#include <QSettings>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using fuzz_support::require;

// What the rule must refuse whatever else the text holds.
bool mustBeRefused(const std::string& text)
{
    if (text.find('@') != std::string::npos || text.find("://") != std::string::npos)
        return true;
    for (char c : text) {
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
            return true; // NUL, control characters, blanks
    }
    return false;
}

void checkStoredProxy(const QSettings& settings)
{
    const quarvel::settings::SStoredProxy stored = quarvel::settings::readStoredProxy(settings);
    if (stored.selectType)
        require(*stored.selectType <= quarvel::web::ProxyManual);
    require(stored.proxy.password.empty());

    // The stored address as the settings give it, with the same trimming.
    const std::string text =
        settings.value(quarvel::settings::keyNetProxyServer, QString()).toString().trimmed().toStdString();
    require(stored.proxy.host == text);

    const SErrorCode refused = thisapp::proxyRefusal(stored.proxy);
    if (text.empty()) {
        require(refused.code == 0); // no proxy: the request goes direct
        return;
    }
    thisapp::SProxyAddress address;
    const SErrorCode addressRefused = fuzz_support::checkProxyRule(stored.proxy, address);
    // Past the address, a stored user name that Basic authentication would
    // split is refused.
    const bool splitName = stored.proxy.login.find(':') != std::string::npos;
    require(refused == (addressRefused.code == 0 && splitName ? SErrorCode{5, 3006} : addressRefused));
    require(refused.code != 0 || !mustBeRefused(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz_support::writeScratchFile(data, size, "stored-proxy.conf");
    // QSettings keeps a file it has read and trusts that copy while the
    // file's size and time agree: each input gets a time of its own.
    static time_t inputs = 0;
    const timespec times[2] = {{0, UTIME_OMIT}, {++inputs, 0}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
        std::abort();
    const QSettings settings(QString::fromStdString(path), quarvel::settings::settingsFileFormat());
    checkStoredProxy(settings);
    return 0;
}
