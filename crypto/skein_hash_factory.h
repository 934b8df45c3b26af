#pragma once
// Calculators over the Skein engines, and the factory of library type 300.

#include "crypto/hash_calculator.h"
#include "crypto/hash_interfaces.h"

namespace quarvel::skein {

namespace internal {

// The Skein engines raise nothing, but an allocation, the stream or a
// callback may. Such an exception becomes {5, 4000} so the calculation still
// ends as every other does: engine released, onHashFinished delivered and
// the running flag cleared.
class SkeinHashCalculator : public crypto::internal::HashCalculator {
protected:
    using HashCalculator::HashCalculator;
    SError hashGuarded(const crypto::internal::SHashJob& job) override;
};

template <typename E>
using Hash = crypto::internal::HashCalculatorOf<E, SkeinHashCalculator>;

} // namespace internal

class CHashFactory : public crypto::IHashFactoryBase {
public:
    // {5, 5} null out (tested first), {5, 70} any library type but 300 or an
    // id outside 100..110.
    SError create(std::int32_t libraryType, std::int32_t algorithmId, crypto::IHash** out) override;
};

} // namespace quarvel::skein
