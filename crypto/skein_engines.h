/*
 * Fits a Skein context to the common engine interface through one template, whose arguments fix
 * the id, the state size and the digest length. A caller runs init, update as often as needed,
 * finish, and then getDigest; another message needs init again. The initialised flag guards update
 * and finish, and a nonzero core status becomes an error record holding both that status and the
 * step that failed.
 */
#pragma once
// The eleven Skein engines (library type 300): one Skein context of the core
// behind the engine interface, with an explicit initialised state.

#include "crypto/hash_interfaces.h"
#include "crypto/skein_core.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quarvel::skein {

namespace internal {

// The digest buffer, kept ahead of the engine's own fields.
template <std::int32_t N>
struct SkeinHashEngine {
    // All zeros until finish succeeds.
    std::uint8_t digest[N] = {};
};

constexpr std::int32_t skeinLibraryVersion = 1;

template <std::int32_t Id, class Ctx, std::int32_t OutputBits>
class SkeinEngine : public SkeinHashEngine<OutputBits / 8>, public crypto::IHashEngine {
public:
    // OutputBits must be a multiple of 8: the core rounds up, so 225 bits would make it write 29
    // bytes into a 28-byte buffer.
    static constexpr std::int32_t digestSize = OutputBits / 8;

    std::int32_t getLibraryType() const override { return crypto::SkeinLibrary; }
    std::int32_t getAlgorithmId() const override { return Id; }
    std::int32_t getDigestSize() const override { return digestSize; }
    std::int32_t getLibraryVersion() const override { return skeinLibraryVersion; }

    SError init() override
    {
        SError result;
        // Keeps a reused engine from showing the previous digest. The base depends on a template
        // parameter, so its member is reachable only through this->.
        std::memset(this->digest, 0, sizeof(this->digest));
        const std::int32_t status = SkeinFunctions<Ctx>::init(&m_context, OutputBits);
        if (status != 0)
            result = {err::Skein, status, err::Library, err::HashInitFailed};
        if (result.code == 0 && result.subCode == 0)
            m_initialized = true;
        return result;
    }

    // Only the flag drops: getDigest does not check it, so a finished digest stays readable.
    void release() override { m_initialized = false; }
    bool isInitialized() const override { return m_initialized; }

    SError update(const std::uint8_t* data, std::int32_t length) override
    {
        if (!m_initialized)
            return {err::Library, err::NotInitialised, 0, 0};
        // A negative length counts as zero; cast directly, -1 would become 18446744073709551615
        // bytes.
        const auto count = static_cast<std::uint64_t>(std::max(length, 0));
        const std::int32_t status = SkeinFunctions<Ctx>::update(&m_context, data, count);
        if (status != 0)
            return {err::Skein, status, err::Library, err::HashUpdateFailed};
        return {};
    }

    SError finish() override
    {
        if (!m_initialized)
            return {err::Library, err::NotInitialised, 0, 0};
        // The core writes to a local buffer, so the stored digest changes only on success.
        std::uint8_t out[digestSize] = {};
        const std::int32_t status = SkeinFunctions<Ctx>::final(&m_context, out);
        if (status != 0)
            return {err::Skein, status, err::Library, err::HashFinalFailed};
        std::memcpy(this->digest, out, sizeof(out));
        return {};
    }

    SError getDigest(std::uint8_t* out, std::int32_t outSize) const override
    {
        if (!out)
            return {err::Library, err::NullPointer, 0, 0};
        // A larger buffer is accepted, and the bytes past digestSize are left untouched.
        if (outSize < digestSize)
            return {err::Library, err::BufferTooSmall, 0, 0};
        std::memcpy(out, this->digest, sizeof(this->digest));
        return {};
    }

private:
    bool m_initialized = false;
    // Its chain and buffer hold no defined values before init.
    Ctx m_context;
};

} // namespace internal

using Skein256_224HashEngine = internal::SkeinEngine<100, Skein256Context, 224>;
using Skein256_256HashEngine = internal::SkeinEngine<101, Skein256Context, 256>;
using Skein512_224HashEngine = internal::SkeinEngine<102, Skein512Context, 224>;
using Skein512_256HashEngine = internal::SkeinEngine<103, Skein512Context, 256>;
using Skein512_384HashEngine = internal::SkeinEngine<104, Skein512Context, 384>;
using Skein512_512HashEngine = internal::SkeinEngine<105, Skein512Context, 512>;
using Skein1024_224HashEngine = internal::SkeinEngine<106, Skein1024Context, 224>;
using Skein1024_256HashEngine = internal::SkeinEngine<107, Skein1024Context, 256>;
using Skein1024_384HashEngine = internal::SkeinEngine<108, Skein1024Context, 384>;
using Skein1024_512HashEngine = internal::SkeinEngine<109, Skein1024Context, 512>;
using Skein1024_1024HashEngine = internal::SkeinEngine<110, Skein1024Context, 1024>;

} // namespace quarvel::skein
