#pragma once
// Qt's own texts (its file dialog, the standard buttons) in the interface
// language, from the catalogues the system's Qt translation package installs.

#include <QString>

#include <string>

namespace quarvel {

// The folder the system's Qt keeps its own catalogues in.
QString qtTranslationsFolder();

// Puts Qt's catalogue for the language (and country, when one exists for it)
// from `folder` in force, in place of the one before; without such a
// catalogue Qt's texts stay English. Qt asks the translator installed last
// first, and the program's own translator answers every text, so that one
// must be installed before. True when a catalogue is in force. Needs the
// application object.
bool useQtTranslations(const std::string& language, const std::string& country,
                       const QString& folder = qtTranslationsFolder());

} // namespace quarvel
