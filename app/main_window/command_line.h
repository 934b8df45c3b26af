#pragma once
// What the program's command line asks for. A switch begins with "-" (an
// argument beginning with "/" is a path here); switch names are compared
// ignoring the case of ASCII letters only, whatever the process locale.

#include "crypto/hash_catalogue.h"

#include <QString>
#include <QStringList>

namespace thisapp {

struct SCommandLine {
    QString inputFile;      // as usedInputPath takes it; empty when none was taken
    SHashAlgId algorithm{}; // {0, 0} when no known algorithm was named
    bool start = false;     // acts only together with an input file
    // In the order given. A start must not compute another algorithm or file
    // than the one meant, so the window refuses it while a list holds a name.
    QStringList unknownAlgorithms;     // values of "-alg" and its forms that name no algorithm
    QStringList unknownSwitches;       // arguments in a switch's place that begin with "-" and are none
    // "-ifile" and "-alg" forms, as typed, that no value follows, and "-ifile"
    // forms whose value names nothing (empty, or only blanks)
    QStringList switchesWithoutValue;
    // The files named: each value of "-ifile" (not only the last, which is
    // inputFile) and every argument in a switch's place that names an
    // existing item (a file manager hands over each selected file so). The
    // window hashes one at a time.
    int fileCount = 0;
};

// True exactly when `argument` is "-" followed by `name` (ASCII case ignored).
// False when either is null or the argument is empty.
bool isSwitch(const char* argument, const char* name);

// The arguments after the program name, decoded as file names are (so a name
// that is not UTF-8 keeps its bytes). A path is taken as usedInputPath takes
// it: as given when it names an existing item, else trimmed. A single argument is the input file
// when it so names an existing file or folder (taken from the current
// folder unless it begins with "/", never a compiled-in resource); switches
// count only when there are two or more arguments: "-ifile PATH",
// "-a"/"-alg"/"-algorithm NAME" and "-start". A value that begins with "-" is not taken; an
// algorithm name is the catalogue's, a former one (findHashAlgIdByName) or a row of either list as
// it shows it ("MD5 (16-bite)", "SHA1 (20-byte)"), ASCII case ignored; anything else is ignored,
// apart from what the lists of SCommandLine keep; a later switch overrides an earlier one.
SCommandLine parseCommandLine(const QStringList& arguments);

// Why a start that `request` asks for is refused: a sentence for each name in
// unknownAlgorithms, then for each in unknownSwitches, then in
// switchesWithoutValue, in the order given, and last fileCountText; translated
// as the main window's texts are. Empty exactly when nothing refuses it.
QString refusalText(const SCommandLine& request);

// That one file is hashed at a time, when `request` names more; empty
// otherwise. Said with or without "-start".
QString fileCountText(const SCommandLine& request);

// "Try to process command line: " and every argument in double quotes.
QString commandLineLogText(const QStringList& arguments);

} // namespace thisapp
