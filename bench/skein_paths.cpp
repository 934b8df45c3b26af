// Times every Skein path this machine supports on a buffer in memory (no file
// reads), fed in 32768-byte pieces as the hashing loop does, and prints per
// state size the median speed of each path and the median over the rounds of
// its speed over the baseline path. The order of the paths turns from round to
// round, so that a busy machine slows all paths of a round alike, and the
// time taken is the thread's processor time, which other processes' load
// does not stretch the way it stretches wall-clock time.
//
//   skein-paths [ROUNDS [MIB]]       (default 9 rounds over 64 MiB)
#include "crypto/skein_core.h"
#include "crypto/skein_paths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace quarvel::skein;
using internal::SkeinPath;

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class Ctx>
double secondsFor(const std::vector<std::uint8_t>& data, std::uint8_t* out)
{
    using Core = internal::SkeinFunctions<Ctx>;
    constexpr std::size_t piece = 32768;
    const double start = threadSeconds();
    Ctx ctx;
    Core::init(&ctx, 8 * sizeof(ctx.chain));
    for (std::size_t at = 0; at < data.size(); at += piece)
        Core::update(&ctx, data.data() + at, std::min(piece, data.size() - at));
    Core::final(&ctx, out);
    return threadSeconds() - start;
}

double secondsFor(int state, const std::vector<std::uint8_t>& data)
{
    std::uint8_t out[128];
    switch (state) {
    case 256: return secondsFor<Skein256Context>(data, out);
    case 512: return secondsFor<Skein512Context>(data, out);
    default: return secondsFor<Skein1024Context>(data, out);
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const std::size_t mib = argc > 2 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[2]))) : 64;
    std::vector<std::uint8_t> data(mib << 20);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);

    std::vector<SkeinPath> paths;
    for (const SkeinPath p : internal::allSkeinPaths)
        if (internal::skeinPathSupported(p))
            paths.push_back(p);
    std::printf("%zu MiB in memory, %d rounds; automatic choice: %s\n", mib, rounds,
                internal::skeinPathName(internal::activeSkeinPath()));
    std::printf("%-6s %-8s %9s %s\n", "state", "path", "MiB/s", "speed / x86_64");

    for (const int state : {256, 512, 1024}) {
        std::vector<std::vector<double>> seconds(paths.size());
        for (int r = 0; r < rounds; ++r)
            for (std::size_t k = 0; k < paths.size(); ++k) {
                const std::size_t p = (k + static_cast<std::size_t>(r)) % paths.size();
                internal::forceSkeinPath(paths[p]);
                seconds[p].push_back(secondsFor(state, data));
            }
        for (std::size_t p = 0; p < paths.size(); ++p) {
            std::vector<double> speeds, ratios;
            for (int r = 0; r < rounds; ++r) {
                speeds.push_back(static_cast<double>(mib) / seconds[p][static_cast<std::size_t>(r)]);
                ratios.push_back(seconds[0][static_cast<std::size_t>(r)] / seconds[p][static_cast<std::size_t>(r)]);
            }
            std::printf("%-6d %-8s %9.1f %.3f\n", state, internal::skeinPathName(paths[p]), median(speeds),
                        median(ratios));
        }
    }
    internal::resetSkeinPath();
    return 0;
}
