#pragma once
// The algorithms the program offers. An algorithm id is unique across the
// catalogue on its own; the library type says which engine family serves it.

#include <array>
#include <cstdint>
#include <string>

// {0, 0} stands for no algorithm.
struct SHashAlgId {
    std::int32_t libraryType = 0;
    std::int32_t algorithmId = 0;
};

inline bool operator==(const SHashAlgId& a, const SHashAlgId& b)
{
    return a.libraryType == b.libraryType && a.algorithmId == b.algorithmId;
}
inline bool operator!=(const SHashAlgId& a, const SHashAlgId& b) { return !(a == b); }

namespace quarvel::crypto {

enum ELibraryType : std::int32_t {
    CryptoPPLibrary = 1,
    SkeinLibrary = 300,
};

constexpr SHashAlgId defaultHashAlgId{CryptoPPLibrary, 11}; // SHA-256

constexpr std::size_t hashAlgCount = 32;

// Ascending algorithm id; the application lists the rows in this order.
inline constexpr std::array<SHashAlgId, hashAlgCount> hashAlgCatalogue = {{
    {CryptoPPLibrary, 1},   {CryptoPPLibrary, 10},  {CryptoPPLibrary, 11},  {CryptoPPLibrary, 12},
    {CryptoPPLibrary, 13},  {CryptoPPLibrary, 20},  {CryptoPPLibrary, 21},  {CryptoPPLibrary, 22},
    {CryptoPPLibrary, 23},  {CryptoPPLibrary, 30},  {CryptoPPLibrary, 40},  {CryptoPPLibrary, 50},
    {CryptoPPLibrary, 51},  {CryptoPPLibrary, 52},  {CryptoPPLibrary, 53},  {SkeinLibrary, 100},
    {SkeinLibrary, 101},    {SkeinLibrary, 102},    {SkeinLibrary, 103},    {SkeinLibrary, 104},
    {SkeinLibrary, 105},    {SkeinLibrary, 106},    {SkeinLibrary, 107},    {SkeinLibrary, 108},
    {SkeinLibrary, 109},    {SkeinLibrary, 110},    {CryptoPPLibrary, 300}, {CryptoPPLibrary, 301},
    {CryptoPPLibrary, 303}, {CryptoPPLibrary, 304}, {CryptoPPLibrary, 400}, {CryptoPPLibrary, 401},
}};

// The same rows under the name the application's windows build their lists from.
inline constexpr const std::array<SHashAlgId, hashAlgCount>& hashAlgorithmTable = hashAlgCatalogue;

// The name every window shows, the same in every language; empty for an id
// outside the catalogue.
std::string hashAlgorithmName(std::int32_t algorithmId);

// Whole-name match that ignores the case of ASCII letters, against the shown
// name and a row's former one ("SHA3-256" for "SHA3-256 (Keccak)"), so names
// typed for earlier versions keep working; id is written only on a match.
bool findHashAlgIdByName(std::int32_t& id, const std::string& name);

// The id itself when it is in the catalogue, else 0.
std::int32_t validHashAlgId(std::int32_t algorithmId);

bool isKnownHashAlgId(std::int32_t algorithmId);

// 0 for an id outside the catalogue.
std::int32_t digestSizeOf(std::int32_t algorithmId);

} // namespace quarvel::crypto
