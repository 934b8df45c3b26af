/*
 * Computes Skein digests with one set of templates for three state sizes; the context type picks
 * the chaining width, the block size and the block function. Init sets the chaining value from a
 * table or by processing a configuration block, Update consumes message blocks but holds the last
 * one back, and Final closes the message and runs the output stage. The context carries all state
 * between calls, so it serves one message at a time and needs Init again after Final.
 */
#include "crypto/skein_core.h"

#include "crypto/skein_paths.h"

#include <algorithm>
#include <cstring>

namespace quarvel::skein {
namespace {

// Chaining values after the configuration step (Skein 1.3 initial values).
constexpr std::uint64_t iv256_128[4] = {0xE1111906964D7260ULL, 0x883DAAA77C8D811CULL, 0x10080DF491960F7AULL,
                                        0xCCF7DDE5B45BC1C2ULL};
constexpr std::uint64_t iv256_160[4] = {0x1420231472825E98ULL, 0x2AC4E9A25A77E590ULL, 0xD47A58568838D63EULL,
                                        0x2DD2E4968586AB7DULL};
constexpr std::uint64_t iv256_224[4] = {0xC6098A8C9AE5EA0BULL, 0x876D568608C5191CULL, 0x99CB88D7D7F53884ULL,
                                        0x384BDDB1AEDDB5DEULL};
constexpr std::uint64_t iv256_256[4] = {0xFC9DA860D048B449ULL, 0x2FCA66479FA7D833ULL, 0xB33BC3896656840FULL,
                                        0x6A54E920FDE8DA69ULL};

constexpr std::uint64_t iv512_224[8] = {0xCCD0616248677224ULL, 0xCBA65CF3A92339EFULL, 0x8CCD69D652FF4B64ULL,
                                        0x398AED7B3AB890B4ULL, 0x0F59D1B1457D2BD0ULL, 0x6776FE6575D4EB3DULL,
                                        0x99FBC70E997413E9ULL, 0x9E2CFCCFE1C41EF7ULL};
constexpr std::uint64_t iv512_256[8] = {0xCCD044A12FDB3E13ULL, 0xE83590301A79A9EBULL, 0x55AEA0614F816E6FULL,
                                        0x2A2767A4AE9B94DBULL, 0xEC06025E74DD7683ULL, 0xE7A436CDC4746251ULL,
                                        0xC36FBAF9393AD185ULL, 0x3EEDBA1833EDFC13ULL};
constexpr std::uint64_t iv512_384[8] = {0xA3F6C6BF3A75EF5FULL, 0xB0FEF9CCFD84FAA4ULL, 0x9D77DD663D770CFEULL,
                                        0xD798CBF3B468FDDAULL, 0x1BC4A6668A0E4465ULL, 0x7ED7D434E5807407ULL,
                                        0x548FC1ACD4EC44D6ULL, 0x266E17546AA18FF8ULL};
constexpr std::uint64_t iv512_512[8] = {0x4903ADFF749C51CEULL, 0x0D95DE399746DF03ULL, 0x8FD1934127C79BCEULL,
                                        0x9A255629FF352CB1ULL, 0x5DB62599DF6CA7B0ULL, 0xEABE394CA9D5C3F4ULL,
                                        0x991112C71A75B523ULL, 0xAE18A40B660FCC33ULL};

constexpr std::uint64_t iv1024_384[16] = {
    0x5102B6B8C1894A35ULL, 0xFEEBC9E3FE8AF11AULL, 0x0C807F06E32BED71ULL, 0x60C13A52B41A91F6ULL,
    0x9716D35DD4917C38ULL, 0xE780DF126FD31D3AULL, 0x797846B6C898303AULL, 0xB172C2A8B3572A3BULL,
    0xC9BC8203A6104A6CULL, 0x65909338D75624F4ULL, 0x94BCC5684B3F81A0ULL, 0x3EBBF51E10ECFD46ULL,
    0x2DF50F0BEEB08542ULL, 0x3B5A65300DBC6516ULL, 0x484B9CD2167BBCE1ULL, 0x2D136947D4CBAFEAULL};
constexpr std::uint64_t iv1024_512[16] = {
    0xCAEC0E5D7C1B1B18ULL, 0xA01B0E045F03E802ULL, 0x33840451ED912885ULL, 0x374AFB04EAEC2E1CULL,
    0xDF25A0E2813581F7ULL, 0xE40040938B12F9D2ULL, 0xA662D539C2ED39B6ULL, 0xFA8B85CF45D8C75AULL,
    0x8316ED8E29EDE796ULL, 0x053289C02E9F91B8ULL, 0xC3F8EF1D6D518B73ULL, 0xBDCEC3C4D5EF332EULL,
    0x549A7E5222974487ULL, 0x670708725B749816ULL, 0xB9CD28FBF0581BD1ULL, 0x0E2940B815804974ULL};
constexpr std::uint64_t iv1024_1024[16] = {
    0xD593DA0741E72355ULL, 0x15B5E511AC73E00CULL, 0x5180E5AEBAF2C4F0ULL, 0x03BD41D3FCBCAFAFULL,
    0x1CAEC6FD1983A898ULL, 0x6E510B8BCDD0589FULL, 0x77E2BDFDC6394ADAULL, 0xC11E1DB524DCB0A3ULL,
    0xD6D14AF9C6329AB5ULL, 0x6A9B0BFC6EB67E0DULL, 0x9243C60DCCFF1332ULL, 0x1A1F1DDE743F02D4ULL,
    0x0996753C10ED0BB8ULL, 0x6572DD22F2B4969AULL, 0x61FD3062D00A579AULL, 0x1DE0536E8682E539ULL};

// The unnamed pointer only selects the overload for a state size. Null is not an error: it tells
// init to compute the chaining value itself.
const std::uint64_t* precomputedChain(const Skein256Context*, std::uint64_t bits)
{
    switch (bits) {
    case 128: return iv256_128;
    case 160: return iv256_160;
    case 224: return iv256_224;
    case 256: return iv256_256;
    default: return nullptr;
    }
}

const std::uint64_t* precomputedChain(const Skein512Context*, std::uint64_t bits)
{
    switch (bits) {
    case 224: return iv512_224;
    case 256: return iv512_256;
    case 384: return iv512_384;
    case 512: return iv512_512;
    default: return nullptr;
    }
}

// The 224- and 256-bit outputs of this state have no table, so init computes their values.
const std::uint64_t* precomputedChain(const Skein1024Context*, std::uint64_t bits)
{
    switch (bits) {
    case 384: return iv1024_384;
    case 512: return iv1024_512;
    case 1024: return iv1024_1024;
    default: return nullptr;
    }
}

constexpr std::uint64_t schemaIdentifier = 0x0000000133414853ULL; // "SHA3", version 1

template <class Ctx>
constexpr std::size_t wordsOf = sizeof(Ctx::chain) / sizeof(std::uint64_t);

// Must equal the byte size of chain (32, 64 or 128), because finish writes the chaining words out
// as one block of this size.
template <class Ctx>
constexpr std::size_t blockBytesOf = sizeof(Ctx::buffer);

internal::UbiFunction ubiOf(const Skein256Context*) { return internal::activeSkeinUbi().ubi256; }
internal::UbiFunction ubiOf(const Skein512Context*) { return internal::activeSkeinUbi().ubi512; }
internal::UbiFunction ubiOf(const Skein1024Context*) { return internal::activeSkeinUbi().ubi1024; }

// byteCount is the number of real bytes in a block, not always its size: 32 for the configuration,
// 8 for an output counter, the remainder for the last message block.
template <class Ctx>
void processBlocks(Ctx* ctx, const std::uint8_t* blocks, std::uint64_t blockCount, std::uint64_t byteCount)
{
    ubiOf(ctx)(ctx->chain, ctx->header.tweak, blocks, blockCount, byteCount);
}

// Skein's byte order is little-endian, so a big-endian host swaps first. Going through memcpy lets
// p have any alignment.
void storeLe64(std::uint8_t* p, std::uint64_t w)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    std::memcpy(p, &w, 8);
}

// Each stage counts its bytes from zero, and its type constant already holds the first-block flag.
// The configuration and output constants hold the final flag too, as those stages are one block
// long; the message constant does not, and finish adds it.
void startUbi(SkeinContextHeader& header, std::uint64_t type)
{
    header.tweak[0] = 0;
    header.tweak[1] = type;
    header.bufferedBytes = 0;
}

template <class Ctx>
std::int32_t init(Ctx* ctx, std::uint64_t outputBits)
{
    // Kept for finish, which derives the digest length from it.
    ctx->header.outputBits = outputBits;
    if (const std::uint64_t* iv = precomputedChain(ctx, outputBits)) {
        std::memcpy(ctx->chain, iv, sizeof(ctx->chain));
    } else {
        startUbi(ctx->header, skeinConfigTweak);
        std::memset(ctx->chain, 0, sizeof(ctx->chain));
        // The whole buffer is cleared because only bytes 0 to 15 are written below. The
        // configuration is 32 bytes long for every state size, so with a 128-byte block the other
        // 96 are padding and stay out of the count.
        std::memset(ctx->buffer, 0, sizeof(ctx->buffer));
        storeLe64(ctx->buffer, schemaIdentifier);
        storeLe64(ctx->buffer + 8, outputBits);
        processBlocks(ctx, ctx->buffer, 1, 32);
    }
    // Both branches need this: it replaces the configuration tweak, or whatever a reused context
    // still held, and empties the buffer.
    startUbi(ctx->header, skeinMessageTweak);
    return 0;
}

// The last block of the message, even a whole one, always stays buffered:
// only Final knows it is the last and must set the final flag first.
template <class Ctx>
std::int32_t update(Ctx* ctx, const std::uint8_t* msg, std::uint64_t count)
{
    constexpr std::uint64_t B = blockBytesOf<Ctx>;
    std::uint64_t buffered = ctx->header.bufferedBytes;
    // Example with B = 64, 10 bytes buffered and 200 arriving: 54 fill the buffer, which is
    // processed, leaving 146; two whole blocks go straight from msg, and the last 18 are buffered.
    // A total of exactly 64 would only be stored.
    if (buffered + count > B) {
        if (buffered != 0) {
            // fill is 0 when a whole block was held back; the bytes now arriving prove that it was
            // not the last.
            const std::uint64_t fill = B - buffered;
            std::memcpy(ctx->buffer + buffered, msg, fill);
            msg += fill;
            count -= fill;
            processBlocks(ctx, ctx->buffer, 1, B);
            buffered = 0;
        }
        if (count > B) {
            // Subtracting one holds back the last block of an exact multiple: 128 bytes with B =
            // 64 give 127 / 64 = 1 block and leave 64 to buffer.
            const std::uint64_t blocks = (count - 1) / B;
            processBlocks(ctx, msg, blocks, B);
            msg += blocks * B;
            count -= blocks * B;
        }
    }
    // count is 0 here only if the call brought no bytes; msg may then be null, which memcpy does
    // not allow.
    if (count != 0)
        std::memcpy(ctx->buffer + buffered, msg, count);
    ctx->header.bufferedBytes = buffered + count;
    return 0;
}

template <class Ctx>
std::int32_t finish(Ctx* ctx, std::uint8_t* out)
{
    constexpr std::uint64_t B = blockBytesOf<Ctx>;
    const std::uint64_t buffered = ctx->header.bufferedBytes;
    // Has to be set before the block is processed, since the tweak is an input of the block
    // function.
    ctx->header.tweak[1] |= skeinFlagFinal;
    std::memset(ctx->buffer + buffered, 0, B - buffered);
    // Counting only the buffered bytes keeps zero padding distinct from zeros in the message. An
    // empty message still processes one zero block, with a count of 0.
    processBlocks(ctx, ctx->buffer, 1, buffered);

    const std::uint64_t bits = ctx->header.outputBits;
    // Rounds up to whole bytes: 224 bits give 28, and 225 would give 29.
    const std::uint64_t outBytes = bits / 8 + (bits % 8 != 0 ? 1 : 0);
    // Every output block must start from the chaining value the message ended with. Processing
    // overwrites it, so it is restored after each pass; otherwise the second block would depend on
    // the first.
    std::uint64_t kept[wordsOf<Ctx>];
    std::memcpy(kept, ctx->chain, sizeof(kept));
    // The counter i is the input of each output block. A 1024-bit digest takes one pass with a
    // 128-byte block, but four passes, i = 0 to 3, with a 32-byte one.
    for (std::uint64_t i = 0; i * B < outBytes; ++i) {
        std::memset(ctx->buffer, 0, B);
        storeLe64(ctx->buffer, i);
        startUbi(ctx->header, skeinOutputTweak);
        processBlocks(ctx, ctx->buffer, 1, 8);
        // The last block is cut to what is left: 28 of 64 bytes for a 224-bit digest from the
        // 512-bit state.
        const std::uint64_t n = std::min<std::uint64_t>(B, outBytes - i * B);
        std::uint8_t words[B];
        for (std::size_t w = 0; w < wordsOf<Ctx>; ++w)
            storeLe64(words + 8 * w, ctx->chain[w]);
        std::memcpy(out + i * B, words, n);
        std::memcpy(ctx->chain, kept, sizeof(kept));
    }
    return 0;
}

} // namespace

// The public functions of one state size over the shared templates.
#define QUARVEL_SKEIN_CORE_FUNCTIONS(N)                                                                   \
    std::int32_t skein##N##Init(Skein##N##Context* ctx, std::uint64_t outputBits)                         \
    {                                                                                                     \
        return init(ctx, outputBits);                                                                     \
    }                                                                                                     \
    std::int32_t skein##N##Update(Skein##N##Context* ctx, const std::uint8_t* msg, std::uint64_t count)   \
    {                                                                                                     \
        return update(ctx, msg, count);                                                                   \
    }                                                                                                     \
    std::int32_t skein##N##Final(Skein##N##Context* ctx, std::uint8_t* out) { return finish(ctx, out); } \
    void skein##N##ProcessBlock(Skein##N##Context* ctx, const std::uint8_t* blocks, std::uint64_t blockCount, \
                                std::uint64_t byteCount)                                                  \
    {                                                                                                     \
        processBlocks(ctx, blocks, blockCount, byteCount);                                                \
    }

// Each use defines the four public functions of one size. A further size would also need its
// context type, a ubiOf and a precomputedChain overload, and its SkeinFunctions entry.
QUARVEL_SKEIN_CORE_FUNCTIONS(256)
QUARVEL_SKEIN_CORE_FUNCTIONS(512)
QUARVEL_SKEIN_CORE_FUNCTIONS(1024)

#undef QUARVEL_SKEIN_CORE_FUNCTIONS

} // namespace quarvel::skein
