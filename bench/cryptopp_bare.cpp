// The bare Crypto++ loop over a file: read 32768 bytes, Update, repeat, Final.
// Prints the same line as brevinor-bench: NAME HEX BYTES SECONDS MIBPS
#include <cryptopp/adler32.h>
#include <cryptopp/crc.h>
#include <cryptopp/keccak.h>
#include <cryptopp/md2.h>
#include <cryptopp/md4.h>
#include <cryptopp/md5.h>
#include <cryptopp/panama.h>
#include <cryptopp/ripemd.h>
#include <cryptopp/sha.h>
#include <cryptopp/tiger.h>
#include <cryptopp/whrlpool.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct SBareAlgorithm {
    const char* name;
    std::unique_ptr<CryptoPP::HashTransformation> (*make)();
};

template <typename H>
std::unique_ptr<CryptoPP::HashTransformation> make()
{
    return std::make_unique<H>();
}

const SBareAlgorithm algorithms[] = {
    {"SHA1", make<CryptoPP::SHA1>},
    {"SHA-224", make<CryptoPP::SHA224>},
    {"SHA-256", make<CryptoPP::SHA256>},
    {"SHA-384", make<CryptoPP::SHA384>},
    {"SHA-512", make<CryptoPP::SHA512>},
    {"SHA3-224", make<CryptoPP::Keccak_224>},
    {"SHA3-256", make<CryptoPP::Keccak_256>},
    {"SHA3-384", make<CryptoPP::Keccak_384>},
    {"SHA3-512", make<CryptoPP::Keccak_512>},
    {"Tiger-192", make<CryptoPP::Tiger>},
    {"Whirlpool", make<CryptoPP::Whirlpool>},
    {"RIPEMD-128", make<CryptoPP::RIPEMD128>},
    {"RIPEMD-160", make<CryptoPP::RIPEMD160>},
    {"RIPEMD-256", make<CryptoPP::RIPEMD256>},
    {"RIPEMD-320", make<CryptoPP::RIPEMD320>},
    {"MD2", make<CryptoPP::Weak1::MD2>},
    {"MD4", make<CryptoPP::Weak1::MD4>},
    {"MD5", make<CryptoPP::Weak1::MD5>},
    {"Panama", make<CryptoPP::Weak::PanamaHash<CryptoPP::LittleEndian>>},
    {"Adler32", make<CryptoPP::Adler32>},
    {"CRC32", make<CryptoPP::CRC32>},
};

bool run(const SBareAlgorithm& algorithm, const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(path);
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto hash = algorithm.make();
    std::vector<CryptoPP::byte> block(32768);
    std::uint64_t bytes = 0;
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got < 0) {
            std::perror(path);
            ::close(fd);
            return false;
        }
        if (got == 0)
            break;
        hash->Update(block.data(), static_cast<std::size_t>(got));
        bytes += static_cast<std::uint64_t>(got);
    }
    std::vector<CryptoPP::byte> digest(hash->DigestSize());
    hash->Final(digest.data());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(fd);

    // The library writes CRC-32 least significant byte first; show it as the program does.
    if (std::string(algorithm.name) == "CRC32")
        std::reverse(digest.begin(), digest.end());
    std::string hex;
    static const char digits[] = "0123456789ABCDEF";
    for (const CryptoPP::byte b : digest) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 15]);
    }
    const double mibps = seconds > 0 ? static_cast<double>(bytes) / (1024.0 * 1024.0) / seconds : 0.0;
    std::printf("%s %s %llu %.6f %.1f\n", algorithm.name, hex.c_str(), static_cast<unsigned long long>(bytes), seconds,
                mibps);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string name;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--alg" && i + 1 < argc)
            name = argv[++i];
        else if (!path)
            path = argv[i];
    }
    if (!path) {
        std::fprintf(stderr, "usage: cryptopp-bare [--alg NAME] FILE\n");
        return 2;
    }
    bool found = false;
    bool allOk = true;
    for (const SBareAlgorithm& algorithm : algorithms) {
        if (!name.empty() && name != algorithm.name)
            continue;
        found = true;
        allOk = run(algorithm, path) && allOk;
    }
    if (!found)
        std::fprintf(stderr, "not a Crypto++ algorithm of the catalogue: %s\n", name.c_str());
    return found && allOk ? 0 : 1;
}
