#pragma once
// The UBI block step exists once per instruction set, each in its own
// translation unit compiled for it (skein_path_*.cpp, flags set per file in
// crypto/CMakeLists.txt), so that a processor without an instruction set
// never runs its code. The best path the processor and the operating system
// support is chosen on first use; tests and benchmarks may force another one.
//
// Only the plain x86-64 path is kept: a BMI2 build of the scalar step (rorx)
// and an AVX-512 Threefish-1024 (eight MIXes per instruction, one lane
// permute per round) were measured with bench/skein-paths and were not
// faster. Each state's step is one dependency chain, and on this processor
// the scalar step already keeps the integer units busy while a vector round
// waits on the permute.

#include <cstdint>

namespace quarvel::skein::internal {

// UBI over `count` (>= 1) whole blocks, adding byteCount to tweak[0] before
// each; chain and tweak receive the values after the last block.
using UbiFunction = void (*)(std::uint64_t* chain, std::uint64_t* tweak, const std::uint8_t* blocks,
                             std::uint64_t count, std::uint64_t byteCount);

struct SkeinUbiSet {
    UbiFunction ubi256;
    UbiFunction ubi512;
    UbiFunction ubi1024;
};

enum class SkeinPath {
    Baseline, // plain x86-64: every 64-bit processor runs it
};

constexpr SkeinPath allSkeinPaths[] = {SkeinPath::Baseline};

const char* skeinPathName(SkeinPath path);

// Whether this processor has the path's instructions and the operating
// system saves the registers they use.
bool skeinPathSupported(SkeinPath path);

// The functions of one path; only call them where the path is supported.
const SkeinUbiSet& skeinPathFunctions(SkeinPath path);

// The path the core runs now: the best supported one unless forced.
SkeinPath activeSkeinPath();
const SkeinUbiSet& activeSkeinUbi();

// Makes the core run `path` (false, nothing changed, where it is not
// supported); resetSkeinPath returns to the automatic choice. Not for use
// while another thread hashes.
bool forceSkeinPath(SkeinPath path);
void resetSkeinPath();

// The set each path's translation unit defines.
extern const SkeinUbiSet skeinBaselineUbi;

} // namespace quarvel::skein::internal
