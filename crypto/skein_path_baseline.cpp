// Built with the project's default flags only: the path every x86-64
// processor runs.
#include "crypto/skein_paths.h"
#include "crypto/skein_threefish.h"

namespace quarvel::skein::internal {

const SkeinUbiSet skeinBaselineUbi = {ubiBlocks<4>, ubiBlocks<8>, ubiBlocks<16>};

} // namespace quarvel::skein::internal
