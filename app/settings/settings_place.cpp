#include "app/settings/settings_place.h"

#include "foundation/sync/sync.h"

#include <QFile>

namespace quarvel::settings {

namespace {

using sync::ScopedLock;
using sync::internal::SafeData;

// The last place prepared stays for the names of messages, also those of the
// writes QSettings makes when its last store goes.
struct SPlaces {
    QString path;
    platform::SPrivateFile place;
    int stores = 0;
};

SafeData<SPlaces>& places()
{
    static SafeData<SPlaces> places;
    return places;
}

} // namespace

platform::SPrivateFile acquirePlace(const QString& path)
{
    SafeData<SPlaces>& shared = places();
    ScopedLock guard(&shared);
    SPlaces& current = shared.value();
    // One file at a time: a store of another file prepares that one's place,
    // which the stores still open share from then on.
    if (current.stores == 0 || current.path != path) {
        current.place = platform::preparePrivateFile(QFile::encodeName(path).toStdString());
        current.path = path;
    }
    ++current.stores;
    return current.place;
}

void releasePlace()
{
    SafeData<SPlaces>& shared = places();
    ScopedLock guard(&shared);
    if (shared.value().stores > 0)
        --shared.value().stores;
}

QString shownName(const QString& name)
{
    SafeData<SPlaces>& shared = places();
    ScopedLock guard(&shared);
    const platform::SPrivateFile& place = shared.value().place;
    const QString reached = QFile::decodeName(QByteArray::fromStdString(place.path));
    if (reached.isEmpty() || !name.startsWith(reached))
        return name;
    return QFile::decodeName(QByteArray::fromStdString(place.shownPath)) + name.mid(reached.size());
}

} // namespace quarvel::settings
