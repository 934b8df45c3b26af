#pragma once
// The algorithm catalogue that the main window serves to its frames and
// dialogs: every row of the program's table, each one available.

#include "crypto/hash_alg_provider.h"
#include "foundation/sync/sync.h"

#include <vector>

namespace thisapp {

class CHashAlgCatalogue final : public IHashAlgProvider {
public:
    // Appends the program's table, in its order, to the rows held so far.
    void fill();

    std::int32_t getAlgorithmCount() const override;
    bool getAlgorithm(SHashAlgId& id, bool& enabled, std::int32_t index) const override;
    std::string getAlgorithmName(const SHashAlgId& id) const override;
    bool isAlgorithmEnabled(const SHashAlgId& id) const override;

private:
    mutable quarvel::sync::internal::SafeData<quarvel::sync::Locker, std::vector<SHashAlgInfo>> m_rows;
};

} // namespace thisapp
