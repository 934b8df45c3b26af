#pragma once
// Win32-style error numbers on every platform, so callers written for the
// Windows numbering keep working unchanged.

#include <cstdint>
#include <string>

namespace quarvel::platform {

enum EWin32Error : std::uint32_t {
    ErrorSuccess = 0,
    ErrorInvalidFunction = 1,
    ErrorFileNotFound = 2,
    ErrorPathNotFound = 3,
    ErrorTooManyOpenFiles = 4,
    ErrorAccessDenied = 5,
    ErrorInvalidHandle = 6,
    ErrorNotEnoughMemory = 8,
    ErrorWriteProtect = 19,
    ErrorReadFault = 30,
    ErrorSharingViolation = 32,
    ErrorHandleEof = 38,
    ErrorNotSupported = 50,
    ErrorFileExists = 80,
    ErrorInvalidParameter = 87,
    ErrorBrokenPipe = 109,
    ErrorDiskFull = 112,
    ErrorInsufficientBuffer = 122,
    ErrorModNotFound = 126,
    ErrorProcNotFound = 127,
    ErrorBadExeFormat = 193,
    ErrorDirNotEmpty = 145,
    ErrorBusy = 170,
    ErrorAlreadyExists = 183,
    ErrorFilenameExcedRange = 206,
    ErrorFileTooLarge = 223,
    ErrorMoreData = 234,
    ErrorNoMoreItems = 259,
    ErrorCantResolveFilename = 1921,
    ErrorTimeout = 1460,
    // Fallback for an errno with no Windows counterpart.
    ErrorGenFailure = 31,
};

// Maps an errno value to its Win32 number. ENOENT gives 2; callers that know a
// parent folder is missing use errnoToWin32ForPath, which gives 3 then.
std::uint32_t errnoToWin32(int err);

// Like errnoToWin32, but ENOENT turns into 3 (path not found) when the parent
// folder of `path` does not exist, as Windows reports it.
std::uint32_t errnoToWin32ForPath(int err, const std::string& path);

// The system text of a Win32-style number, in place of FormatMessage: one
// sentence without a trailing line break; empty for an unknown number.
std::string win32ErrorText(std::uint32_t code);

} // namespace quarvel::platform
