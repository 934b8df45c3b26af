#pragma once
// The record of one calculation, shared by the interface thread and the
// hashing worker under the application's lock. A new record is the state
// before any job: no algorithm, no path, nothing done.

#include "crypto/hash_catalogue.h"
#include "foundation/errors/error_records.h"
#include "platform/file.h"

#include <cstdint>
#include <optional>
#include <string>

namespace thisapp {

struct SHashData {
    SHashAlgId id;        // {0, 0} until a job is set
    std::string path;     // the file system's name: bytes, UTF-8 by custom only
    std::uint32_t kind = 1; // every job the program makes is of kind 1; nothing reads it yet
    float percent = 0.0f; // 0 to 100
    std::uint64_t processed = 0;
    bool canceled = false;
    SError error;
    // The file that was read, from its handle when the reading ended: the
    // one the digest belongs to, whatever the path names by then.
    std::optional<quarvel::platform::FileStatus> file;
};

} // namespace thisapp
