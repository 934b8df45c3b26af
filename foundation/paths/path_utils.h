#pragma once
// Path text helpers that need nothing but the standard library: the Kestrane
// library compiles this file in as well, so it must stay free of Qt and of the
// rest of the foundation. Paths use "/" as their only separator.

#include <string>

namespace quarvel::util {

// Appends `tail` to `base` in place with exactly one "/" between them and
// returns `base`. A non-empty base ends in one "/" afterwards even when the
// tail is empty; the tail's leading "/" are dropped (also when the base is
// empty).
std::string& joinPath(std::string& base, const std::string& tail);
std::u16string& joinPath(std::u16string& base, const std::u16string& tail);
std::string joinPaths(const std::string& base, const std::string& tail);

// A path is absolute when it begins with "/".
bool isAbsolutePath(const std::string& path);

// One folder name that stays below the folder it is joined to: not empty, not
// "." or "..", and without a "/".
bool isFolderName(const std::string& name);

// Splits a path into its folder (with the trailing "/", empty when there is
// none), the name, and the extension after the last dot of the last part
// (without the dot). False, with the outputs untouched, for a null or empty
// path, a folder of PATH_MAX bytes or more, or a last part longer than
// NAME_MAX bytes. Lengths are UTF-8 bytes in both forms.
bool splitPath(const char* path, std::string& folder, std::string& name, std::string& extension);
bool splitPath(const char16_t* path, std::u16string& folder, std::u16string& name, std::u16string& extension);

// The folder of `splitPath`, or the empty string when the path does not split.
std::string directoryOf(const std::string& path);
std::u16string directoryOf(const std::u16string& path);

} // namespace quarvel::util
