/*
 * Supplies Skein digests to compare against, from a text file of known answers and from a
 * computation based on Crypto++'s Threefish. loadSkeinVectors reads the file line by line and
 * expands each message form through messageBytes. referenceSkein runs ubi over a chaining value
 * for the configuration, then the message, then each output block. A missing file, bad hex or an
 * unknown message form throws.
 */
#include "skein_vectors.h"

#include "foundation/text/hex.h"

#include <cryptopp/threefish.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace skeintest {

Bytes fromHex(const std::string& hex)
{
    if (hex.size() % 2 != 0)
        throw std::invalid_argument("odd hex length: " + hex);
    Bytes out(hex.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        if (!quarvel::util::hexByteValue(out[i], hex[2 * i], hex[2 * i + 1]))
            throw std::invalid_argument("not hex: " + hex);
    return out;
}

std::string toHex(const Bytes& bytes)
{
    return quarvel::util::toHex(bytes.data(), bytes.size());
}

Bytes countingUp(std::size_t count)
{
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>(i);
    return out;
}

namespace {

// Starts at FF and wraps after 256 bytes: index 255 gives 00 and index 256 gives FF again through
// the narrowing cast.
Bytes countingDown(std::size_t count)
{
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>(0xFF - i);
    return out;
}

// A form is a kind and an argument joined by a colon: up:3 gives 00 01 02 and hex:FF a single
// byte. A lone dash is the empty message.
Bytes messageBytes(const std::string& form, const Bytes& m128)
{
    if (form == "-")
        return {};
    const auto colon = form.find(':');
    const std::string kind = form.substr(0, colon);
    const std::string arg = form.substr(colon + 1);
    if (kind == "hex")
        return fromHex(arg);
    const std::size_t n = std::stoul(arg);
    if (kind == "up")
        return countingUp(n);
    if (kind == "down")
        return countingDown(n);
    // A count beyond the stored block falls through to the throw, as does a non-zero count used
    // before the M128 line was read.
    if (kind == "m128" && n <= m128.size())
        return Bytes(m128.begin(), m128.begin() + static_cast<std::ptrdiff_t>(n));
    throw std::invalid_argument("unknown message form: " + form);
}

} // namespace

std::vector<SkeinVector> loadSkeinVectors()
{
    std::ifstream in(BREVINOR_TEST_DATA_DIR "/skein/skein_digests.txt");
    if (!in)
        throw std::runtime_error("skein_digests.txt is missing");
    std::vector<SkeinVector> vectors;
    Bytes m128;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        // This line must stand before the rows that use it, since their bytes are cut out as each
        // row is read.
        if (first == "M128") {
            std::string hex;
            fields >> hex;
            m128 = fromHex(hex);
            continue;
        }
        SkeinVector v;
        v.stateBits = std::stoi(first);
        fields >> v.outputBits >> v.message >> v.digest;
        v.bytes = messageBytes(v.message, m128);
        vectors.push_back(v);
    }
    return vectors;
}

namespace {

void putLe64(std::uint8_t* p, std::uint64_t w)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<std::uint8_t>(w >> (8 * i));
}

// The chaining value g is the key and the padded block the plaintext; output XOR plaintext becomes
// the next g. type must not exceed 63, because bits 62 and 63 of the upper tweak word mark the
// first and last block.
template <class Cipher>
void ubiWith(Bytes& g, const Bytes& message, std::uint64_t type)
{
    const std::size_t b = g.size();
    // An empty message still takes one zero block. Otherwise the count rounds up: 33 bytes with
    // 32-byte blocks give (33 + 31) / 32 = 2.
    const std::size_t blocks = message.empty() ? 1 : (message.size() + b - 1) / b;
    Bytes padded(message);
    padded.resize(blocks * b, 0);
    for (std::size_t k = 0; k < blocks; ++k) {
        std::uint8_t tweak[16];
        // Counts message bytes up to the end of this block without the padding: 33 bytes in
        // 32-byte blocks give 32, then 33.
        putLe64(tweak, std::min<std::uint64_t>(message.size(), (k + 1) * b));
        std::uint64_t t1 = type << 56;
        // A message of one block gets both marks.
        if (k == 0)
            t1 |= 1ULL << 62;
        if (k + 1 == blocks)
            t1 |= 1ULL << 63;
        putLe64(tweak + 8, t1);

        typename Cipher::Encryption cipher;
        cipher.SetKey(g.data(), g.size(),
                      CryptoPP::MakeParameters(CryptoPP::Name::Tweak(), CryptoPP::ConstByteArrayParameter(tweak, sizeof(tweak), false)));
        Bytes c(b);
        cipher.ProcessBlock(padded.data() + k * b, c.data());
        for (std::size_t i = 0; i < b; ++i)
            g[i] = c[i] ^ padded[k * b + i];
    }
}

void ubi(Bytes& g, const Bytes& message, std::uint64_t type)
{
    switch (g.size()) {
    case 32: ubiWith<CryptoPP::Threefish256>(g, message, type); break;
    case 64: ubiWith<CryptoPP::Threefish512>(g, message, type); break;
    default: ubiWith<CryptoPP::Threefish1024>(g, message, type); break;
    }
}

} // namespace

Bytes referenceSkein(int stateBits, std::uint64_t outputBits, const Bytes& message)
{
    const std::size_t b = static_cast<std::size_t>(stateBits / 8);
    Bytes g(b, 0);
    // Schema "SHA3", version 1 (two bytes), two reserved, the output length,
    // sequential tree parameters (zero) and zero padding.
    Bytes config(32, 0);
    std::copy_n("SHA3", 4, config.begin());
    config[4] = 1;
    putLe64(config.data() + 8, outputBits);
    // The configuration goes first so that the output length affects the whole chain; a shorter
    // digest is then not just the start of a longer one.
    ubi(g, config, 4);
    ubi(g, message, 48);

    const std::uint64_t outBytes = (outputBits + 7) / 8;
    Bytes out;
    // Each output block starts from the same g, so ubi works on a copy. 1024 output bits from a
    // 256-bit state take four blocks of 32 bytes, with counters 0 to 3.
    for (std::uint64_t i = 0; out.size() < outBytes; ++i) {
        Bytes counter(8);
        putLe64(counter.data(), i);
        Bytes block(g);
        ubi(block, counter, 63);
        out.insert(out.end(), block.begin(), block.end());
    }
    out.resize(outBytes);
    return out;
}

} // namespace skeintest
