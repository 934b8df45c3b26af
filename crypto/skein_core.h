#pragma once
// Skein 1.3 (sequential hashing only: no key, no personalisation, no tree mode)
// over the 256-, 512- and 1024-bit Threefish states, for any output length in bits.
// Calling order for one message: Init, Update any number of times, Final once.

#include <cstdint>

namespace quarvel::skein {

struct SkeinContextHeader {
    std::uint64_t outputBits = 0;
    std::uint64_t bufferedBytes = 0;
    // tweak[0]: bytes processed in the current UBI call; tweak[1]: flags and block type.
    std::uint64_t tweak[2] = {0, 0};
};

struct Skein256Context {
    SkeinContextHeader header;
    std::uint64_t chain[4];
    std::uint8_t buffer[32];
};

struct Skein512Context {
    SkeinContextHeader header;
    std::uint64_t chain[8];
    std::uint8_t buffer[64];
};

struct Skein1024Context {
    SkeinContextHeader header;
    std::uint64_t chain[16];
    std::uint8_t buffer[128];
};

// Values of tweak word T1 written whole.
constexpr std::uint64_t skeinConfigTweak = 0xC400000000000000ULL;
constexpr std::uint64_t skeinMessageTweak = 0x7000000000000000ULL;
constexpr std::uint64_t skeinOutputTweak = 0xFF00000000000000ULL;
constexpr std::uint64_t skeinFlagFirst = 1ULL << 62;
constexpr std::uint64_t skeinFlagFinal = 1ULL << 63;

// Every function returns status 0; the engines treat any other value as a failure.
std::int32_t skein256Init(Skein256Context* ctx, std::uint64_t outputBits);
std::int32_t skein256Update(Skein256Context* ctx, const std::uint8_t* msg, std::uint64_t count);
std::int32_t skein256Final(Skein256Context* ctx, std::uint8_t* out);

std::int32_t skein512Init(Skein512Context* ctx, std::uint64_t outputBits);
std::int32_t skein512Update(Skein512Context* ctx, const std::uint8_t* msg, std::uint64_t count);
std::int32_t skein512Final(Skein512Context* ctx, std::uint8_t* out);

std::int32_t skein1024Init(Skein1024Context* ctx, std::uint64_t outputBits);
std::int32_t skein1024Update(Skein1024Context* ctx, const std::uint8_t* msg, std::uint64_t count);
std::int32_t skein1024Final(Skein1024Context* ctx, std::uint8_t* out);

// The UBI step over blockCount (at least 1) consecutive whole blocks, adding
// byteCount to T0 before each; chaining value and tweak stay updated in ctx.
void skein256ProcessBlock(Skein256Context* ctx, const std::uint8_t* blocks, std::uint64_t blockCount,
                          std::uint64_t byteCount);
void skein512ProcessBlock(Skein512Context* ctx, const std::uint8_t* blocks, std::uint64_t blockCount,
                          std::uint64_t byteCount);
void skein1024ProcessBlock(Skein1024Context* ctx, const std::uint8_t* blocks, std::uint64_t blockCount,
                           std::uint64_t byteCount);

namespace internal {

// The functions of one state size, for code written once over the three.
template <class Ctx>
struct SkeinFunctions;

#define QUARVEL_SKEIN_FUNCTIONS_OF(N)                                    \
    template <>                                                          \
    struct SkeinFunctions<Skein##N##Context> {                           \
        static constexpr auto init = skein##N##Init;                     \
        static constexpr auto update = skein##N##Update;                 \
        static constexpr auto final = skein##N##Final;                   \
        static constexpr auto processBlock = skein##N##ProcessBlock;     \
    };
QUARVEL_SKEIN_FUNCTIONS_OF(256)
QUARVEL_SKEIN_FUNCTIONS_OF(512)
QUARVEL_SKEIN_FUNCTIONS_OF(1024)
#undef QUARVEL_SKEIN_FUNCTIONS_OF

} // namespace internal

} // namespace quarvel::skein
