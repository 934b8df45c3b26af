// The scalar step built with BMI2 (crypto/CMakeLists.txt): rorx rotates
// into another register without a copy.
#include "crypto/skein_paths.h"
#include "crypto/skein_threefish.h"

namespace quarvel::skein::internal {

const SkeinUbiSet skeinBmi2Ubi = {ubiBlocks<4>, ubiBlocks<8>, ubiBlocks<16>};

} // namespace quarvel::skein::internal
