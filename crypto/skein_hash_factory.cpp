/*
 * Creates Skein calculators by looking up the algorithm id in a table of creator functions, and
 * holds the calculator's exception barrier.
 */
#include "crypto/skein_hash_factory.h"

#include "crypto/skein_engines.h"

#include <iterator>

namespace quarvel::skein {

namespace internal {

// An exception leaving hashStream ends here as an error record, so the caller has only the result
// to check.
SError SkeinHashCalculator::hashGuarded(const crypto::internal::SHashJob& job)
{
    try {
        return hashStream(job);
    } catch (...) {
        return {err::Library, err::HashUpdateFailed, 0, 0};
    }
}

} // namespace internal

namespace {

// Gives every engine type a function of the same signature, so that its address fits the table.
template <typename E>
crypto::IHash* makeCalculator()
{
    return new internal::Hash<E>();
}

struct SEngineRow {
    std::int32_t algorithmId;
    crypto::IHash* (*make)();
};

// Each id must match the one in the engine's template arguments, which getAlgorithmId reports.
constexpr SEngineRow engineRows[] = {
    {100, makeCalculator<Skein256_224HashEngine>},   {101, makeCalculator<Skein256_256HashEngine>},
    {102, makeCalculator<Skein512_224HashEngine>},   {103, makeCalculator<Skein512_256HashEngine>},
    {104, makeCalculator<Skein512_384HashEngine>},   {105, makeCalculator<Skein512_512HashEngine>},
    {106, makeCalculator<Skein1024_224HashEngine>},  {107, makeCalculator<Skein1024_256HashEngine>},
    {108, makeCalculator<Skein1024_384HashEngine>},  {109, makeCalculator<Skein1024_512HashEngine>},
    {110, makeCalculator<Skein1024_1024HashEngine>},
};

} // namespace

// Writes *out only on success, and the caller then owns the object.
SError CHashFactory::create(std::int32_t libraryType, std::int32_t algorithmId, crypto::IHash** out)
{
    const SError refused{err::Library, err::NotServed, 0, 0};
    if (!out)
        return {err::Library, err::InvalidArgument, 0, 0};
    if (libraryType != crypto::SkeinLibrary)
        return refused;
    for (const SEngineRow& row : engineRows) {
        if (row.algorithmId != algorithmId)
            continue;
        crypto::IHash* made = row.make();
        if (!made)
            return refused;
        *out = made;
        return {};
    }
    return refused;
}

} // namespace quarvel::skein
