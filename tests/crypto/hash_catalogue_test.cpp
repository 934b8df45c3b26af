#include "crypto/hash_catalogue.h"

#include <gtest/gtest.h>

#include <vector>

namespace qc = quarvel::crypto;

namespace {

TEST(HashCatalogue, RowsAscendWithTheirFamilies)
{
    std::int32_t previous = 0;
    for (const SHashAlgId& row : qc::hashAlgCatalogue) {
        EXPECT_GT(row.algorithmId, previous);
        previous = row.algorithmId;
        const bool skein = row.algorithmId >= 100 && row.algorithmId <= 110;
        EXPECT_EQ(row.libraryType, skein ? 300 : 1) << row.algorithmId;
    }
    EXPECT_EQ(qc::hashAlgCatalogue[31], (SHashAlgId{1, 401}));
    EXPECT_EQ(SHashAlgId{}, (SHashAlgId{0, 0}));
    EXPECT_EQ(qc::defaultHashAlgId, (SHashAlgId{1, 11}));
}

TEST(HashCatalogue, TheApplicationsTableHasEveryRowInOrder)
{
    const std::vector<SHashAlgId> expected = {
        {1, 1},     {1, 10},    {1, 11},    {1, 12},    {1, 13},    {1, 20},    {1, 21},    {1, 22},
        {1, 23},    {1, 30},    {1, 40},    {1, 50},    {1, 51},    {1, 52},    {1, 53},    {300, 100},
        {300, 101}, {300, 102}, {300, 103}, {300, 104}, {300, 105}, {300, 106}, {300, 107}, {300, 108},
        {300, 109}, {300, 110}, {1, 300},   {1, 301},   {1, 303},   {1, 304},   {1, 400},   {1, 401},
    };
    EXPECT_EQ(std::vector<SHashAlgId>(qc::hashAlgorithmTable.begin(), qc::hashAlgorithmTable.end()), expected);
    EXPECT_EQ(&qc::hashAlgorithmTable, &qc::hashAlgCatalogue);
}

TEST(HashCatalogue, NamesAndSizesById)
{
    struct Case {
        std::int32_t id;
        const char* name;
        std::int32_t size;
    };
    const Case cases[] = {
        {1, "SHA1", 20},          {10, "SHA-224", 28},    {30, "Tiger-192", 24},
        // The Keccak submission, not FIPS 202: the name says so.
        {20, "SHA3-224 (Keccak)", 28}, {21, "SHA3-256 (Keccak)", 32}, {22, "SHA3-384 (Keccak)", 48},
        {23, "SHA3-512 (Keccak)", 64},
        {40, "Whirlpool", 64},    {53, "RIPEMD-320", 40}, {100, "Skein256-224", 28},  {105, "Skein512-512", 64},
        {110, "Skein1024-1024", 128}, {300, "MD2", 16},   {304, "Panama", 32},        {400, "Adler32", 4},
        {401, "CRC32", 4},        {0, "", 0},             {2, "", 0},                 {302, "", 0},
        {54, "", 0},              {999, "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qc::hashAlgorithmName(c.id), c.name) << c.id;
        EXPECT_EQ(qc::digestSizeOf(c.id), c.size) << c.id;
        EXPECT_EQ(qc::isKnownHashAlgId(c.id), c.size != 0) << c.id;
        EXPECT_EQ(qc::validHashAlgId(c.id), c.size != 0 ? c.id : 0) << c.id;
    }
}

TEST(HashCatalogue, FindByNameIgnoresCaseOnly)
{
    struct Case {
        const char* name;
        bool found;
        std::int32_t id;
    };
    const Case cases[] = {
        {"sha-256", true, 11}, {"skein512-512", true, 105}, {"crc32", true, 401}, {"SHA1", true, 1},
        {"SHA-256 ", false, 0}, {" SHA-256", false, 0},     {"SHA256", false, 0}, {"SHA-1", false, 0},
        {"", false, 0},        {"SHA3", false, 0},
        // A Keccak row answers to its shown name and to the one earlier versions showed.
        {"SHA3-256 (Keccak)", true, 21}, {"sha3-512 (keccak)", true, 23}, {"SHA3-224", true, 20},
        {"sha3-384", true, 22},  {"SHA3-256 (Keccak) ", false, 0}, {"SHA3-256(Keccak)", false, 0},
        {"Keccak-256", false, 0}, {"SHA3-256 (keccak", false, 0},
    };
    for (const auto& c : cases) {
        std::int32_t id = -7;
        EXPECT_EQ(qc::findHashAlgIdByName(id, c.name), c.found) << c.name;
        EXPECT_EQ(id, c.found ? c.id : -7) << c.name;
    }
}

} // namespace
