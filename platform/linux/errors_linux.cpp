#include "platform/errors.h"

#include <cerrno>
#include <sys/stat.h>

namespace quarvel::platform {

std::uint32_t errnoToWin32(int err)
{
    switch (err) {
    case 0: return ErrorSuccess;
    case ENOENT: return ErrorFileNotFound;
    case ENOTDIR: return ErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return ErrorAccessDenied;
    case EBADF: return ErrorInvalidHandle;
    case ENOMEM: return ErrorNotEnoughMemory;
    case EEXIST: return ErrorAlreadyExists;
    case ENOSPC:
    case EDQUOT: return ErrorDiskFull;
    case ENAMETOOLONG: return ErrorFilenameExcedRange;
    case EMFILE:
    case ENFILE: return ErrorTooManyOpenFiles;
    case EINVAL: return ErrorInvalidParameter;
    case EIO: return ErrorReadFault;
    case EBUSY:
    case ETXTBSY: return ErrorBusy;
    case ENOTEMPTY: return ErrorDirNotEmpty;
    case EPIPE: return ErrorBrokenPipe;
    case ELOOP: return ErrorCantResolveFilename;
    case ETIMEDOUT: return ErrorTimeout;
    case ENOSYS:
    case EOPNOTSUPP: return ErrorNotSupported;
    default: return ErrorGenFailure;
    }
}

std::uint32_t errnoToWin32ForPath(int err, const std::string& path)
{
    if (err != ENOENT)
        return errnoToWin32(err);
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return ErrorFileNotFound;
    struct stat st {};
    const std::string parent = path.substr(0, slash);
    if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return ErrorPathNotFound;
    return ErrorFileNotFound;
}

std::string win32ErrorText(std::uint32_t code)
{
    switch (code) {
    case ErrorSuccess: return "The operation completed successfully.";
    case ErrorInvalidFunction: return "Incorrect function.";
    case ErrorFileNotFound: return "The system cannot find the file specified.";
    case ErrorPathNotFound: return "The system cannot find the path specified.";
    case ErrorTooManyOpenFiles: return "The system cannot open the file.";
    case ErrorAccessDenied: return "Access is denied.";
    case ErrorInvalidHandle: return "The handle is invalid.";
    case ErrorNotEnoughMemory: return "Not enough memory resources are available to process this command.";
    case ErrorWriteProtect: return "The media is write protected.";
    case ErrorReadFault: return "The system cannot read from the specified device.";
    case ErrorGenFailure: return "A device attached to the system is not functioning.";
    case ErrorSharingViolation: return "The process cannot access the file because it is being used by another process.";
    case ErrorHandleEof: return "Reached the end of the file.";
    case ErrorNotSupported: return "The request is not supported.";
    case ErrorFileExists: return "The file exists.";
    case ErrorInvalidParameter: return "The parameter is incorrect.";
    case ErrorBrokenPipe: return "The pipe has been ended.";
    case ErrorDiskFull: return "There is not enough space on the disk.";
    case ErrorInsufficientBuffer: return "The data area passed to a system call is too small.";
    case ErrorModNotFound: return "The specified module could not be found.";
    case ErrorProcNotFound: return "The specified procedure could not be found.";
    case ErrorBadExeFormat: return "The file is not a valid application.";
    case ErrorDirNotEmpty: return "The directory is not empty.";
    case ErrorBusy: return "The requested resource is in use.";
    case ErrorAlreadyExists: return "Cannot create a file when that file already exists.";
    case ErrorFilenameExcedRange: return "The filename or extension is too long.";
    case ErrorFileTooLarge: return "The file size exceeds the limit allowed and cannot be saved.";
    case ErrorMoreData: return "More data is available.";
    case ErrorNoMoreItems: return "No more data is available.";
    case ErrorTimeout: return "This operation returned because the timeout period expired.";
    case ErrorCantResolveFilename: return "The name of the file cannot be resolved by the system.";
    default: return {};
    }
}

} // namespace quarvel::platform
