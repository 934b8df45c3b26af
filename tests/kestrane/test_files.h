#pragma once
// Files and folders for the tests, below the test run's own temporary folder.

#include <set>
#include <string>

namespace kestrane_test {

// A fresh empty folder; the name starts with `hint`.
std::string makeTempFolder(const std::string& hint);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content, unsigned mode = 0644);

// The names in `folder`; a folder that cannot be read fails the test.
std::set<std::string> entriesOf(const std::string& folder);

} // namespace kestrane_test
