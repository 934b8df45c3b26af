#pragma once
// The shell integration's tests: a temporary program folder that may hold a
// Kestrane library, a data folder of the test's own for the Send To folder and
// the file-manager entries, an empty settings store, and a recorder of the log.

#include "app/settings/app_settings.h"

#include "foundation/logger_doubles.h"
#include "support/scoped_environment.h"

#include <QTranslator>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace shelltest {

namespace fs = std::filesystem;

inline const char productGuid[] = "{3C9D5E71-0B28-4F6A-9E14-C7A28D63B05F}";

inline std::string makeTempFolder(const char* prefix)
{
    std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    return ::mkdtemp(tmpl.data()) ? tmpl : std::string();
}

// Answers "Send To %1" of context QObject with a text of the test's choosing,
// as the translation of another interface language would.
class CaptionTranslator : public QTranslator {
public:
    explicit CaptionTranslator(QString caption) : m_caption(std::move(caption)) {}
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override
    {
        return QLatin1String(context) == QLatin1String("QObject") && QLatin1String(source) == QLatin1String("Send To %1")
            ? m_caption
            : QString();
    }

private:
    QString m_caption;
};

class ShellTest : public quarvel::test::FreshSender {
protected:
    void SetUp() override
    {
        FreshSender::SetUp();
        CAppSettings().clear();
        programDir = makeTempFolder("brevinor-program");
        dataDir = makeTempFolder("brevinor-data");
        environment.set("XDG_DATA_HOME", dataDir);
        programPath = programDir + "/brevinor";
        std::ofstream(programPath) << "#!/bin/sh\n";
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(programDir, ec);
        fs::remove_all(dataDir, ec);
        CAppSettings().clear();
        FreshSender::TearDown();
    }

    void installLibrary(const std::string& library)
    {
        fs::copy_file(library, programDir + "/libKestrane.so", fs::copy_options::overwrite_existing);
    }

    // The calls the fake library recorded, without its load and unload lines
    // unless asked for.
    std::vector<std::string> calls(bool withLoading = false) const
    {
        std::vector<std::string> lines;
        std::ifstream in(programDir + "/kestrane-calls.log");
        for (std::string line; std::getline(in, line);)
            if (withLoading || (line != "load" && line != "unload"))
                lines.push_back(line);
        return lines;
    }
    void forgetCalls() const { fs::remove(programDir + "/kestrane-calls.log"); }
    void failCallsWith(unsigned category, unsigned code) const
    {
        std::ofstream(programDir + "/kestrane-result") << category << ' ' << code;
    }

    static void storeSetting(const char* key, bool value) { CAppSettings().setValue(key, value); }

    std::string sendToShortcut() const { return dataDir + "/Thunar/sendto/Brevinor.desktop"; }

    std::string programDir;
    std::string dataDir;
    std::string programPath;
    // Puts the test executable's folders back when the fixture goes.
    brevinor::test::ScopedEnvironment environment;
};

} // namespace shelltest
