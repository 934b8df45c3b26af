#pragma once
// The stream loops behind the cipher adapters: one encrypt run and one
// decrypt run over an engine, with the run state the adapter keeps between
// runs, and the turning of a password into a key.

#include "crypto/symmetric_interfaces.h"
#include "foundation/sync/sync.h"
#include "platform/clock.h"

#include <cstdint>

namespace quarvel::cryptopp::internal {

constexpr std::uint32_t defaultCipherBufferSize = 32768;
constexpr std::uint32_t defaultCipherProgressIntervalMs = 400;

struct SCipherRunState {
    sync::LockedFlag cancel{false};
    // Starting tests and sets it in one locked step, so two runs never overlap.
    sync::internal::SafeData<sync::Locker, bool> running;
    sync::LockedValue<float> progress{0.0f};
};

struct SCipherJob {
    crypto::ISymmetricRun::InputStream* in = nullptr;
    crypto::ISymmetricRun::OutputStream* out = nullptr;
    const crypto::ByteVector* key = nullptr;
    const crypto::ByteVector* iv = nullptr;
    std::uint32_t bufferSize = defaultCipherBufferSize;
    std::uint32_t progressIntervalMs = defaultCipherProgressIntervalMs;
    bool randomizeHeader = false;
    crypto::IHashCallback* callback = nullptr;
    void* userData = nullptr;
};

// A canceled run ends with {5, 1004, 0, 0}: its output holds only the chunks
// written before the cancel, which must not pass for the whole result.

// Writes the header and the input, zero-padded to whole blocks, encrypted.
SError runEncrypt(crypto::ISymmetricEncryptorEngine& engine, SCipherRunState& state, const platform::IClock& clock,
                  const SCipherJob& job);
// Checks the header and writes exactly the data size it announces.
SError runDecrypt(crypto::ISymmetricDecryptorEngine& engine, SCipherRunState& state, const platform::IClock& clock,
                  const SCipherJob& job);

// The hash id whose digest covers a key of this size: the Keccak of the
// smallest sufficient width.
std::uint32_t passwordHashFor(std::int32_t keySize);

// The digest of the password (null counts as empty) cut to keySize bytes.
// A failed hash {type, code} gives {type, code, 5, 4042}, key unchanged.
SError passwordKey(crypto::ByteVector& key, const char* password, std::uint32_t hashAlgId, std::int32_t keySize);

// Overwrites a key before its memory is given back.
void wipeKey(crypto::ByteVector& key);

} // namespace quarvel::cryptopp::internal
