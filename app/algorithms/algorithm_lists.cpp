/*
 * Turns the rows of an algorithm provider into list items and a chosen row back into an algorithm
 * identifier. Filling stores the identifier in each item as a small variant map. The readers, from
 * a given index, an item or the current row, all end in the same variant decoder, so a missing
 * widget, an absent row and a row without data alike come out as a default identifier. The
 * selectors run that decoder over the rows and compare results, so a row is found by its
 * identifier and not by its text.
 */
#include "app/algorithms/algorithm_lists.h"

#include "app/settings/stored_values.h"
#include "crypto/hash_catalogue.h"

#include <QComboBox>
#include <QListWidget>
#include <QVariantMap>

namespace {

// The names that say nothing of their digest size.
bool nameLacksSize(std::int32_t algorithmId)
{
    switch (algorithmId) {
    case 1: case 40: case 300: case 301: case 303: case 304: case 400: case 401:
        return true;
    default:
        return false;
    }
}

} // namespace

QString algorithmRowText(const QString& name, std::int32_t algorithmId, bool fullNames)
{
    const QString size = QString::number(quarvel::crypto::digestSizeOf(algorithmId));
    if (fullNames)
        return name + QStringLiteral(" (") + size + QStringLiteral("-byte)");
    // Without fullNames, id 40 gets a size suffix, while an id outside the switch, such as 2,
    // keeps its bare name.
    if (nameLacksSize(algorithmId))
        return name + QStringLiteral(" (") + size + QStringLiteral("-bite)");
    return name;
}

void fillAlgorithmList(thisapp::IHashAlgProvider* provider, QListWidget* list, bool fullNames)
{
    if (!list)
        return;
    // Cleared before the provider is checked, so a null provider leaves an empty list and not
    // stale rows.
    list->clear();
    if (!provider)
        return;
    for (std::int32_t index = 0; index < provider->getAlgorithmCount(); ++index) {
        SHashAlgId id;
        bool enabled = false;
        // A refused index is skipped, so a row number in the list can differ from the provider's
        // index; the stored identifier links the two.
        if (!provider->getAlgorithm(id, enabled, index))
            continue;
        const QString name = QString::fromStdString(provider->getAlgorithmName(id));
        // Created without a parent list, so text and data are complete before insertItem hands the
        // item to the list, which then owns it.
        auto* item = new QListWidgetItem(algorithmRowText(name, id.algorithmId, fullNames), nullptr,
                                         QListWidgetItem::Type);
        item->setData(Qt::UserRole, algIdToVariant(id));
        list->insertItem(list->count(), item);
    }
}

QVariant algIdToVariant(const SHashAlgId& id)
{
    QVariantMap map;
    map.insert(QStringLiteral("lib"), QVariant(static_cast<int>(id.libraryType)));
    map.insert(QStringLiteral("alg"), QVariant(static_cast<int>(id.algorithmId)));
    return QVariant(map);
}

SHashAlgId algIdFromVariant(const QVariant& value)
{
    SHashAlgId id;
    if (value.isNull() || !value.isValid())
        return id;
    const QVariantMap map = value.toMap();
    if (map.isEmpty())
        return id;
    const QVariant lib = map.value(QStringLiteral("lib"));
    const QVariant alg = map.value(QStringLiteral("alg"));
    // A map with only one of the two keys gives the default identifier, not a half-filled one.
    if (lib.isNull() || !lib.isValid() || alg.isNull() || !alg.isValid())
        return id;
    // toInt gives 0 for a value that does not convert, so such a value goes through the checks
    // below as 0.
    const int libraryType = lib.toInt();
    id.libraryType = quarvel::settings::isKnownLibraryType(libraryType) ? libraryType : 0;
    id.algorithmId = quarvel::crypto::validHashAlgId(alg.toInt());
    return id;
}

SHashAlgId algIdFromComboItem(const QComboBox* combo, int index)
{
    if (!combo || combo->count() == 0 || index < 0 || index >= combo->count())
        return {};
    return algIdFromVariant(combo->itemData(index, Qt::UserRole));
}

SHashAlgId algIdFromListItem(const QListWidgetItem* item)
{
    if (!item)
        return {};
    return algIdFromVariant(item->data(Qt::UserRole));
}

SHashAlgId currentComboAlgId(const QComboBox* combo)
{
    if (!combo || combo->count() == 0 || combo->currentIndex() < 0)
        return {};
    return algIdFromComboItem(combo, combo->currentIndex());
}

SHashAlgId currentListAlgId(const QListWidget* list)
{
    if (!list || list->count() == 0 || list->currentRow() < 0)
        return {};
    return algIdFromListItem(list->item(list->currentRow()));
}

void selectComboAlgId(QComboBox* combo, const SHashAlgId& id)
{
    if (!combo || combo->count() == 0)
        return;
    for (int row = 0; row < combo->count(); ++row) {
        // A row without data decodes to a default identifier, so a search for a default identifier
        // can stop at such a row.
        if (algIdFromComboItem(combo, row) == id) {
            combo->setCurrentIndex(row);
            return;
        }
    }
}

void selectListAlgId(QListWidget* list, const SHashAlgId& id)
{
    if (!list || list->count() == 0)
        return;
    for (int row = 0; row < list->count(); ++row) {
        if (algIdFromListItem(list->item(row)) == id) {
            // A change of row makes the list emit its signals, so directly connected slots run
            // before this function returns.
            list->setCurrentRow(row);
            return;
        }
    }
}
