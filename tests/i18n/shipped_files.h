#pragma once
// The shipped languages/ folder of the source tree and the tool that keeps it,
// for the tests of the shipped translations.

#include "i18n/locale_res_loader_tr_file.h"
#include "res_item_recorder.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <string>
#include <vector>

namespace i18n_test {

inline const std::string sourceDir = std::string(BREVINOR_TEST_DATA_DIR) + "/../..";
inline const std::string languagesDir = sourceDir + "/languages";

struct ToolRun {
    int exitCode = -1;
    QByteArray output;
};

// Runs tools/translations.py with a bound on its time.
inline ToolRun runTool(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(sourceDir));
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("python3", QStringList{QString::fromStdString(sourceDir + "/tools/translations.py")} + arguments);
    ToolRun run;
    if (!process.waitForStarted(30000))
        return run;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(240000)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.output = process.readAll();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

inline std::vector<Item> readShipped(const std::string& path)
{
    Recorder recorder;
    quarvel::i18n::internal::LocaleResLoaderTrFile loader;
    EXPECT_EQ(loader.load(path, &recorder).code, 0u) << path;
    return recorder.items;
}

} // namespace i18n_test
