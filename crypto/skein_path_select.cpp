/*
 * Picks the set of UBI block functions and caches it in an atomic pointer. While that pointer is
 * null, activeSkeinUbi chooses the best path and publishes it. forceSkeinPath publishes a given
 * path, and resetSkeinPath goes back to null.
 */
#include "crypto/skein_paths.h"

#include <atomic>

namespace quarvel::skein::internal {
namespace {

bool supported(SkeinPath path) { return path == SkeinPath::Baseline; }

SkeinPath bestPath() { return SkeinPath::Baseline; }

// Read on every UBI call: the choice is made once, then only loaded.
std::atomic<const SkeinUbiSet*> active{nullptr};
std::atomic<SkeinPath> activePath{SkeinPath::Baseline};

void use(SkeinPath path)
{
    // Stored before the release store below, so a thread that acquires the new set pointer also
    // sees its path.
    activePath.store(path, std::memory_order_relaxed);
    active.store(&skeinPathFunctions(path), std::memory_order_release);
}

} // namespace

const char* skeinPathName(SkeinPath path)
{
    switch (path) {
    case SkeinPath::Baseline: return "x86_64";
    }
    return "?";
}

bool skeinPathSupported(SkeinPath path) { return supported(path); }

const SkeinUbiSet& skeinPathFunctions(SkeinPath) { return skeinBaselineUbi; }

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
    // Called for its effect: after a reset it chooses again, so the path read next is not left
    // over from an earlier force.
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
