#include "app/settings/settings_refused.h"

#include "foundation/sync/sync.h"

#include <QFileInfo>

#include <set>

namespace quarvel::settings {

namespace {

using sync::ScopedLock;
using sync::internal::SafeData;

SafeData<std::set<QString>>& refusedFiles()
{
    static SafeData<std::set<QString>> refused;
    return refused;
}

} // namespace

void setRefused(const QString& path, bool refused)
{
    SafeData<std::set<QString>>& files = refusedFiles();
    ScopedLock guard(&files);
    if (refused)
        files.value().insert(path);
    else
        files.value().erase(path);
}

bool isRefused(const QString& path)
{
    SafeData<std::set<QString>>& files = refusedFiles();
    ScopedLock guard(&files);
    if (files.value().count(path) == 0)
        return false;
    const QFileInfo info(path);
    if (info.exists() && info.size() > 0)
        return true;
    files.value().erase(path);
    return false;
}

} // namespace quarvel::settings
