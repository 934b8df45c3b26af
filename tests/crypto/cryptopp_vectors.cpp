#include "cryptopp_vectors.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace hashtest {

namespace {

std::vector<std::uint8_t> hexBytes(const std::string& hex)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace

std::vector<std::uint8_t> messageBytes(const std::string& form)
{
    const auto colon = form.find(':');
    const std::string kind = form.substr(0, colon);
    const std::string rest = form.substr(colon + 1);
    if (kind == "hex")
        return hexBytes(rest);
    if (kind == "text") {
        std::string text = rest;
        for (char& c : text)
            c = c == '_' ? ' ' : c;
        return {text.begin(), text.end()};
    }
    if (kind == "count") {
        std::vector<std::uint8_t> bytes(std::stoul(rest));
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i);
        return bytes;
    }
    if (kind == "repeat") {
        const auto second = rest.find(':');
        return std::vector<std::uint8_t>(std::stoul(rest.substr(0, second)),
                                         static_cast<std::uint8_t>(std::stoi(rest.substr(second + 1), nullptr, 16)));
    }
    throw std::invalid_argument("unknown message form: " + form);
}

std::vector<HashVector> loadCryptoppVectors()
{
    std::ifstream file(BREVINOR_TEST_DATA_DIR "/hash/cryptopp_vectors.txt");
    if (!file)
        throw std::runtime_error("cryptopp_vectors.txt is missing");
    std::vector<HashVector> vectors;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        HashVector v;
        fields >> v.name >> v.message >> v.digest >> v.source;
        v.bytes = messageBytes(v.message);
        vectors.push_back(std::move(v));
    }
    return vectors;
}

} // namespace hashtest
