#include "platform/gui/proxy_settings_page.h"

#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Stand-ins for the desktops' settings tools: each writes its name and
// arguments into a file beside it instead of opening a window.
class FakeTools {
public:
    void add(const QString& name)
    {
        QFile script(m_dir.filePath(name));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Shell built-ins only: the PATH holds nothing but the fakes.
        script.write("#!/bin/sh\necho \"${0##*/} $*\" > \"${0%/*}/launched\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString folder() const { return m_dir.path(); }
    QString launched() const
    {
        QFile file(m_dir.filePath("launched"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST(ProxySettingsPage, StartsTheRunningDesktopsToolWithItsProxyPage)
{
    struct Case {
        const char* desktop;
        QStringList tools;
        const char* launched; // null: nothing to start
    };
    const Case cases[] = {
        {"GNOME", {"kcmshell5", "gnome-control-center"}, "gnome-control-center network"},
        {"ubuntu:GNOME", {"gnome-control-center", "kcmshell5"}, "gnome-control-center network"},
        {"KDE", {"gnome-control-center", "kcmshell5"}, "kcmshell5 proxy"},
        {"KDE", {"systemsettings", "kcmshell5"}, "systemsettings kcm_proxy"},
        {"XFCE", {"gnome-control-center"}, "gnome-control-center network"},
        {"GNOME", {}, nullptr},
    };
    for (const auto& c : cases) {
        FakeTools tools;
        for (const auto& tool : c.tools)
            tools.add(tool);
        brevinor::test::ScopedEnvironment env;
        env.set("PATH", tools.folder().toStdString());
        env.set("XDG_CURRENT_DESKTOP", std::string(c.desktop));
        EXPECT_EQ(quarvel::platform::openProxySettingsPage(), c.launched != nullptr) << c.desktop;
        if (c.launched) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !tools.launched().isEmpty(); }, 10000)) << c.desktop;
            EXPECT_EQ(tools.launched(), c.launched) << c.desktop;
        }
    }
}
