// Threefish-1024 over two AVX-512 registers (built with -mavx512f, see
// crypto/CMakeLists.txt): register a holds the even state words, b the odd
// ones, so the eight MIX operations of a round are one add, one variable
// rotate and one xor, and the word permutation is one lane permute of b.
#include "crypto/skein_paths.h"

// GCC 12's AVX-512 intrinsics start their unused pass-through operand from an
// uninitialised variable and then warn about it (GCC bug 105593).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <cstddef>
#include <cstdint>
#include <utility>

namespace quarvel::skein::internal {
namespace {

using V = __m512i;

#define QUARVEL_SKEIN_VECTOR_INLINE inline __attribute__((always_inline))

constexpr std::uint64_t keyScheduleParity = 0x1BD11BDAA9FC1A22ULL;
constexpr std::size_t rounds = 80;

// Threefish-1024 rotation constants: row d % 8, column = MIX j of words 2j, 2j+1.
constexpr std::uint8_t rotation[8][8] = {
    {24, 13, 8, 47, 8, 17, 22, 37}, {38, 19, 10, 55, 49, 18, 23, 52}, {33, 4, 51, 13, 34, 41, 59, 17},
    {5, 20, 48, 41, 47, 28, 16, 25}, {41, 9, 37, 31, 12, 47, 44, 30}, {16, 34, 56, 51, 4, 53, 42, 41},
    {31, 44, 47, 46, 19, 42, 44, 25}, {9, 48, 35, 52, 23, 31, 37, 20}};

QUARVEL_SKEIN_VECTOR_INLINE V lanes(std::uint64_t l0, std::uint64_t l1, std::uint64_t l2, std::uint64_t l3,
                                    std::uint64_t l4, std::uint64_t l5, std::uint64_t l6, std::uint64_t l7)
{
    return _mm512_set_epi64(static_cast<long long>(l7), static_cast<long long>(l6), static_cast<long long>(l5),
                            static_cast<long long>(l4), static_cast<long long>(l3), static_cast<long long>(l2),
                            static_cast<long long>(l1), static_cast<long long>(l0));
}

// The permutation (new word i = old word {0,9,2,13,6,11,4,15,10,7,12,3,14,5,8,1}[i])
// keeps even words even and odd words odd. Register a is never moved: after
// round d its lane k holds the even word of pair pairAt[d % 4][k] (the even
// words return to their lanes every four rounds). Register b is permuted
// each round so that lane k holds the odd word of the same pair.
constexpr std::uint8_t permutation[16] = {0, 9, 2, 13, 6, 11, 4, 15, 10, 7, 12, 3, 14, 5, 8, 1};

struct LaneTables {
    std::uint8_t pairAt[4][8];    // pair whose words sit in lane k before round d
    std::uint8_t oddFrom[4][8];   // lane of b that lane k takes after round d
};

constexpr LaneTables makeLaneTables()
{
    LaneTables t{};
    std::uint8_t inverse[16] = {};
    for (std::uint8_t i = 0; i < 16; ++i)
        inverse[permutation[i]] = i;
    for (std::uint8_t k = 0; k < 8; ++k)
        t.pairAt[0][k] = k;
    for (std::size_t d = 0; d < 4; ++d) {
        std::uint8_t next[8] = {};
        std::uint8_t laneOf[8] = {};
        for (std::uint8_t k = 0; k < 8; ++k) {
            next[k] = static_cast<std::uint8_t>(inverse[2 * t.pairAt[d][k]] / 2);
            laneOf[t.pairAt[d][k]] = k;
        }
        for (std::uint8_t k = 0; k < 8; ++k)
            t.oddFrom[d][k] = laneOf[(permutation[2 * next[k] + 1] - 1) / 2];
        if (d < 3)
            for (std::uint8_t k = 0; k < 8; ++k)
                t.pairAt[d + 1][k] = next[k];
    }
    return t;
}

constexpr LaneTables laneTables = makeLaneTables();

template <std::size_t D>
QUARVEL_SKEIN_VECTOR_INLINE V rotationOf()
{
    constexpr const std::uint8_t* r = rotation[D % 8];
    constexpr const std::uint8_t* p = laneTables.pairAt[D % 4];
    return lanes(r[p[0]], r[p[1]], r[p[2]], r[p[3]], r[p[4]], r[p[5]], r[p[6]], r[p[7]]);
}

template <std::size_t D>
QUARVEL_SKEIN_VECTOR_INLINE V oddFrom()
{
    constexpr const std::uint8_t* f = laneTables.oddFrom[D % 4];
    return lanes(f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
}

// Between 16 words in memory order (lo, hi) and the even/odd split.
QUARVEL_SKEIN_VECTOR_INLINE V evenWords(V lo, V hi) { return _mm512_permutex2var_epi64(lo, lanes(0, 2, 4, 6, 8, 10, 12, 14), hi); }
QUARVEL_SKEIN_VECTOR_INLINE V oddWords(V lo, V hi) { return _mm512_permutex2var_epi64(lo, lanes(1, 3, 5, 7, 9, 11, 13, 15), hi); }
QUARVEL_SKEIN_VECTOR_INLINE V lowWords(V even, V odd) { return _mm512_permutex2var_epi64(even, lanes(0, 8, 1, 9, 2, 10, 3, 11), odd); }
QUARVEL_SKEIN_VECTOR_INLINE V highWords(V even, V odd) { return _mm512_permutex2var_epi64(even, lanes(4, 12, 5, 13, 6, 14, 7, 15), odd); }

template <std::size_t D>
QUARVEL_SKEIN_VECTOR_INLINE void mixRound(V& a, V& b)
{
    a = _mm512_add_epi64(a, b);
    b = _mm512_xor_si512(_mm512_rolv_epi64(b, rotationOf<D>()), a);
    b = _mm512_permutexvar_epi64(oddFrom<D>(), b);
}

// Subkey s takes key words (s + i) mod 17. Split into even and odd words,
// subkey s + 1 is the odd half of s as its even half, and the even half of s
// moved down one lane as its odd half, the word that enters on top (lane 7,
// key word s + 16) being the one that left subkey s - 1 at lane 0.
struct SubkeyRing {
    V previousEven;
    V even;
    V odd;

    QUARVEL_SKEIN_VECTOR_INLINE void advance()
    {
        const V nextOdd = _mm512_alignr_epi64(previousEven, even, 1);
        previousEven = even;
        even = odd;
        odd = nextOdd;
    }
};

// A subkey goes on before every fourth round, when every word is back in its
// own lane (pairAt[0] is the identity). The tweak words of subkey s: ts[s % 3] on word 13 (odd lane 6),
// ts[(s + 1) % 3] on word 14 (even lane 7), s itself on word 15 (odd lane 7).
struct TweakLanes {
    V even[3];
    V odd[3];
};

template <std::size_t S>
QUARVEL_SKEIN_VECTOR_INLINE void injectSubkey(V& a, V& b, SubkeyRing& ring, const TweakLanes& tweaks)
{
    if constexpr (S > 0)
        ring.advance();
    a = _mm512_add_epi64(a, _mm512_add_epi64(ring.even, tweaks.even[S % 3]));
    const V counter = lanes(0, 0, 0, 0, 0, 0, 0, S);
    b = _mm512_add_epi64(b, _mm512_add_epi64(ring.odd, _mm512_add_epi64(tweaks.odd[S % 3], counter)));
}

template <std::size_t G>
QUARVEL_SKEIN_VECTOR_INLINE void fourRounds(V& a, V& b, SubkeyRing& ring, const TweakLanes& tweaks)
{
    injectSubkey<G>(a, b, ring, tweaks);
    mixRound<4 * G + 0>(a, b);
    mixRound<4 * G + 1>(a, b);
    mixRound<4 * G + 2>(a, b);
    mixRound<4 * G + 3>(a, b);
}

template <std::size_t... G>
QUARVEL_SKEIN_VECTOR_INLINE void encrypt(V& a, V& b, SubkeyRing& ring, const TweakLanes& tweaks,
                                         std::index_sequence<G...>)
{
    (fourRounds<G>(a, b, ring, tweaks), ...);
    injectSubkey<sizeof...(G)>(a, b, ring, tweaks);
}

QUARVEL_SKEIN_VECTOR_INLINE std::uint64_t xorOfLanes(V v)
{
    const __m256i h = _mm256_xor_si256(_mm512_castsi512_si256(v), _mm512_extracti64x4_epi64(v, 1));
    const __m128i q = _mm_xor_si128(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1));
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_xor_si128(q, _mm_unpackhi_epi64(q, q))));
}

void ubi1024(std::uint64_t* chain, std::uint64_t* tweak, const std::uint8_t* blocks, std::uint64_t count,
             std::uint64_t byteCount)
{
    std::uint64_t t0 = tweak[0];
    std::uint64_t t1 = tweak[1];
    V chainLo = _mm512_loadu_si512(chain);
    V chainHi = _mm512_loadu_si512(chain + 8);
    V keyEven = evenWords(chainLo, chainHi);
    V keyOdd = oddWords(chainLo, chainHi);
    do {
        t0 += byteCount;
        const std::uint64_t ts[3] = {t0, t1, t0 ^ t1};
        TweakLanes tweaks;
        for (std::size_t r = 0; r < 3; ++r) {
            tweaks.even[r] = _mm512_maskz_set1_epi64(0x80, static_cast<long long>(ts[(r + 1) % 3]));
            tweaks.odd[r] = _mm512_maskz_set1_epi64(0x40, static_cast<long long>(ts[r]));
        }
        const V lo = _mm512_loadu_si512(blocks);
        const V hi = _mm512_loadu_si512(blocks + 64);
        const V messageEven = evenWords(lo, hi);
        const V messageOdd = oddWords(lo, hi);
        const std::uint64_t parity = keyScheduleParity ^ xorOfLanes(_mm512_xor_si512(keyEven, keyOdd));
        SubkeyRing ring{_mm512_set1_epi64(static_cast<long long>(parity)), keyEven, keyOdd};
        V a = messageEven;
        V b = messageOdd;
        encrypt(a, b, ring, tweaks, std::make_index_sequence<rounds / 4>{});
        keyEven = _mm512_xor_si512(a, messageEven);
        keyOdd = _mm512_xor_si512(b, messageOdd);
        t1 &= ~(1ULL << 62);
        blocks += 128;
    } while (--count != 0);
    _mm512_storeu_si512(chain, lowWords(keyEven, keyOdd));
    _mm512_storeu_si512(chain + 8, highWords(keyEven, keyOdd));
    tweak[0] = t0;
    tweak[1] = t1;
}

} // namespace

const UbiFunction skeinAvx512Ubi1024 = ubi1024;

} // namespace quarvel::skein::internal
