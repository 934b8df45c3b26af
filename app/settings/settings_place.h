#pragma once
// Where the stores reach the settings file: prepared by the outermost store
// and shared by the stores opened while it lives (a save's own stores inside
// Options > OK among them), so that one operation reads and writes one folder
// and QSettings keeps one name for the file.

#include "platform/private_file.h"

#include <QString>

namespace quarvel::settings {

// What a new store of the settings file `path` reaches: prepared now, or
// what a store of the same file still open reached. Every call is matched by
// one of releasePlace when the store goes.
platform::SPrivateFile acquirePlace(const QString& path);
void releasePlace();

// The name a message gives the file QSettings knows as `name` (the name the
// last place gave it, or one beside it): as the user knows it.
QString shownName(const QString& name);

} // namespace quarvel::settings
