#pragma once
// Every list and combo box that offers the algorithms is filled here; each row
// carries its identifier as {"lib", "alg"} under Qt::UserRole, read back with
// validation. The combo boxes use a QListWidget as model and view, so one
// filler serves both.

#include "crypto/hash_alg_provider.h"

#include <QVariant>

class QComboBox;
class QListWidget;
class QListWidgetItem;

// fullNames: every row gets " (N-byte)"; otherwise only the names without a
// size in them get " (N-bite)".
void fillAlgorithmList(thisapp::IHashAlgProvider* provider, QListWidget* list, bool fullNames);

// The text of the row of `algorithmId` whose catalogue name is `name`, in the
// form that fullNames chooses.
QString algorithmRowText(const QString& name, std::int32_t algorithmId, bool fullNames);

QVariant algIdToVariant(const SHashAlgId& id);
// Each field that fails its check reads as 0 on its own.
SHashAlgId algIdFromVariant(const QVariant& value);

SHashAlgId algIdFromComboItem(const QComboBox* combo, int index);
SHashAlgId algIdFromListItem(const QListWidgetItem* item);
SHashAlgId currentComboAlgId(const QComboBox* combo);
SHashAlgId currentListAlgId(const QListWidget* list);

// The first row holding the identifier becomes current; none leaves it as it was.
void selectComboAlgId(QComboBox* combo, const SHashAlgId& id);
void selectListAlgId(QListWidget* list, const SHashAlgId& id);
