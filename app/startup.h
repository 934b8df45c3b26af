#pragma once
// What the program does before and around its main window: its identity for
// Qt, the interface language read from the settings and loaded before any
// window text exists, and the arguments it was started with.

#include "i18n/locale_table.h"

#include <QStringList>

namespace quarvel {

// Organisation name and domain and the application name, set on Qt before
// the application object exists.
void applyStartupIdentity();

// The stored "LocaleId" when a row of the locale table has it, else English
// (United States).
i18n::LocaleRecord startupLocale();

// Names the string bundle after the product and loads the stored language.
// A language that fails to load leaves the built-in English texts. Returns
// the language in force.
i18n::LocaleRecord loadStartupLanguage();

// The arguments after the program name, decoded as the system encodes file
// names. Meant for the argument vector that Qt has already taken its own
// options out of.
QStringList programArguments(int argc, const char* const* argv);

} // namespace quarvel
