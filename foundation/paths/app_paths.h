#pragma once
// The program's own file and folder, full paths, and folder creation.

#include <QString>

#include <string>

namespace quarvel::util {

// A path that begins with "/" comes back unchanged (not normalised); any other
// is joined to `base` and made absolute against the current folder, with "."
// and ".." folded. When the current folder cannot be read, or the joined
// text is empty, the joined text.
std::string resolvePath(const std::string& base, const std::string& path);

// Full path of the running program; empty when the system cannot tell.
std::string moduleFilePath();

// Folder of the running program with its trailing "/"; empty when unknown.
std::string applicationDir();

bool directoryExists(const std::string& path);

// Creates the folder with every missing parent; true when it exists afterwards.
bool ensureDirExists(const QString& path);

// Creates the folder of a file path when missing; true when it exists afterwards.
bool ensureParentDirExists(const QString& filePath);

} // namespace quarvel::util
