/*
 * Turns the program's argument list into an SCommandLine and words what is wrong with it.
 * parseCommandLine walks the list once; what it cannot use is put in a list of the record or
 * passed over, and nothing is shown from here. refusalText and fileCountText later read the filled
 * record and build translated sentences from it. Paths go through usedInputPath and
 * fileSystemPath, so an argument follows the same rules as the text of the input field.
 */
#include "app/main_window/command_line.h"

#include "app/algorithms/algorithm_lists.h"
#include "app/main_window/input_rules.h"
#include "foundation/text/strings.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <utility>

namespace thisapp {

namespace {

// An empty string counts as a value, since it does not begin with "-". A missing argument or
// another switch does not, so in "-ifile -start" the second one is still read as a switch of its
// own.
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
        // Both texts that algorithmRowText makes for a row are tried; this loop writes id only on
        // a match and stops at the first one.
        for (const bool fullNames : {false, true}) {
            if (quarvel::util::equalsNoCase(typed, algorithmRowText(shown, row.algorithmId, fullNames).toStdString())) {
                id = row.algorithmId;
                return true;
            }
        }
    }
    return false;
}

QString translated(const char* text)
{
    // The main window shows these texts: they keep its translation context.
    return QCoreApplication::translate("CMainWindow", text);
}

} // namespace

bool isSwitch(const char* argument, const char* name)
{
    // An empty argument fails here too, as its first character is the terminating NUL. One dash is
    // skipped, so "--start" is compared as "-start" and does not match "start".
    if (!argument || !name || argument[0] != '-')
        return false;
    return quarvel::util::equalsNoCase(argument + 1, name);
}

SCommandLine parseCommandLine(const QStringList& arguments)
{
    SCommandLine result;
    // A lone argument is tried as a path and nothing else: "-start" by itself names an existing
    // item or is dropped, and no list records it.
    if (arguments.size() == 1) {
        const QString path = usedInputPath(arguments[0]);
        if (!path.isEmpty() && QFileInfo::exists(fileSystemPath(path))) {
            result.inputFile = path;
            result.fileCount = 1;
        }
        return result;
    }
    // 0 means that no algorithm was named; the table lookup after the loop is then skipped.
    std::int32_t algorithmId = 0;
    int namedItems = 0;
    for (int i = 0; i < arguments.size(); ++i) {
        const QByteArray argument = arguments[i].toUtf8();
        const bool takesFile = isSwitch(argument.constData(), "ifile");
        const bool takesAlgorithm = isSwitch(argument.constData(), "a") || isSwitch(argument.constData(), "alg")
                                 || isSwitch(argument.constData(), "algorithm");
        // Checked before the branches that read arguments[++i], which keeps that index inside the
        // list.
        if ((takesFile || takesAlgorithm) && !isValue(arguments, i + 1)) {
            result.switchesWithoutValue.append(arguments[i]);
        } else if (takesFile) {
            // A later one replaces the file in the field, but each is one
            // more file the user asked for. A value that names nothing (empty,
            // or blanks) is none: it takes no earlier file away, and a start
            // is refused as for a missing value instead of hashing another
            // file, or nothing, in silence.
            const QString named = usedInputPath(arguments[++i]);
            if (named.isEmpty()) {
                // i already stands on the value here, so the switch as typed is one place back.
                result.switchesWithoutValue.append(arguments[i - 1]);
            } else {
                result.inputFile = named;
                ++namedItems;
            }
        } else if (takesAlgorithm) {
            const QString name = arguments[++i];
            if (!findAlgorithmId(algorithmId, name))
                result.unknownAlgorithms.append(name);
        } else if (isSwitch(argument.constData(), "start")) {
            result.start = true;
        } else if (arguments[i].startsWith(QLatin1Char('-'))) {
            result.unknownSwitches.append(arguments[i]);
        } else if (QFileInfo::exists(fileSystemPath(usedInputPath(arguments[i])))) {
            // Counted but not taken as input: for "a.txt b.txt", both existing, fileCount becomes
            // 2 and inputFile stays empty.
            ++namedItems;
        }
    }
    result.fileCount = namedItems;
    if (algorithmId != 0) {
        // The search gave only the number; the matching row supplies the complete SHashAlgId.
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
    // The order of these rows is the order of the sentences. QT_TRANSLATE_NOOP only marks a text
    // for translation; translated() looks it up when the sentence is made.
    const std::pair<const QStringList*, const char*> told[] = {
        {&request.unknownAlgorithms, QT_TRANSLATE_NOOP("CMainWindow", "Hash algorithm \"%1\" is not found.")},
        {&request.unknownSwitches, QT_TRANSLATE_NOOP("CMainWindow", "Command line switch \"%1\" is unknown.")},
        {&request.switchesWithoutValue, QT_TRANSLATE_NOOP("CMainWindow", "Command line switch \"%1\" has no value.")},
    };
    QStringList sentences;
    for (const auto& [names, text] : told) {
        for (const QString& name : *names)
            sentences.append(translated(text).arg(name));
    }
    const QString files = fileCountText(request);
    if (!files.isEmpty())
        sentences.append(files);
    return sentences.join(QLatin1Char(' '));
}

QString fileCountText(const SCommandLine& request)
{
    // The empty text for 0 or 1 file is what lets refusalText stay empty when its lists are empty
    // too.
    if (request.fileCount < 2)
        return QString();
    return translated(QT_TRANSLATE_NOOP("CMainWindow", "Only one file can be hashed at a time; %1 files were given."))
        .arg(request.fileCount);
}

QString commandLineLogText(const QStringList& arguments)
{
    QStringList quoted;
    for (const QString& argument : arguments)
        quoted.append(QLatin1Char('"') + argument + QLatin1Char('"'));
    return QStringLiteral("Try to process command line: ") + quoted.join(QLatin1Char(' '));
}

} // namespace thisapp
