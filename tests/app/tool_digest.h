#pragma once
// The digest an independent tool (sha256sum, sha512sum, ...) gives for a file.

#include <QString>

// The hex digest in upper case; empty when the tool did not answer. The file
// is fed on standard input, so that no name (one with a line feed, say) needs
// the tool's escaping.
QString toolDigest(const char* tool, const QString& path);
