#pragma once
// The door through which the application hashes a file: a new calculator for
// an algorithm identifier, and one whole calculation over the file of a job.

#include "crypto/hash_catalogue.h"
#include "crypto/hash_interfaces.h"
#include "crypto/hash_job.h"
#include "foundation/errors/error_records.h"
#include "platform/file.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quarvel::crypto {

// A new calculator for every call; null (and an ERROR record in the log) when
// the library type is unknown or its factory refuses the id.
std::shared_ptr<IHash> getHashCalculator(std::int32_t libraryType, std::int32_t algorithmId);

// Hashes the file at job.path on the calling thread, in 32768-byte blocks with
// progress every 400 ms through the callback (which may be null). {5, 4006} no
// calculator, {5, 200} empty path, {5, 5} a path that holds a NUL (the path is
// the file system's bytes, UTF-8 or not), {1, n} the file did not open (no callback in these cases), else the
// calculator's result. The file is closed before it returns. `hashedFile`, when
// given, gets the status of the file that was read, taken from its handle when
// the reading ended (whatever its path names by then); nothing when it did not
// open or the system gave no status.
SError calculateHash(const thisapp::SHashData& job, std::shared_ptr<IHash> calculator, IHashCallback* callback,
                     std::optional<platform::FileStatus>* hashedFile = nullptr);

} // namespace quarvel::crypto
