// Hashes a file through the real main window, offscreen: sets the file and
// the algorithm, starts the calculation and waits for the window's finished
// slot. Prints the same line as brevinor-bench on standard output:
//   NAME HEX BYTES SECONDS MIBPS
// and, on standard error, what the interface thread did meanwhile: its CPU
// time, the progress reports it showed, and the process's peak memory.
#include "app/algorithms/algorithm_lists.h"
#include "app/main_window/main_window.h"
#include "app/main_window/msg_dispatcher.h"
#include "app/resources_init.h"
#include "bench/bench_command_line.h"
#include "crypto/hash_catalogue.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

long peakRssKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Nothing the benchmark does may touch the user's settings or file-manager
// entries: the window runs in folders of its own.
void useScratchHome(const QTemporaryDir& scratch)
{
    for (const char* sub : {"home", "config", "data"})
        QDir(scratch.path()).mkpath(QString::fromLatin1(sub));
    qputenv("HOME", (scratch.path() + QStringLiteral("/home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (scratch.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (scratch.path() + QStringLiteral("/data")).toUtf8());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

bool run(CMainWindow& window, const SHashAlgId& id, const QString& path, qint64 bytes)
{
    const std::string name = quarvel::crypto::hashAlgorithmName(id.algorithmId);
    auto* combo = window.findChild<QComboBox*>(QStringLiteral("comboBoxSelectAlg"));
    auto* input = window.findChild<QLineEdit*>(QStringLiteral("lineEditInput"));
    auto* hex = window.findChild<QPlainTextEdit*>(QStringLiteral("plainTextEditHashHex"));
    auto* dispatcher = window.findChild<CMsgDispatcher*>();
    auto* calculate = window.findChild<QAction*>(QStringLiteral("actionHash_Calculate"));
    selectComboAlgId(combo, id);
    input->setText(path);

    QEventLoop loop;
    int progressReports = 0;
    double seconds = 0.0;
    QElapsedTimer clock;
    // Connected after the window's own slots, so these run after them.
    const auto counting = QObject::connect(dispatcher, &CMsgDispatcher::notifyHashCalculationProgress, &loop,
                                           [&] { ++progressReports; });
    const auto finishing = QObject::connect(dispatcher, &CMsgDispatcher::notifyHashCalculationFinished, &loop, [&] {
        seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        loop.quit();
    });
    const double cpuBefore = threadCpuSeconds();
    clock.start();
    calculate->trigger();
    loop.exec();
    const double cpu = threadCpuSeconds() - cpuBefore;
    QObject::disconnect(counting);
    QObject::disconnect(finishing);

    const std::string digest = hex->toPlainText().toStdString();
    if (digest.empty()) {
        std::fprintf(stderr, "%s: no digest\n", name.c_str());
        return false;
    }
    const double mibps = seconds > 0 ? static_cast<double>(bytes) / (1024.0 * 1024.0) / seconds : 0.0;
    std::printf("%s %s %lld %.6f %.1f\n", name.c_str(), digest.c_str(), static_cast<long long>(bytes), seconds,
                mibps);
    std::fflush(stdout);
    std::fprintf(stderr, "%s: interface thread %.3f s CPU in %.3f s, %d progress reports, peak RSS %ld KiB\n",
                 name.c_str(), cpu, seconds, progressReports, peakRssKiB());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bench::SCommandLine line;
    if (!bench::parseCommandLine(argc, argv, "brevinor-gui-bench", line))
        return 2;
    const std::string& file = line.file;

    std::vector<SHashAlgId> ids;
    if (!bench::algorithmRows(line.algorithm, ids))
        return 2;

    const QString path = QFileInfo(QFile::decodeName(file.c_str())).absoluteFilePath();
    const QFileInfo info(path);
    if (!info.isFile()) {
        std::fprintf(stderr, "%s: not a file\n", file.c_str());
        return 1;
    }

    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;
    useScratchHome(scratch);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    quarvel::initResources();
    CMainWindow window;
    window.show();
    // The first paint of the window belongs to start-up, not to the road.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    bool allOk = true;
    for (const SHashAlgId& id : ids)
        allOk = run(window, id, path, info.size()) && allOk;
    return allOk ? 0 : 1;
}
