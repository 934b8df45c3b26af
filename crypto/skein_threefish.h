#pragma once
// The UBI block step over Threefish, fully unrolled at compile time. Only the
// scalar path units (skein_path_*.cpp) include this header.
//
// The word permutation after each round is never executed: a compile-time table
// records in which local variable every logical word sits before each round, so
// the rounds become straight-line add/rotate/xor code over registers.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__GNUC__) || defined(__clang__)
#define QUARVEL_SKEIN_INLINE inline __attribute__((always_inline))
#else
#define QUARVEL_SKEIN_INLINE inline
#endif

namespace quarvel::skein::internal {
// Path units may be compiled for different instruction sets: the unnamed
// namespace gives every unit its own copy, so the linker cannot hand one
// unit's code (say with AVX-512 instructions) to another.
namespace {

constexpr std::uint64_t keyScheduleParity = 0x1BD11BDAA9FC1A22ULL;

template <std::size_t Nw>
struct ThreefishParams;

template <>
struct ThreefishParams<4> {
    static constexpr std::size_t rounds = 72;
    static constexpr std::uint8_t rotation[8][2] = {
        {14, 16}, {52, 57}, {23, 40}, {5, 37}, {25, 33}, {46, 12}, {58, 22}, {32, 32}};
    static constexpr std::uint8_t permutation[4] = {0, 3, 2, 1};
};

template <>
struct ThreefishParams<8> {
    static constexpr std::size_t rounds = 72;
    static constexpr std::uint8_t rotation[8][4] = {
        {46, 36, 19, 37}, {33, 27, 14, 42}, {17, 49, 36, 39}, {44, 9, 54, 56},
        {39, 30, 34, 24}, {13, 50, 10, 17}, {25, 29, 39, 43}, {8, 35, 56, 22}};
    static constexpr std::uint8_t permutation[8] = {2, 1, 4, 7, 6, 5, 0, 3};
};

template <>
struct ThreefishParams<16> {
    static constexpr std::size_t rounds = 80;
    static constexpr std::uint8_t rotation[8][8] = {
        {24, 13, 8, 47, 8, 17, 22, 37}, {38, 19, 10, 55, 49, 18, 23, 52},
        {33, 4, 51, 13, 34, 41, 59, 17}, {5, 20, 48, 41, 47, 28, 16, 25},
        {41, 9, 37, 31, 12, 47, 44, 30}, {16, 34, 56, 51, 4, 53, 42, 41},
        {31, 44, 47, 46, 19, 42, 44, 25}, {9, 48, 35, 52, 23, 31, 37, 20}};
    static constexpr std::uint8_t permutation[16] = {0, 9, 2, 13, 6, 11, 4, 15, 10, 7, 12, 3, 14, 5, 8, 1};
};

// at[d][i]: the local variable that holds logical word i before round d.
template <std::size_t Nw>
struct WordLayout {
    std::uint8_t at[ThreefishParams<Nw>::rounds + 1][Nw];
};

template <std::size_t Nw>
constexpr WordLayout<Nw> makeWordLayout()
{
    WordLayout<Nw> layout{};
    for (std::size_t i = 0; i < Nw; ++i)
        layout.at[0][i] = static_cast<std::uint8_t>(i);
    for (std::size_t d = 0; d < ThreefishParams<Nw>::rounds; ++d)
        for (std::size_t i = 0; i < Nw; ++i)
            layout.at[d + 1][i] = layout.at[d][ThreefishParams<Nw>::permutation[i]];
    return layout;
}

template <std::size_t Nw>
inline constexpr WordLayout<Nw> wordLayout = makeWordLayout<Nw>();

QUARVEL_SKEIN_INLINE std::uint64_t rotl64(std::uint64_t x, unsigned r)
{
    return (x << r) | (x >> ((64 - r) & 63));
}

QUARVEL_SKEIN_INLINE std::uint64_t loadLe64(const std::uint8_t* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = __builtin_bswap64(w);
#endif
    return w;
}

template <std::size_t Nw, std::size_t D, std::size_t J>
QUARVEL_SKEIN_INLINE void mix(std::uint64_t* v)
{
    constexpr std::size_t a = wordLayout<Nw>.at[D][2 * J];
    constexpr std::size_t b = wordLayout<Nw>.at[D][2 * J + 1];
    constexpr unsigned r = ThreefishParams<Nw>::rotation[D % 8][J];
    v[a] += v[b];
    v[b] = rotl64(v[b], r) ^ v[a];
}

template <std::size_t Nw, std::size_t D, std::size_t... J>
QUARVEL_SKEIN_INLINE void mixRound(std::uint64_t* v, std::index_sequence<J...>)
{
    (mix<Nw, D, J>(v), ...);
}

// Subkey S, word I: key word (S + I) mod (Nw + 1), tweak words on the last
// three positions but one, and the subkey number on the last.
template <std::size_t Nw, std::size_t S, std::size_t I>
QUARVEL_SKEIN_INLINE std::uint64_t subkeyWord(const std::uint64_t* ks, const std::uint64_t* ts)
{
    std::uint64_t k = ks[(S + I) % (Nw + 1)];
    if constexpr (I == Nw - 3)
        k += ts[S % 3];
    else if constexpr (I == Nw - 2)
        k += ts[(S + 1) % 3];
    else if constexpr (I == Nw - 1)
        k += S;
    return k;
}

template <std::size_t Nw, std::size_t S, std::size_t... I>
QUARVEL_SKEIN_INLINE void injectSubkey(std::uint64_t* v, const std::uint64_t* ks, const std::uint64_t* ts,
                                       std::index_sequence<I...>)
{
    ((v[wordLayout<Nw>.at[4 * S][I]] += subkeyWord<Nw, S, I>(ks, ts)), ...);
}

template <std::size_t Nw, std::size_t G>
QUARVEL_SKEIN_INLINE void fourRounds(std::uint64_t* v, const std::uint64_t* ks, const std::uint64_t* ts)
{
    using Words = std::make_index_sequence<Nw>;
    using Pairs = std::make_index_sequence<Nw / 2>;
    injectSubkey<Nw, G>(v, ks, ts, Words{});
    mixRound<Nw, 4 * G + 0>(v, Pairs{});
    mixRound<Nw, 4 * G + 1>(v, Pairs{});
    mixRound<Nw, 4 * G + 2>(v, Pairs{});
    mixRound<Nw, 4 * G + 3>(v, Pairs{});
}

template <std::size_t Nw, std::size_t... G>
QUARVEL_SKEIN_INLINE void encrypt(std::uint64_t* v, const std::uint64_t* ks, const std::uint64_t* ts,
                                  std::index_sequence<G...>)
{
    (fourRounds<Nw, G>(v, ks, ts), ...);
    injectSubkey<Nw, sizeof...(G)>(v, ks, ts, std::make_index_sequence<Nw>{});
}

// One block: ks[0..Nw-1] holds the chaining value (the key) and receives the next.
template <std::size_t Nw, std::size_t... I>
QUARVEL_SKEIN_INLINE void ubiBlock(std::uint64_t* ks, std::uint64_t t0, std::uint64_t t1, const std::uint8_t* block,
                                   std::index_sequence<I...>)
{
    constexpr std::size_t rounds = ThreefishParams<Nw>::rounds;
    ks[Nw] = (keyScheduleParity ^ ... ^ ks[I]);
    const std::uint64_t ts[3] = {t0, t1, t0 ^ t1};
    // A loop rather than a braced list: with the list GCC 12 spills the
    // 1024-bit state on its critical path and runs three times slower.
    std::uint64_t v[Nw];
    for (std::size_t i = 0; i < Nw; ++i)
        v[i] = loadLe64(block + 8 * i);
    encrypt<Nw>(v, ks, ts, std::make_index_sequence<rounds / 4>{});
    ((ks[I] = v[wordLayout<Nw>.at[rounds][I]] ^ loadLe64(block + 8 * I)), ...);
}

// UBI over `count` (>= 1) whole blocks: chain = Threefish(key chain, tweak) of
// each block XOR the block.
template <std::size_t Nw>
inline void ubiBlocks(std::uint64_t* chain, std::uint64_t* tweak, const std::uint8_t* blocks, std::uint64_t count,
                      std::uint64_t byteCount)
{
    std::uint64_t t0 = tweak[0];
    std::uint64_t t1 = tweak[1];
    std::uint64_t ks[Nw + 1];
    std::memcpy(ks, chain, 8 * Nw);
    do {
        t0 += byteCount;
        ubiBlock<Nw>(ks, t0, t1, blocks, std::make_index_sequence<Nw>{});
        t1 &= ~(1ULL << 62);
        blocks += 8 * Nw;
    } while (--count != 0);
    std::memcpy(chain, ks, 8 * Nw);
    tweak[0] = t0;
    tweak[1] = t1;
}

} // namespace
} // namespace quarvel::skein::internal
