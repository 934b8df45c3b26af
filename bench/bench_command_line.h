#pragma once
// The command line that brevinor-bench and brevinor-gui-bench share,
// [--alg NAME] FILE, and the catalogue rows it picks, so that compare.sh can
// call both with the same words and they time the same algorithms.

#include "crypto/hash_catalogue.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

struct SCommandLine {
    std::string algorithm; // empty: every algorithm of the catalogue
    std::string file;
};

// False, after printing the usage of `program`, for any other command line.
inline bool parseCommandLine(int argc, char** argv, const char* program, SCommandLine& line)
{
    bool understood = true;
    for (int i = 1; i < argc && understood; ++i) {
        const std::string arg = argv[i];
        if (arg == "--alg" && i + 1 < argc)
            line.algorithm = argv[++i];
        else if (line.file.empty() && arg.rfind("--", 0) != 0)
            line.file = arg;
        else
            understood = false;
    }
    if (understood && !line.file.empty())
        return true;
    std::fprintf(stderr, "usage: %s [--alg NAME] FILE\n", program);
    return false;
}

// Every row of the algorithm named, or of the whole catalogue for no name;
// false, after saying so, for a name the catalogue does not know.
inline bool algorithmRows(const std::string& algorithm, std::vector<SHashAlgId>& ids)
{
    using quarvel::crypto::hashAlgCatalogue;
    if (algorithm.empty()) {
        ids.assign(hashAlgCatalogue.begin(), hashAlgCatalogue.end());
        return true;
    }
    std::int32_t algorithmId = 0;
    if (!quarvel::crypto::findHashAlgIdByName(algorithmId, algorithm)) {
        std::fprintf(stderr, "unknown algorithm: %s\n", algorithm.c_str());
        return false;
    }
    for (const SHashAlgId& row : hashAlgCatalogue)
        if (row.algorithmId == algorithmId)
            ids.push_back(row);
    return true;
}

} // namespace bench
