#pragma once
// A settings file that cannot be read whole is the user's all the same: it is
// moved aside whole, so that nothing written later replaces it.

#include <QFileDevice>

#include <string>

namespace quarvel::settings {

// Moves the open `file` to "<file>.unreadable-YYYYMMDD-hhmmss" in local time
// beside it (with a number after it while that name is taken) and puts an
// empty private file in its place; `problem` says why, for the log. The user
// is told either way; a file that stays is refused to the writer
// (settings_refused.h). Gives whether it was moved.
bool setAside(QFileDevice& file, const std::string& problem);

} // namespace quarvel::settings
