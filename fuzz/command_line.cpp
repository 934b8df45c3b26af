// The command line as main() gets it: the input split at NUL bytes is the
// argument vector, decoded as file names, then parsed and logged. Decoding
// must keep every argument's bytes (encoding it again gives them back), and
// the parser must take only what it says it takes: a path as given when it
// names an existing item, else trimmed. The refusal text of a start is built
// from the names the user typed, and says so when more than one file was
// named, each "-ifile" counted.
#include "app/main_window/command_line.h"
#include "app/main_window/input_rules.h"
#include "app/startup.h"
#include "program_file_names.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Far more than a shell or file manager hands over, few enough to stay fast.
constexpr std::size_t maxArguments = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<QByteArray> pieces{QByteArray("brevinor")};
    QByteArray current;
    for (std::size_t i = 0; i < size && pieces.size() <= maxArguments; ++i) {
        if (data[i] == 0) {
            pieces.push_back(current);
            current.clear();
        } else {
            current.append(static_cast<char>(data[i]));
        }
    }
    if (pieces.size() <= maxArguments)
        pieces.push_back(current);
    std::vector<const char*> argv;
    for (const QByteArray& piece : pieces)
        argv.push_back(piece.constData());

    const QStringList arguments = quarvel::programArguments(static_cast<int>(argv.size()), argv.data());
    if (arguments.size() + 1 != static_cast<int>(argv.size()))
        std::abort();
    for (int i = 0; i < arguments.size(); ++i) {
        if (QFile::encodeName(arguments[i]) != pieces[static_cast<std::size_t>(i) + 1])
            std::abort();
    }

    const thisapp::SCommandLine parsed = thisapp::parseCommandLine(arguments);
    if (!parsed.inputFile.isEmpty()) {
        // An argument as given, or trimmed; and as given (blanks around it)
        // only when that names an existing item, never a trimmed neighbour.
        bool fromAnArgument = false;
        for (const QString& argument : arguments)
            fromAnArgument = fromAnArgument || parsed.inputFile == argument || parsed.inputFile == argument.trimmed();
        if (!fromAnArgument)
            std::abort();
        const QFileInfo named(thisapp::fileSystemPath(parsed.inputFile));
        if (parsed.inputFile != parsed.inputFile.trimmed() && !named.exists() && !named.isSymLink())
            std::abort();
    }
    if ((parsed.algorithm.libraryType == 0) != (parsed.algorithm.algorithmId == 0))
        std::abort();
    // What it names as unknown or without value is what was given, and a
    // switch begins with "-". The refusal of a start is empty exactly when
    // nothing is unknown, every value is there and at most one file is
    // named; otherwise it names each such name in quotes, as it was given.
    const bool nothingUnknown = parsed.unknownAlgorithms.isEmpty() && parsed.unknownSwitches.isEmpty()
                             && parsed.switchesWithoutValue.isEmpty();
    if (arguments.size() < 2 && (!nothingUnknown || parsed.fileCount > 1))
        std::abort();
    if (parsed.fileCount < 0 || parsed.fileCount > arguments.size()
        || thisapp::fileCountText(parsed).isEmpty() != (parsed.fileCount < 2))
        std::abort();
    // Every file named counts, whichever way it was named: each "-ifile"
    // whose value was taken and is not blank, however often the switch is
    // given; and nothing counts that is a switch.
    if (arguments.size() >= 2) {
        int byFileSwitch = 0;
        int notSwitches = 0;
        for (int i = 0; i < arguments.size(); ++i) {
            if (!arguments[i].startsWith(QLatin1Char('-')))
                ++notSwitches;
            else if (thisapp::isSwitch(arguments[i].toUtf8().constData(), "ifile") && i + 1 < arguments.size()
                     && !arguments[i + 1].startsWith(QLatin1Char('-'))
                     && !thisapp::usedInputPath(arguments[i + 1]).isEmpty())
                ++byFileSwitch;
        }
        if (parsed.fileCount < byFileSwitch || parsed.fileCount > notSwitches)
            std::abort();
        // A later "-ifile" whose value names nothing takes no file away.
        if (byFileSwitch > 0 && parsed.inputFile.isEmpty())
            std::abort();
    }
    const QString refusal = thisapp::refusalText(parsed);
    if (refusal.isEmpty() != (nothingUnknown && parsed.fileCount < 2))
        std::abort();
    const auto toldInTheRefusal = [&refusal](const QString& name) {
        return refusal.contains(QLatin1Char('"') + name + QLatin1Char('"'));
    };
    for (const QString& name : parsed.unknownAlgorithms) {
        if (!arguments.contains(name) || !toldInTheRefusal(name))
            std::abort();
    }
    for (const QStringList* names : {&parsed.unknownSwitches, &parsed.switchesWithoutValue}) {
        for (const QString& name : *names) {
            if (!name.startsWith(QLatin1Char('-')) || !arguments.contains(name) || !toldInTheRefusal(name))
                std::abort();
        }
    }
    (void)thisapp::commandLineLogText(arguments);
    return 0;
}
