#include "tool_digest.h"

#include <QProcess>
#include <QStringList>

QString toolDigest(const char* tool, const QString& path)
{
    QProcess process;
    process.setStandardInputFile(path);
    process.start(QString::fromLatin1(tool), QStringList());
    if (!process.waitForFinished(20000))
        return QString();
    return QString::fromLatin1(process.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0).toUpper();
}
