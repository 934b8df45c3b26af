// How long the translation-file reader takes over one text held in memory and
// the same text in a file. The memory stream should not be the slower one:
// reading it a byte at a time must stay linear in its size.
//
//   build/bench/stream-parse-bench [KIB]      (default 256; prints seconds)

#include "foundation/io/file_streams.h"
#include "foundation/io/memory_streams.h"
#include "foundation/text/trres_reader.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace quarvel;

namespace {

std::string translationText(std::size_t bytes)
{
    std::string text;
    for (std::size_t i = 0; text.size() < bytes; ++i)
        text += "@begin @context Bench @src Source text " + std::to_string(i) + " @tr Translated text " +
                std::to_string(i) + " @end\n";
    return text;
}

template <typename Parse>
double secondsOf(Parse parse)
{
    const auto start = std::chrono::steady_clock::now();
    parse();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t kib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
    const std::string text = translationText(kib * 1024);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("brevinor-parse-bench-" + std::to_string(::getpid()) + ".tr")).string();
    std::ofstream(path, std::ios::binary) << text;

    const double memory = secondsOf([&] {
        io::IStreamBytes stream(std::vector<char>(text.begin(), text.end()));
        trres::internal::TrResReader().parse(&stream, nullptr);
    });
    const double file = secondsOf([&] {
        io::IStreamUtf8File stream;
        if (err::isOk(stream.open(path.c_str())))
            trres::internal::TrResReader().parse(&stream, nullptr);
    });
    ::unlink(path.c_str());
    std::printf("bytes %zu memory %.3f s file %.3f s\n", text.size(), memory, file);
    return 0;
}
