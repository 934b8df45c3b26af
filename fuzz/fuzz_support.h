#pragma once
// Shared by the fuzz targets whose parser reads a named file: the input is
// written to one file in a private folder made at the first call, and the
// parser is pointed at it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzz_support {

// The folder of this run, on a memory file system where there is one: some
// parsers flush what they save to the disk, and a disk would make each input
// slow. It goes with the process when it ends normally (a run's time is up);
// after a crash it is left beside the finding.
struct ScratchFolder {
    std::string path;
    ScratchFolder()
    {
        const std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/brevinor-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

inline const std::string& scratchFolder()
{
    static const ScratchFolder folder;
    return folder.path;
}

// Writes the input to `name` in the scratch folder and returns its path.
inline std::string writeScratchFile(const std::uint8_t* data, std::size_t size, const char* name = "input")
{
    const std::string path = scratchFolder() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    if (size && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
    return path;
}

} // namespace fuzz_support
