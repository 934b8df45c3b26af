#pragma once
// The text of the details box under the file field: size, owner, dates and
// permissions of the chosen path, or of a file that was opened.

#include "platform/file.h"

#include <QString>

#include <cstdint>
#include <string>

// The translated "File not found" when nothing exists at the path.
QString fileDetailsText(const QString& path);

// The same lines for a file known by its status (taken from an open handle),
// whatever its path names now.
QString fileDetailsText(const quarvel::platform::FileStatus& status);

// Exact size in units, for example "1KB 512B".
std::string formatFileSize(std::int64_t size);

// Nine characters, for example "rwxr-xr-x".
std::string permissionsText(bool ownerRead, bool ownerWrite, bool ownerExecute, bool groupRead, bool groupWrite,
                            bool groupExecute, bool otherRead, bool otherWrite, bool otherExecute);
