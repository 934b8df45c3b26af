#pragma once
// Files and folders for the tests, below the test run's own temporary folder.

#include <string>

namespace kestrane_test {

// A fresh empty folder; the name starts with `hint`.
std::string makeTempFolder(const std::string& hint);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content, unsigned mode = 0644);

} // namespace kestrane_test
