#pragma once
// Where the program's log file lives: <data folder>/<organisation>/<product>/<product>.log,
// the product name lower-cased for the file name (brevinor.log).

#include <string>

namespace quarvel::logger {

// Empty when the user's data folder is unknown or the organisation or the
// product name is empty or holds a "/".
std::string logFilePath(const std::string& organisation);

} // namespace quarvel::logger
