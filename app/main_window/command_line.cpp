#include "app/main_window/command_line.h"

#include "app/algorithms/algorithm_lists.h"
#include "app/main_window/input_rules.h"
#include "foundation/text/strings.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace thisapp {

namespace {

bool isValue(const QStringList& arguments, int index)
{
    return index < arguments.size() && !arguments[index].startsWith(QLatin1Char('-'));
}

// The catalogue's names first, then the rows of the tool-bar list and of the
// algorithm dialog as they show them, so a name copied from either works.
bool findAlgorithmId(std::int32_t& id, const QString& name)
{
    const std::string typed = name.toStdString();
    if (quarvel::crypto::findHashAlgIdByName(id, typed))
        return true;
    for (const SHashAlgId& row : quarvel::crypto::hashAlgorithmTable) {
        const QString shown = QString::fromStdString(quarvel::crypto::hashAlgorithmName(row.algorithmId));
        for (const bool fullNames : {false, true}) {
            if (quarvel::util::equalsNoCase(typed, algorithmRowText(shown, row.algorithmId, fullNames).toStdString())) {
                id = row.algorithmId;
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool isSwitch(const char* argument, const char* name)
{
    if (!argument || !name || argument[0] != '-')
        return false;
    return quarvel::util::equalsNoCase(argument + 1, name);
}

SCommandLine parseCommandLine(const QStringList& arguments)
{
    SCommandLine result;
    if (arguments.size() == 1) {
        const QString path = usedInputPath(arguments[0]);
        if (!path.isEmpty() && QFileInfo::exists(fileSystemPath(path)))
            result.inputFile = path;
        return result;
    }
    std::int32_t algorithmId = 0;
    for (int i = 0; i < arguments.size(); ++i) {
        const QByteArray argument = arguments[i].toUtf8();
        if (isSwitch(argument.constData(), "ifile")) {
            if (isValue(arguments, i + 1))
                result.inputFile = usedInputPath(arguments[++i]);
        } else if (isSwitch(argument.constData(), "a") || isSwitch(argument.constData(), "alg")
                   || isSwitch(argument.constData(), "algorithm")) {
            if (isValue(arguments, i + 1)) {
                const QString name = arguments[++i];
                if (!findAlgorithmId(algorithmId, name))
                    result.unknownAlgorithms.append(name);
            }
        } else if (isSwitch(argument.constData(), "start")) {
            result.start = true;
        } else if (arguments[i].startsWith(QLatin1Char('-'))) {
            result.unknownSwitches.append(arguments[i]);
        }
    }
    if (algorithmId != 0) {
        for (const SHashAlgId& row : quarvel::crypto::hashAlgorithmTable) {
            if (row.algorithmId == algorithmId) {
                result.algorithm = row;
                break;
            }
        }
    }
    return result;
}

QString refusalText(const SCommandLine& request)
{
    // The main window shows these texts: they keep its translation context.
    QStringList sentences;
    for (const QString& name : request.unknownAlgorithms) {
        sentences.append(
            QCoreApplication::translate("CMainWindow", "Hash algorithm \"%1\" is not found.").arg(name));
    }
    for (const QString& name : request.unknownSwitches) {
        sentences.append(
            QCoreApplication::translate("CMainWindow", "Command line switch \"%1\" is unknown.").arg(name));
    }
    return sentences.join(QLatin1Char(' '));
}

QString commandLineLogText(const QStringList& arguments)
{
    QStringList quoted;
    for (const QString& argument : arguments)
        quoted.append(QLatin1Char('"') + argument + QLatin1Char('"'));
    return QStringLiteral("Try to process command line: ") + quoted.join(QLatin1Char(' '));
}

} // namespace thisapp
