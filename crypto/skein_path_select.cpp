#include "crypto/skein_paths.h"

#include <atomic>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace quarvel::skein::internal {
namespace {

#if defined(__x86_64__)
// The processor may have AVX-512 while the operating system does not save
// the opmask and 512-bit registers on a task switch (XCR0 bits 1, 2, 5, 6, 7).
bool osSavesAvx512State()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || (ecx & bit_OSXSAVE) == 0)
        return false;
    unsigned xcr0Low = 0, xcr0High = 0;
    __asm__("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
    constexpr unsigned sseAvxOpmaskZmm = 0xE6;
    return (xcr0Low & sseAvxOpmaskZmm) == sseAvxOpmaskZmm;
}
#endif

bool supported(SkeinPath path)
{
#if defined(__x86_64__)
    switch (path) {
    case SkeinPath::Baseline: return true;
    case SkeinPath::Bmi2: return __builtin_cpu_supports("bmi2");
    case SkeinPath::Avx512:
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx2") && osSavesAvx512State();
    }
#endif
    return path == SkeinPath::Baseline;
}

const SkeinUbiSet& avx512Ubi()
{
    static const SkeinUbiSet set = {skeinBaselineUbi.ubi256, skeinBaselineUbi.ubi512, skeinAvx512Ubi1024};
    return set;
}

SkeinPath bestPath()
{
    return supported(SkeinPath::Avx512) ? SkeinPath::Avx512 : SkeinPath::Baseline;
}

// Read on every UBI call: the choice is made once, then only loaded.
std::atomic<const SkeinUbiSet*> active{nullptr};
std::atomic<SkeinPath> activePath{SkeinPath::Baseline};

void use(SkeinPath path)
{
    activePath.store(path, std::memory_order_relaxed);
    active.store(&skeinPathFunctions(path), std::memory_order_release);
}

} // namespace

const char* skeinPathName(SkeinPath path)
{
    switch (path) {
    case SkeinPath::Baseline: return "x86_64";
    case SkeinPath::Bmi2: return "bmi2";
    case SkeinPath::Avx512: return "avx512";
    }
    return "?";
}

bool skeinPathSupported(SkeinPath path) { return supported(path); }

const SkeinUbiSet& skeinPathFunctions(SkeinPath path)
{
    switch (path) {
    case SkeinPath::Baseline: break;
    case SkeinPath::Bmi2: return skeinBmi2Ubi;
    case SkeinPath::Avx512: return avx512Ubi();
    }
    return skeinBaselineUbi;
}

const SkeinUbiSet& activeSkeinUbi()
{
    const SkeinUbiSet* set = active.load(std::memory_order_acquire);
    if (set)
        return *set;
    static const SkeinPath best = bestPath();
    use(best);
    return skeinPathFunctions(best);
}

SkeinPath activeSkeinPath()
{
    activeSkeinUbi();
    return activePath.load(std::memory_order_relaxed);
}

bool forceSkeinPath(SkeinPath path)
{
    if (!supported(path))
        return false;
    use(path);
    return true;
}

void resetSkeinPath() { active.store(nullptr, std::memory_order_release); }

} // namespace quarvel::skein::internal
