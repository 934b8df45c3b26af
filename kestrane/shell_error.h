#pragma once
// Result records of the library and the mapping of a shell file-operation
// result onto them.

#include "kestrane/kestrane.h"

#include <cstdint>

namespace quarvel::shell {

enum EShellCategory : std::uint32_t {
    CategoryNone = 0,
    CategoryOs = 1,
    CategoryOwn = 5,
};

// The library's own code for a missing, empty or unusable argument.
constexpr std::uint32_t CodeInvalidArgument = 5;

inline SShellError shellResult(std::uint32_t category, std::uint32_t code)
{
    return SShellError{category, code};
}

inline SShellError invalidArgument()
{
    return shellResult(CategoryOwn, CodeInvalidArgument);
}

// The low 16 bits of a failed HRESULT, {0, 0} for a success.
SShellError fromHresult(std::int32_t hresult);

// Documented file-operation results become {5, 1000..1023} (0x402 gives {5, 1});
// every other value, 0 and negatives included, gives {1, value}.
SShellError resolveShellError(int fileOperationResult);

} // namespace quarvel::shell
