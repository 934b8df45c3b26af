#include "blowfish_vectors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace ciphertest {

namespace {

std::string field(const std::string& text)
{
    return text == "-" ? std::string() : text;
}

SCipherVectors load()
{
    SCipherVectors vectors;
    std::ifstream file(BREVINOR_TEST_DATA_DIR "/cipher/blowfish_vectors.txt");
    EXPECT_TRUE(file.is_open()) << "blowfish_vectors.txt is missing";
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string kind, a, b, c, d;
        words >> kind >> a >> b >> c >> d;
        if (kind == "ecb")
            vectors.ecb.push_back({fromHex(a), Bytes(8, 0), fromHex(b), fromHex(c)});
        else if (kind == "cbc")
            vectors.cbc.push_back({fromHex(a), fromHex(b), fromHex(c), fromHex(d)});
        else if (kind == "check")
            vectors.checks.push_back({std::stoull(a, nullptr, 16), fromHex(b)});
        else if (kind == "key")
            vectors.keys.push_back({asText(fromHex(field(a))), fromHex(b)});
        else if (kind == "stream")
            vectors.streams.push_back({asText(fromHex(field(a))), asText(fromHex(field(b))), fromHex(c), fromHex(d)});
        else
            ADD_FAILURE() << "unknown line: " << line;
    }
    return vectors;
}

} // namespace

const SCipherVectors& cipherVectors()
{
    static const SCipherVectors vectors = load();
    return vectors;
}

Bytes fromHex(const std::string& hex)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string toHexText(const Bytes& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::string asText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

Bytes asBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

} // namespace ciphertest
