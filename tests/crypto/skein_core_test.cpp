#include "crypto/skein_core.h"
#include "crypto/skein_paths.h"
#include "skein_vectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>
#include <sstream>

using namespace quarvel::skein;
using skeintest::Bytes;
using skeintest::countingUp;
using skeintest::fromHex;
using skeintest::toHex;

namespace {

template <class Ctx>
using Core = internal::SkeinFunctions<Ctx>;

template <class Ctx>
constexpr std::size_t blockBytes = sizeof(Ctx::buffer);

// Feeds the message in the given piece sizes (the rest in one last piece).
template <class Ctx>
Bytes hashInPieces(std::uint64_t outputBits, const Bytes& message, const std::vector<std::size_t>& pieces)
{
    Ctx ctx;
    EXPECT_EQ(Core<Ctx>::init(&ctx, outputBits), 0);
    std::size_t at = 0;
    for (std::size_t piece : pieces) {
        piece = std::min(piece, message.size() - at);
        EXPECT_EQ(Core<Ctx>::update(&ctx, message.data() + at, piece), 0);
        at += piece;
    }
    EXPECT_EQ(Core<Ctx>::update(&ctx, message.data() + at, message.size() - at), 0);
    Bytes out((outputBits + 7) / 8);
    EXPECT_EQ(Core<Ctx>::final(&ctx, out.data()), 0);
    return out;
}

Bytes skein(int stateBits, std::uint64_t outputBits, const Bytes& message, const std::vector<std::size_t>& pieces = {})
{
    switch (stateBits) {
    case 256: return hashInPieces<Skein256Context>(outputBits, message, pieces);
    case 512: return hashInPieces<Skein512Context>(outputBits, message, pieces);
    default: return hashInPieces<Skein1024Context>(outputBits, message, pieces);
    }
}

std::vector<std::vector<std::size_t>> piecePatterns(std::size_t block, std::size_t messageSize)
{
    std::vector<std::vector<std::size_t>> patterns = {
        {0, 0},
        std::vector<std::size_t>(messageSize, 1),
        {block - 1, 1, 0, block},
        {block, 0, block + 1},
        {1, block, 2 * block},
    };
    std::mt19937 rng(static_cast<unsigned>(messageSize));
    std::uniform_int_distribution<std::size_t> size(0, 2 * block + 1);
    std::vector<std::size_t> random;
    for (std::size_t total = 0; total < messageSize; total += random.back())
        random.push_back(size(rng));
    patterns.push_back(random);
    return patterns;
}

// Every test of the block step runs once per path; a path this machine
// lacks is skipped.
class SkeinCorePath : public ::testing::TestWithParam<internal::SkeinPath> {
protected:
    void SetUp() override
    {
        if (!internal::forceSkeinPath(GetParam()))
            GTEST_SKIP() << internal::skeinPathName(GetParam()) << " is not supported here";
    }
    void TearDown() override { internal::resetSkeinPath(); }
};

INSTANTIATE_TEST_SUITE_P(Paths, SkeinCorePath, ::testing::ValuesIn(internal::allSkeinPaths),
                         [](const ::testing::TestParamInfo<internal::SkeinPath>& info) {
                             return std::string(internal::skeinPathName(info.param));
                         });

TEST_P(SkeinCorePath, KnownAnswersWholeAndInPieces)
{
    const auto vectors = skeintest::loadSkeinVectors();
    ASSERT_GT(vectors.size(), 100u);
    for (const auto& v : vectors) {
        SCOPED_TRACE(std::to_string(v.stateBits) + "-" + std::to_string(v.outputBits) + " " + v.message);
        EXPECT_EQ(toHex(skein(v.stateBits, v.outputBits, v.bytes)), v.digest);
        for (const auto& pieces : piecePatterns(static_cast<std::size_t>(v.stateBits / 8), v.bytes.size()))
            EXPECT_EQ(toHex(skein(v.stateBits, v.outputBits, v.bytes, pieces)), v.digest);
    }
}

// The reference model is only trusted where it reproduces the published values.
TEST(SkeinCore, ReferenceModelReproducesKnownAnswers)
{
    for (const auto& v : skeintest::loadSkeinVectors()) {
        SCOPED_TRACE(std::to_string(v.stateBits) + "-" + std::to_string(v.outputBits) + " " + v.message);
        EXPECT_EQ(toHex(skeintest::referenceSkein(v.stateBits, v.outputBits, v.bytes)), v.digest);
    }
}

// Every block boundary, and outputs shorter than a byte multiple, equal to
// the state, and longer than the state (several output counters).
TEST_P(SkeinCorePath, BlockBoundariesAndOutputSizes)
{
    for (const int state : {256, 512, 1024}) {
        const std::size_t b = static_cast<std::size_t>(state / 8);
        for (const std::size_t length : {std::size_t{0}, b - 1, b, b + 1, 2 * b, 2 * b + 1, 3 * b - 1}) {
            const Bytes message = countingUp(length);
            for (const std::uint64_t bits : {std::uint64_t(9), std::uint64_t(state), std::uint64_t(2 * state),
                                             std::uint64_t(2 * state + 8), std::uint64_t(3 * state - 3)}) {
                SCOPED_TRACE(std::to_string(state) + " state, " + std::to_string(length) + " bytes, " +
                             std::to_string(bits) + " bits");
                const Bytes expected = skeintest::referenceSkein(state, bits, message);
                EXPECT_EQ(toHex(skein(state, bits, message)), toHex(expected));
                EXPECT_EQ(toHex(skein(state, bits, message, {b - 1, 2})), toHex(expected));
            }
        }
    }
}

// Random messages in random pieces, many of them several blocks long so that
// one call of the block step runs over many blocks, and random output
// lengths: every path agrees with the reference model.
TEST_P(SkeinCorePath, RandomLengthsAndSplitsMatchTheReference)
{
    std::mt19937_64 rng(20);
    for (const int state : {256, 512, 1024}) {
        const std::size_t b = static_cast<std::size_t>(state / 8);
        std::uniform_int_distribution<std::size_t> lengthOf(0, 40 * b);
        std::uniform_int_distribution<std::size_t> pieceOf(0, 12 * b + 3);
        std::uniform_int_distribution<std::uint64_t> bitsOf(1, 2 * static_cast<std::uint64_t>(state) + 9);
        for (int i = 0; i < 30; ++i) {
            Bytes message(lengthOf(rng));
            for (std::uint8_t& x : message)
                x = static_cast<std::uint8_t>(rng());
            std::vector<std::size_t> pieces;
            for (std::size_t total = 0; total < message.size(); total += pieces.back())
                pieces.push_back(pieceOf(rng));
            const std::uint64_t bits = bitsOf(rng);
            SCOPED_TRACE(std::to_string(state) + " state, " + std::to_string(message.size()) + " bytes in " +
                         std::to_string(pieces.size()) + " pieces, " + std::to_string(bits) + " bits");
            EXPECT_EQ(toHex(skein(state, bits, message, pieces)),
                      toHex(skeintest::referenceSkein(state, bits, message)));
        }
    }
}

TEST(SkeinCore, OutputWritesExactlyTheOutputLength)
{
    struct Case {
        std::uint64_t bits;
        std::size_t written;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{9, 2}, Case{264, 33}, Case{520, 65}}) {
        SCOPED_TRACE(c.bits);
        Bytes out(80, 0xA5);
        Skein256Context ctx;
        skein256Init(&ctx, c.bits);
        skein256Update(&ctx, nullptr, 0);
        skein256Final(&ctx, out.data());
        const Bytes expected = skeintest::referenceSkein(256, c.bits, {});
        EXPECT_EQ(toHex(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(c.written))), toHex(expected));
        for (std::size_t i = c.written; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xA5) << "byte " << i;
    }
}

// The last block, even a whole one, stays buffered for Final; whole blocks
// before it are processed during Update.
template <class Ctx>
void checkBuffering()
{
    constexpr std::size_t b = blockBytes<Ctx>;
    struct Case {
        std::vector<std::size_t> pieces;
        std::uint64_t processed;
        std::uint64_t buffered;
    };
    const Case cases[] = {
        {{b}, 0, b},
        {{b + 1}, b, 1},
        {{b, 1}, b, 1},
        {{3 * b + 1}, 3 * b, 1},
        {{1, 3 * b}, 3 * b, 1},
        {{2 * b}, b, b},
    };
    for (const Case& c : cases) {
        Ctx ctx;
        Core<Ctx>::init(&ctx, 8 * b);
        const Bytes message = countingUp(4 * b);
        std::size_t at = 0;
        for (const std::size_t piece : c.pieces) {
            Core<Ctx>::update(&ctx, message.data() + at, piece);
            at += piece;
        }
        EXPECT_EQ(ctx.header.tweak[0], c.processed) << b << "-byte block, " << at << " bytes";
        EXPECT_EQ(ctx.header.bufferedBytes, c.buffered) << b << "-byte block, " << at << " bytes";
        EXPECT_EQ(ctx.header.tweak[1] & skeinFlagFirst, c.processed == 0 ? skeinFlagFirst : 0);
    }
}

TEST_P(SkeinCorePath, LastBlockStaysBuffered)
{
    checkBuffering<Skein256Context>();
    checkBuffering<Skein512Context>();
    checkBuffering<Skein1024Context>();
}

// Runs the configuration step by hand through the block function.
template <class Ctx>
Bytes configuredChain(std::uint64_t outputBits, bool byTable)
{
    Ctx ctx;
    if (byTable) {
        Core<Ctx>::init(&ctx, outputBits);
    } else {
        ctx.header = {};
        ctx.header.tweak[1] = skeinConfigTweak;
        std::fill(std::begin(ctx.chain), std::end(ctx.chain), 0);
        std::uint8_t block[blockBytes<Ctx>] = {'S', 'H', 'A', '3', 1};
        for (int i = 0; i < 8; ++i)
            block[8 + i] = static_cast<std::uint8_t>(outputBits >> (8 * i));
        Core<Ctx>::processBlock(&ctx, block, 1, 32);
    }
    Bytes words;
    for (const std::uint64_t w : ctx.chain)
        for (int i = 0; i < 8; ++i)
            words.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    return words;
}

template <class Ctx>
void checkStoredChains(std::initializer_list<std::uint64_t> lengths)
{
    for (const std::uint64_t bits : lengths)
        EXPECT_EQ(toHex(configuredChain<Ctx>(bits, true)), toHex(configuredChain<Ctx>(bits, false)))
            << blockBytes<Ctx> * 8 << "-" << bits;
}

TEST_P(SkeinCorePath, StoredChainingValuesEqualTheConfigurationStep)
{
    checkStoredChains<Skein256Context>({128, 160, 224, 256});
    checkStoredChains<Skein512Context>({224, 256, 384, 512});
    checkStoredChains<Skein1024Context>({384, 512, 1024});
    // Lengths without a table run the step at Init: the constants sheet's
    // "not stored" values for Skein-1024-224 and -256.
    const std::vector<std::uint64_t> expected224 = {
        0x26E3D6D69BA0E920, 0x5B96311E251D79D4, 0xD47484E02612B06C, 0x4E03CF23F1BD3B94,
        0x9FA46F267B0F4ECE, 0x10BDA69E65D2EF4F, 0x68986EF88147D444, 0x7E49ED5F639F689F,
        0x07777F13478EC001, 0xC2A5BD15030581EF, 0x3306E0936F47EE07, 0x7764B5373F4B9E8A,
        0x915ED94169FB32D7, 0x865A20FCB80CD212, 0x0EC479CD676E061F, 0x6C204BC2D6FEB061};
    const std::vector<std::uint64_t> expected256 = {
        0xC34E298E25163A31, 0x42EDCD85DE005624, 0x4674977287B7EF4F, 0x87BBDA95FE4D6093,
        0x0C095E03006177E0, 0xFE08C456A974A0C9, 0xF69D992870F8B94B, 0x39FDE39337D5A96B,
        0xBB7E755ED6AF84E0, 0x1B11521AC224584F, 0x81D24A0DC41F4773, 0x35C49CCDC82EB77A,
        0xFC0192D9F180D6E8, 0x0DE61DBFC2C37FE3, 0x77C47FA89F60E8F2, 0x7C2D2F4DB209702B};
    for (const auto& [bits, expected] : {std::pair{224, expected224}, std::pair{256, expected256}}) {
        Skein1024Context ctx;
        skein1024Init(&ctx, static_cast<std::uint64_t>(bits));
        EXPECT_EQ(std::vector<std::uint64_t>(std::begin(ctx.chain), std::end(ctx.chain)), expected) << bits;
    }
}

// Crypto++'s Threefish vector file (TestVectors/threefish.txt of package
// libcrypto++-utils, copied unchanged): "word64" lists are words, other lists
// are bytes; a missing tweak is zero.
struct ThreefishVector {
    std::string name;
    std::vector<std::uint64_t> key, tweak, plain, cipher;
};

std::vector<std::uint64_t> parseWords(const std::string& text)
{
    std::istringstream in(text);
    std::string token;
    std::vector<std::uint64_t> words;
    bool asWords = false;
    Bytes bytes;
    while (in >> token) {
        if (token == "word64") {
            asWords = true;
        } else if (asWords) {
            words.push_back(std::stoull(token, nullptr, 16));
        } else {
            const Bytes b = fromHex(token);
            bytes.insert(bytes.end(), b.begin(), b.end());
        }
    }
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t w = 0;
        for (int k = 7; k >= 0; --k)
            w = (w << 8) | bytes[i + static_cast<std::size_t>(k)];
        words.push_back(w);
    }
    return words;
}

std::vector<ThreefishVector> loadThreefishVectors()
{
    std::ifstream in(BREVINOR_TEST_DATA_DIR "/skein/threefish.txt");
    std::vector<ThreefishVector> vectors;
    ThreefishVector current;
    std::string line, logical;
    auto take = [&](const std::string& entry) {
        const auto colon = entry.find(':');
        if (colon == std::string::npos)
            return;
        const std::string key = entry.substr(0, colon);
        const std::string value = entry.substr(colon + 1);
        if (key == "Name")
            current.name = value;
        else if (key == "Key")
            current.key = parseWords(value);
        else if (key == "Tweak")
            current.tweak = parseWords(value);
        else if (key == "Plaintext")
            current.plain = parseWords(value);
        else if (key == "Ciphertext")
            current.cipher = parseWords(value);
        else if (key == "Test") {
            vectors.push_back(current);
            current.tweak.clear();
        }
    };
    while (std::getline(in, line)) {
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back(); // the file has CR LF line ends
        if (!line.empty() && line.back() == '\\') {
            logical += line.substr(0, line.size() - 1) + " ";
            continue;
        }
        take(logical + line);
        logical.clear();
    }
    return vectors;
}

template <class Ctx>
std::vector<std::uint64_t> threefishByBlockFunction(const ThreefishVector& v)
{
    constexpr std::size_t nw = blockBytes<Ctx> / 8;
    std::vector<std::uint64_t> out;
    for (std::size_t at = 0; at + nw <= v.plain.size(); at += nw) {
        Ctx ctx;
        std::copy_n(v.key.begin(), nw, ctx.chain);
        ctx.header.tweak[0] = v.tweak.empty() ? 0 : v.tweak[0];
        ctx.header.tweak[1] = v.tweak.empty() ? 0 : v.tweak[1];
        std::uint8_t block[blockBytes<Ctx>];
        for (std::size_t i = 0; i < nw; ++i)
            for (int k = 0; k < 8; ++k)
                block[8 * i + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v.plain[at + i] >> (8 * k));
        Core<Ctx>::processBlock(&ctx, block, 1, 0);
        // The block function leaves ciphertext XOR plaintext as the chaining value.
        for (std::size_t i = 0; i < nw; ++i)
            out.push_back(ctx.chain[i] ^ v.plain[at + i]);
    }
    return out;
}

TEST_P(SkeinCorePath, BlockFunctionIsThreefish)
{
    const auto vectors = loadThreefishVectors();
    ASSERT_EQ(vectors.size(), 10u) << "Threefish vectors of tests/data/skein not found";
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.name);
        std::vector<std::uint64_t> cipher;
        switch (v.key.size()) {
        case 4: cipher = threefishByBlockFunction<Skein256Context>(v); break;
        case 8: cipher = threefishByBlockFunction<Skein512Context>(v); break;
        case 16: cipher = threefishByBlockFunction<Skein1024Context>(v); break;
        default: FAIL() << "key of " << v.key.size() << " words";
        }
        EXPECT_EQ(cipher, v.cipher);
    }
}

} // namespace
