#pragma once
// How the application serves the algorithm catalogue to its windows, dialogs
// and command line. The main window implements it over hashAlgCatalogue.

#include "crypto/hash_catalogue.h"

#include <cstdint>
#include <string>

namespace thisapp {

struct SHashAlgInfo {
    SHashAlgId id;
};

class IHashAlgProvider {
public:
    virtual ~IHashAlgProvider() = default;

    virtual std::int32_t getAlgorithmCount() const = 0;
    // False, and both outputs untouched, for an index outside the catalogue.
    virtual bool getAlgorithm(SHashAlgId& id, bool& enabled, std::int32_t index) const = 0;
    virtual std::string getAlgorithmName(const SHashAlgId& id) const = 0;
    // True only when a row has this very pair.
    virtual bool isAlgorithmEnabled(const SHashAlgId& id) const = 0;
};

} // namespace thisapp
