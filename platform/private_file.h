#pragma once
// A file that holds secrets of the user, made private before anything is
// written to it.

#include <string>

namespace quarvel::platform {

// Makes the folder of `filePath` (0700; the folders above it as the user's
// defaults make them) and the file itself (0600, empty when new), and tightens
// either when it exists with other permissions, is ours and is no link.
// Failures are left to the writer to meet.
void preparePrivateFile(const std::string& filePath);

} // namespace quarvel::platform
