#pragma once
// Paths of the small text files under tests/data/text, and their raw bytes as
// the independent reference for what a stream must deliver.

#include <fstream>
#include <iterator>
#include <string>

namespace quarvel::test {

inline std::string textFixture(const std::string& name)
{
    return std::string(BREVINOR_TEST_DATA_DIR) + "/text/" + name;
}

inline std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace quarvel::test
