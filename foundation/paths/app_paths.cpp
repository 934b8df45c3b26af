/*
 * Answers path questions through the platform layer and creates folders through Qt; resolvePath()
 * also joins text before it asks.
 */
#include "foundation/paths/app_paths.h"

#include "foundation/paths/path_utils.h"
#include "platform/paths.h"
#include "platform/process.h"

#include <QDir>
#include <QFileInfo>

namespace quarvel::util {

std::string resolvePath(const std::string& base, const std::string& path)
{
    if (isAbsolutePath(path))
        return path;
    // Base "/opt/app" and path "../x" join to "/opt/app/../x", which fullPath() turns into
    // "/opt/x".
    const std::string joined = joinPaths(base, path);
    // The system's full-path query refuses an empty name rather than
    // answering with the current folder.
    if (joined.empty())
        return joined;
    std::uint32_t error = 0;
    const std::string full = platform::fullPath(joined, &error);
    return (error != 0 || full.empty()) ? joined : full;
}

std::string moduleFilePath()
{
    return platform::programPath();
}

std::string applicationDir()
{
    return platform::programDir();
}

bool directoryExists(const std::string& path)
{
    return platform::isDirectory(path);
}

bool ensureDirExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QDir(path).exists() || QDir().mkpath(path);
}

bool ensureParentDirExists(const QString& filePath)
{
    if (filePath.isEmpty())
        return false;
    const QFileInfo info(filePath);
    // An existing file proves its folder, so nothing is created. Otherwise absolutePath() gives
    // the folder part made absolute: for "logs/a.txt" that is "logs" below the current folder.
    return info.exists() || ensureDirExists(info.absolutePath());
}

} // namespace quarvel::util
