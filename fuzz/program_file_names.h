#pragma once
// Included by exactly one file of each target whose input holds file names:
// they are decoded as the program decodes them, with the codec main() installs
// before anything else.
#include "platform/gui/file_names.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!quarvel::platform::useLosslessFileNames())
        std::abort();
    return 0;
}
