#pragma once
// The hashing loop shared by every engine family: one calculator owns one
// engine, feeds it a stream in blocks, reports progress at a limited rate, can
// be canceled from any thread and keeps the digest of its last calculation.

#include "crypto/hash_interfaces.h"
#include "foundation/sync/sync.h"
#include "platform/clock.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarvel::crypto::internal {

// One calculation's arguments, as calculate() received them.
struct SHashJob {
    IHash::InputStream* stream = nullptr;
    std::int32_t blockSize = defaultBlockSize;
    std::int32_t progressIntervalMs = defaultProgressIntervalMs;
    IHashCallback* callback = nullptr;
    void* user = nullptr;
};

class HashCalculator : public IHash {
public:
    ~HashCalculator() override;

    std::int32_t getLibraryType() const override;
    std::int32_t getAlgorithmId() const override;
    std::int32_t getDigestSize() const override;
    bool isRunning() const override;
    float getProgress() const override;

    SError calculate(InputStream* stream) override;
    SError calculate(InputStream* stream, IHashCallback* callback) override;
    SError calculate(InputStream* stream, std::int32_t blockSize, std::int32_t progressIntervalMs,
                     IHashCallback* callback) override;
    SError calculate(InputStream* stream, std::int32_t blockSize, std::int32_t progressIntervalMs,
                     IHashCallback* callback, void* user) override;

    void cancel() override;

    SError getHash(std::uint8_t* out, std::int32_t outSize) const override;
    SError getHash(std::u16string& text) const override;
    SError getHash(std::string& text) const override;

protected:
    // The engine must outlive this object's destructor, which releases it.
    HashCalculator(IHashEngine& engine, const platform::IClock& clock);

    // Hashes the whole stream into the digest. A family whose library raises
    // exceptions overrides this to turn them into a result.
    virtual SError hashGuarded(const SHashJob& job);
    SError hashStream(const SHashJob& job);

private:
    std::vector<std::uint8_t> zeroDigest() const;
    template <class Blocks>
    SError feedBlocks(const SHashJob& job, std::int64_t size, Blocks& blocks);
    SError storeEngineDigest();
    struct SThrottle {
        bool reported = false;
        platform::Tick lastReport = 0;
    };
    void reportProgress(const SHashJob& job, SThrottle& throttle, std::int64_t processed, std::int64_t size);

    IHashEngine& m_engine;
    const platform::IClock& m_clock;
    mutable sync::LockedFlag m_cancel{false};
    // A SafeData rather than a LockedFlag: starting tests and sets it in one locked step.
    mutable sync::internal::SafeData<sync::Locker, bool> m_running;
    mutable sync::LockedValue<float> m_progress{0.0f};
    mutable sync::internal::SafeData<sync::Locker, std::vector<std::uint8_t>> m_digest;
};

// Holds the engine ahead of the calculator so it is built first and destroyed last.
template <typename E>
struct EngineHolder {
    E engine;
};

// A calculator that owns its engine by value. Base is HashCalculator or a
// family's subclass that guards the loop.
template <typename E, typename Base = HashCalculator>
class HashCalculatorOf : private EngineHolder<E>, public Base {
public:
    explicit HashCalculatorOf(const platform::IClock& clock = platform::systemClock())
        : EngineHolder<E>(), Base(EngineHolder<E>::engine, clock)
    {
    }
};

} // namespace quarvel::crypto::internal
