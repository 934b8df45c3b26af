/*
 * Copies the program's hash algorithm table into a locked vector and answers count, row and
 * membership queries from it. Until it is filled, the count is 0 and no identifier is enabled.
 * Each query takes the lock for itself, so a count and a later row read are separate steps.
 */
#include "app/algorithms/hash_alg_catalogue.h"

namespace thisapp {

using quarvel::sync::ScopedLock;

void CHashAlgCatalogue::fill()
{
    ScopedLock guard(&m_rows);
    // A second call would hold the table twice and double the count.
    for (const SHashAlgId& id : quarvel::crypto::hashAlgorithmTable)
        m_rows.value().push_back(SHashAlgInfo{id});
}

std::int32_t CHashAlgCatalogue::getAlgorithmCount() const
{
    ScopedLock guard(&m_rows);
    return static_cast<std::int32_t>(m_rows.value().size());
}

bool CHashAlgCatalogue::getAlgorithm(SHashAlgId& id, bool& enabled, std::int32_t index) const
{
    ScopedLock guard(&m_rows);
    const auto& rows = m_rows.value();
    // On false, id and enabled keep the values the caller gave them.
    if (index < 0 || static_cast<std::size_t>(index) >= rows.size())
        return false;
    id = rows[static_cast<std::size_t>(index)].id;
    enabled = true;
    return true;
}

// By algorithm id alone: the id is unique across the library types.
std::string CHashAlgCatalogue::getAlgorithmName(const SHashAlgId& id) const
{
    return quarvel::crypto::hashAlgorithmName(id.algorithmId);
}

bool CHashAlgCatalogue::isAlgorithmEnabled(const SHashAlgId& id) const
{
    ScopedLock guard(&m_rows);
    for (const SHashAlgInfo& row : m_rows.value()) {
        if (row.id == id)
            return true;
    }
    return false;
}

} // namespace thisapp
