/*
 * Opens a desktop's proxy or network settings by trying a fixed table of programs until one
 * starts, the running desktop's own first.
 */
#include "platform/gui/proxy_settings_page.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <vector>

namespace quarvel::platform {

namespace {

struct SSettingsTool {
    const char* desktop; // as XDG_CURRENT_DESKTOP names it
    const char* program;
    QStringList arguments;
};

const std::vector<SSettingsTool>& settingsTools()
{
    // Order counts: rows of one desktop are tried from top to bottom.
    static const std::vector<SSettingsTool> tools = {
        {"KDE", "systemsettings", {"kcm_proxy"}},
        {"KDE", "systemsettings5", {"proxy"}},
        {"KDE", "kcmshell6", {"kcm_proxy"}},
        {"KDE", "kcmshell5", {"proxy"}},
        {"GNOME", "gnome-control-center", {"network"}},
        {"X-Cinnamon", "cinnamon-settings", {"network"}},
        {"MATE", "mate-network-properties", {}},
    };
    return tools;
}

bool tryTool(const SSettingsTool& tool)
{
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool.program));
    // True means the program was started; it runs detached, so its later exit goes unseen.
    return !program.isEmpty() && QProcess::startDetached(program, tool.arguments);
}

} // namespace

bool openProxySettingsPage()
{
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':', Qt::SkipEmptyParts);
    // The second pass takes the rows the first skipped. With "ubuntu:GNOME" the GNOME row comes
    // first, then the others; with the variable unset, the first pass matches nothing.
    for (const bool ofRunningDesktop : {true, false}) {
        for (const auto& tool : settingsTools()) {
            const bool running = desktops.contains(QString::fromLatin1(tool.desktop), Qt::CaseInsensitive);
            if (running == ofRunningDesktop && tryTool(tool))
                return true;
        }
    }
    return false;
}

} // namespace quarvel::platform
