#pragma once
// The text of the details box under the file field: size, owner, dates and
// permissions of the chosen path, or of a file that was opened.

#include "platform/file.h"

#include <QString>

#include <cstdint>
#include <string>

// The details of what the path names now, links followed; relative paths
// are taken from the current folder, at any depth. When the system cannot
// tell, why: the translated "File not found" when nothing is there, else the
// system's text of its error (a name too long, a folder that may not be
// searched), and `found` is set false.
QString fileDetailsText(const QString& path, bool* found = nullptr);

// The same lines for a file known by its status (taken from an open handle),
// whatever its path names now.
QString fileDetailsText(const quarvel::platform::FileStatus& status);

// Exact size in units, for example "1KB 512B".
std::string formatFileSize(std::int64_t size);

// Nine characters, for example "rwxr-xr-x".
std::string permissionsText(bool ownerRead, bool ownerWrite, bool ownerExecute, bool groupRead, bool groupWrite,
                            bool groupExecute, bool otherRead, bool otherWrite, bool otherExecute);
