#include "crypto/hash_catalogue.h"

#include "foundation/text/strings.h"

namespace quarvel::crypto {

namespace {

struct RowInfo {
    const char* name;
    std::int32_t digestSize;
    // The name earlier versions showed, still accepted where a name is typed.
    const char* formerName = nullptr;
};

// Same order as hashAlgCatalogue. The four Keccak rows compute the submission
// to the SHA-3 competition, not FIPS 202 SHA-3: their names say so, since a
// published SHA3 checksum never matches them.
constexpr RowInfo rowInfos[hashAlgCount] = {
    {"SHA1", 20},
    {"SHA-224", 28},
    {"SHA-256", 32},
    {"SHA-384", 48},
    {"SHA-512", 64},
    {"SHA3-224 (Keccak)", 28, "SHA3-224"},
    {"SHA3-256 (Keccak)", 32, "SHA3-256"},
    {"SHA3-384 (Keccak)", 48, "SHA3-384"},
    {"SHA3-512 (Keccak)", 64, "SHA3-512"},
    {"Tiger-192", 24},
    {"Whirlpool", 64},
    {"RIPEMD-128", 16},
    {"RIPEMD-160", 20},
    {"RIPEMD-256", 32},
    {"RIPEMD-320", 40},
    {"Skein256-224", 28},
    {"Skein256-256", 32},
    {"Skein512-224", 28},
    {"Skein512-256", 32},
    {"Skein512-384", 48},
    {"Skein512-512", 64},
    {"Skein1024-224", 28},
    {"Skein1024-256", 32},
    {"Skein1024-384", 48},
    {"Skein1024-512", 64},
    {"Skein1024-1024", 128},
    {"MD2", 16},
    {"MD4", 16},
    {"MD5", 16},
    {"Panama", 32},
    {"Adler32", 4},
    {"CRC32", 4},
};

const RowInfo* findRow(std::int32_t algorithmId)
{
    for (std::size_t i = 0; i < hashAlgCount; ++i) {
        if (hashAlgCatalogue[i].algorithmId == algorithmId)
            return &rowInfos[i];
    }
    return nullptr;
}

} // namespace

std::string hashAlgorithmName(std::int32_t algorithmId)
{
    const RowInfo* row = findRow(algorithmId);
    return row ? row->name : std::string();
}

bool findHashAlgIdByName(std::int32_t& id, const std::string& name)
{
    for (std::size_t i = 0; i < hashAlgCount; ++i) {
        const RowInfo& row = rowInfos[i];
        if (util::equalsNoCase(name, row.name) || (row.formerName && util::equalsNoCase(name, row.formerName))) {
            id = hashAlgCatalogue[i].algorithmId;
            return true;
        }
    }
    return false;
}

std::int32_t validHashAlgId(std::int32_t algorithmId)
{
    return isKnownHashAlgId(algorithmId) ? algorithmId : 0;
}

bool isKnownHashAlgId(std::int32_t algorithmId)
{
    return findRow(algorithmId) != nullptr;
}

std::int32_t digestSizeOf(std::int32_t algorithmId)
{
    const RowInfo* row = findRow(algorithmId);
    return row ? row->digestSize : 0;
}

} // namespace quarvel::crypto
