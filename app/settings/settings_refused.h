#pragma once
// Settings files that could not be read whole nor moved aside: never
// replaced while they stay there, unchanged (QSettings reads a changed file
// again first).

#include <QString>

namespace quarvel::settings {

// Marks `path` refused, or takes the mark off when a reader read it whole.
void setRefused(const QString& path, bool refused);

// Whether a writer must leave `path` alone. A refused file that is gone or
// empty holds nothing to lose, and loses its mark here.
bool isRefused(const QString& path);

} // namespace quarvel::settings
