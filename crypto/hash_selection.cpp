/*
 * Turns a library type and an algorithm id into a calculator, and runs a calculator over the file
 * a job names. The two steps are separate: the caller obtains the calculator first and hands it to
 * the calculation, which opens the stream, lends it to the calculator and collects the file's
 * status.
 */
#include "crypto/hash_selection.h"

#include "crypto/cryptopp_engines.h"
#include "crypto/skein_hash_factory.h"
#include "foundation/io/file_streams.h"
#include "foundation/log/logger.h"

#include <string>

namespace quarvel::crypto {

namespace {

std::shared_ptr<IHash> createWith(IHashFactoryBase& factory, std::int32_t libraryType, std::int32_t algorithmId,
                                  const char* failureText)
{
    IHash* made = nullptr;
    const SError result = factory.create(libraryType, algorithmId, &made);
    // A factory that reports success but leaves the pointer null also counts as a failure, so an
    // empty result does not go unlogged.
    if (!err::isOk(result) || !made) {
        logger::logError("getHashCalculator") << failureText << "Error: " << err::errorText(result);
        return {};
    }
    return std::shared_ptr<IHash>(made);
}

// The path is the file system's name, bytes that need not be UTF-8. One with
// a NUL inside fails as an unusable path: the system would cut it short and so
// open (and hash) another file.
SErrorCode openPath(io::internal::IStreamFile<char16_t>& stream, const std::string& path)
{
    if (path.find('\0') != std::string::npos)
        return err::libError(err::InvalidArgument);
    return stream.openFileSystemPath(path);
}

} // namespace

std::shared_ptr<IHash> getHashCalculator(std::int32_t libraryType, std::int32_t algorithmId)
{
    switch (libraryType) {
    case CryptoPPLibrary: {
        // The calculator outlives this local factory, so it must not refer back to it.
        cryptopp::CHashFactory factory;
        return createWith(factory, libraryType, algorithmId, "Failed to load cryptographic engine (cpp). ");
    }
    case SkeinLibrary: {
        skein::CHashFactory factory;
        return createWith(factory, libraryType, algorithmId, "Failed to load cryptographic engine (sk). ");
    }
    default:
        logger::logError("getHashCalculator") << "Undefined library type: " << std::to_string(libraryType);
        return {};
    }
}

SError calculateHash(const thisapp::SHashData& job, std::shared_ptr<IHash> calculator, IHashCallback* callback,
                     std::optional<platform::FileStatus>* hashedFile)
{
    // Cleared before the early returns, so a status from an earlier job cannot pass for this
    // one's.
    if (hashedFile)
        hashedFile->reset();
    if (!calculator) {
        logger::logError("calculateHash") << "Cryptographic engine is not loaded";
        return {err::Library, err::NotInitialised, 0, 0};
    }
    if (job.path.empty()) {
        logger::logError("calculateHash") << "File not defined";
        return {err::Library, err::NoFileName, 0, 0};
    }

    SError result;
    {
        // The inner scope ends the stream's life, and closes the file, before the calculator is
        // released.
        io::internal::IStreamFile<char16_t> stream;
        const SErrorCode opened = openPath(stream, job.path);
        result = {opened.type, opened.code, 0, 0};
        if (err::isOk(opened)) {
            result = calculator->calculate(&stream, callback);
            // Asked for whatever the calculator returned, so a failed calculation also reports its
            // file. It needs the open handle, hence its place inside this scope.
            platform::FileStatus status;
            if (hashedFile && err::isOk(stream.fileStatus(&status)))
                *hashedFile = status;
        } else {
            logger::logError("calculateHash") << "Failed to open file. Error: " << err::errorText(result);
        }
    }
    calculator.reset();
    return result;
}

} // namespace quarvel::crypto
