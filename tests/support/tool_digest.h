#pragma once
// The digest an independent tool (sha256sum, sha512sum, ...) gives for a
// file: the expected value of the tests that hash real files.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

// The hex digest in upper case; empty when the tool did not answer. The file
// is fed on standard input, so that no name (one with a line feed, say) needs
// the tool's escaping.
inline QString toolDigest(const char* tool, const QString& path)
{
    QProcess process;
    process.setStandardInputFile(path);
    process.start(QString::fromLatin1(tool), QStringList());
    if (!process.waitForFinished(20000))
        return QString();
    return QString::fromLatin1(process.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0).toUpper();
}

} // namespace testsupport
