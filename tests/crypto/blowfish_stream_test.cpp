// The Blowfish-CBC stream runs: exact streams against OpenSSL's answers, round
// trips over lengths and chunk sizes, the errors of damaged streams, streams
// that read or write short, and the run's callbacks, cancel and reuse.

#include "blowfish_vectors.h"
#include "crypto/blowfish_cbc.h"
#include "foundation/stream_doubles.h"
#include "hash_test_doubles.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

using namespace ciphertest;
using hashtest::describe;
using hashtest::FakeClock;
using hashtest::RecordingCallback;
using hashtest::ScriptedStream;
using quarvel::cryptopp::internal::BlowfishCbcDecryptor;
using quarvel::cryptopp::internal::BlowfishCbcEncryptor;
using quarvel::test::RecordingOutStream;
using quarvel::test::ScriptedInStream;

namespace {

const Bytes zeroIv(8, 0);

struct SRun {
    std::string result;
    Bytes out;
};

struct SOptions {
    std::uint32_t bufferSize = 32768;
    std::size_t readLimit = ScriptedInStream::Never;
    bool randomize = false;
};

SRun encryptWith(BlowfishCbcEncryptor& encryptor, const Bytes& plain, const Bytes& key, const SOptions& options = {})
{
    ScriptedInStream in(asText(plain));
    in.chunk(options.readLimit);
    RecordingOutStream out;
    const SError result = encryptor.encrypt(&in, &out, key, zeroIv, options.bufferSize, 400, options.randomize,
                                            nullptr, nullptr);
    return {describe(result), out.bytes()};
}

SRun decryptWith(BlowfishCbcDecryptor& decryptor, const Bytes& stream, const Bytes& key,
                 const SOptions& options = {})
{
    ScriptedInStream in(asText(stream));
    in.chunk(options.readLimit);
    RecordingOutStream out;
    const SError result = decryptor.decrypt(&in, &out, key, zeroIv, options.bufferSize, 400, nullptr, nullptr);
    return {describe(result), out.bytes()};
}

SRun encryptBytes(const Bytes& plain, const Bytes& key, const SOptions& options = {})
{
    BlowfishCbcEncryptor encryptor;
    return encryptWith(encryptor, plain, key, options);
}

SRun decryptBytes(const Bytes& stream, const Bytes& key, const SOptions& options = {})
{
    BlowfishCbcDecryptor decryptor;
    return decryptWith(decryptor, stream, key, options);
}

const SStreamVector& vectorFor(const std::string& plain)
{
    for (const SStreamVector& vector : cipherVectors().streams)
        if (vector.plain == plain && vector.randomBytes == Bytes(6, 0))
            return vector;
    throw std::logic_error("no stream vector for " + plain);
}

Bytes keyFor(const std::string& passPhrase)
{
    for (const SKeyVector& vector : cipherVectors().keys)
        if (vector.passPhrase == passPhrase)
            return vector.key;
    return Bytes(56, 0); // the empty pass phrase hashes to zero bytes
}

Bytes pattern(std::size_t n)
{
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes prefix(const Bytes& bytes, std::size_t n)
{
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
}

TEST(BlowfishCbcStream, MatchesOpenSslStreamsWithAnyReadPattern)
{
    for (const SStreamVector& vector : cipherVectors().streams) {
        if (vector.randomBytes != Bytes(6, 0) || vector.plain.empty())
            continue;
        SCOPED_TRACE(vector.plain);
        const Bytes key = keyFor(vector.passPhrase);
        for (const SOptions& options : {SOptions{}, SOptions{64, 3}, SOptions{8, 1}}) {
            SCOPED_TRACE(options.bufferSize);
            const SRun encrypted = encryptBytes(asBytes(vector.plain), key, options);
            EXPECT_EQ(encrypted.result, "0/0/0/0");
            EXPECT_EQ(toHexText(encrypted.out), toHexText(vector.stream));

            const SRun decrypted = decryptBytes(vector.stream, key, options);
            EXPECT_EQ(decrypted.result, "0/0/0/0");
            EXPECT_EQ(asText(decrypted.out), vector.plain);
        }
    }
}

TEST(BlowfishCbcStream, PasswordFormsDeriveTheKeyFromKeccak512)
{
    for (const SStreamVector& vector : cipherVectors().streams) {
        if (vector.randomBytes != Bytes(6, 0) || vector.plain.empty())
            continue;
        SCOPED_TRACE(vector.plain);
        ScriptedInStream in(vector.plain);
        RecordingOutStream out;
        BlowfishCbcEncryptor encryptor;
        const char* password = vector.passPhrase.empty() ? nullptr : vector.passPhrase.c_str();
        EXPECT_EQ(describe(encryptor.encryptWithPassword(&in, &out, password, false, nullptr, nullptr)), "0/0/0/0");
        EXPECT_EQ(toHexText(out.bytes()), toHexText(vector.stream));

        ScriptedInStream stored(asText(vector.stream));
        RecordingOutStream plain;
        BlowfishCbcDecryptor decryptor;
        EXPECT_EQ(describe(decryptor.decryptWithPassword(&stored, &plain, password, 23, nullptr, nullptr)),
                  "0/0/0/0");
        EXPECT_EQ(asText(plain.bytes()), vector.plain);
    }
}

TEST(BlowfishCbcStream, RoundTripsAndOutputLengths)
{
    const Bytes key = pattern(56);
    struct SLength {
        std::size_t plain;
        std::size_t encrypted; // 56 + plain rounded up to 8, none for an empty input
    };
    const SLength lengths[] = {{0, 0},    {1, 64},    {7, 64},    {8, 64},    {9, 72},
                               {10, 72},  {55, 112},  {56, 112},  {57, 120},  {3 * 1024 * 1024 + 5, 3145792}};
    const std::uint32_t bufferSizes[] = {8, 56, 60, 64, 4096, 32768};
    for (const SLength& length : lengths) {
        const Bytes plain = pattern(length.plain);
        for (std::size_t i = 0; i < std::size(bufferSizes); ++i) {
            // Decrypt with another chunk size than the one that wrote the stream.
            const std::uint32_t writeSize = bufferSizes[i];
            const std::uint32_t readSize = bufferSizes[(i + 3) % std::size(bufferSizes)];
            SCOPED_TRACE(std::to_string(length.plain) + " bytes, buffers " + std::to_string(writeSize) + "/" +
                         std::to_string(readSize));
            const SRun encrypted = encryptBytes(plain, key, {writeSize});
            ASSERT_EQ(encrypted.result, "0/0/0/0");
            EXPECT_EQ(encrypted.out.size(), length.encrypted);
            const SRun decrypted = decryptBytes(encrypted.out, key, {readSize, 5});
            ASSERT_EQ(decrypted.result, "0/0/0/0");
            EXPECT_TRUE(decrypted.out == plain);
        }
    }
}

TEST(BlowfishCbcStream, RandomBytesChangeOnlyTheBlocksFromTheSeventhOn)
{
    const Bytes key = pattern(56);
    const Bytes plain = pattern(40);
    BlowfishCbcEncryptor encryptor;
    const SRun first = encryptWith(encryptor, plain, key, {32768, ScriptedInStream::Never, true});
    const SRun second = encryptWith(encryptor, plain, key, {32768, ScriptedInStream::Never, true});
    ASSERT_EQ(first.result, "0/0/0/0");
    ASSERT_EQ(second.result, "0/0/0/0");
    ASSERT_EQ(first.out.size(), 96u);
    EXPECT_EQ(prefix(first.out, 48), prefix(second.out, 48));
    EXPECT_NE(Bytes(first.out.begin() + 48, first.out.begin() + 56),
              Bytes(second.out.begin() + 48, second.out.begin() + 56));
    EXPECT_EQ(decryptBytes(first.out, key).out, plain);
    EXPECT_EQ(decryptBytes(second.out, key).out, plain);

    // The OpenSSL stream written with other random bytes decrypts alike.
    for (const SStreamVector& vector : cipherVectors().streams) {
        if (vector.randomBytes == Bytes(6, 0))
            continue;
        EXPECT_EQ(toHexText(prefix(vector.stream, 48)), toHexText(prefix(vectorFor(vector.plain).stream, 48)));
        const SRun decrypted = decryptBytes(vector.stream, keyFor(vector.passPhrase));
        EXPECT_EQ(decrypted.result, "0/0/0/0");
        EXPECT_EQ(asText(decrypted.out), vector.plain);
    }
}

TEST(BlowfishCbcStream, DamagedStreamsGiveTheirCodes)
{
    const SStreamVector& ten = vectorFor("Hello, wo!");
    ASSERT_EQ(ten.stream.size(), 72u);
    const Bytes key = keyFor(ten.passPhrase);
    const Bytes otherKey = keyFor("correct horse battery staple");
    const Bytes extraBlocks = pattern(64);
    struct SCase {
        const char* name;
        Bytes stream;
        Bytes key;
        std::uint32_t bufferSize;
        const char* result;
        std::string written;
    };
    const SCase cases[] = {
        {"another key", ten.stream, otherKey, 32768, "5/4003/0/0", ""},
        {"foreign bytes", pattern(72), key, 32768, "5/4003/0/0", ""},
        {"less than a header", prefix(ten.stream, 55), key, 32768, "5/4004/0/0", ""},
        {"one block", prefix(ten.stream, 8), key, 32768, "5/4004/0/0", ""},
        {"header and part of the data", prefix(ten.stream, 64), key, 32768, "5/4005/0/0", ""},
        {"cut inside the last block", prefix(ten.stream, 69), key, 32768, "5/4005/0/0", ""},
        {"blocks appended in the last chunk", concat(ten.stream, prefix(extraBlocks, 16)), key, 32768, "0/0/0/0",
         ten.plain},
        {"stray bytes appended", concat(ten.stream, prefix(extraBlocks, 3)), key, 32768, "0/0/0/0", ten.plain},
        {"blocks appended beyond the last chunk", concat(ten.stream, extraBlocks), key, 64, "5/61/0/0", ten.plain},
        {"a header that announces no data", vectorFor("").stream, keyFor("k3Y"), 32768, "5/61/0/0", ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SRun run = decryptBytes(c.stream, c.key, {c.bufferSize});
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(asText(run.out), c.written);
    }
}

TEST(BlowfishCbcStream, RefusedJobsChangeNothingAndCallNothing)
{
    const Bytes key(56, 1);
    ScriptedInStream in("data");
    RecordingOutStream out;
    struct SCase {
        const char* name;
        ScriptedInStream* in;
        RecordingOutStream* out;
        Bytes key;
        Bytes iv;
        std::uint32_t bufferSize;
        const char* result;
    };
    const SCase cases[] = {
        {"no input", nullptr, &out, key, zeroIv, 32768, "5/17/0/0"},
        {"no output", &in, nullptr, key, zeroIv, 32768, "5/18/0/0"},
        {"buffer below a block", &in, &out, key, zeroIv, 7, "5/4060/0/0"},
        {"short key", &in, &out, Bytes(55, 1), zeroIv, 32768, "5/4040/0/0"},
        {"long IV", &in, &out, key, Bytes(9, 0), 32768, "5/4041/0/0"},
    };
    BlowfishCbcEncryptor encryptor;
    BlowfishCbcDecryptor decryptor;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCallback callback;
        EXPECT_EQ(describe(encryptor.encrypt(c.in, c.out, c.key, c.iv, c.bufferSize, 400, false, &callback, nullptr)),
                  c.result);
        EXPECT_EQ(describe(decryptor.decrypt(c.in, c.out, c.key, c.iv, c.bufferSize, 400, &callback, nullptr)),
                  c.result);
        EXPECT_TRUE(callback.events.empty());
    }
    EXPECT_EQ(in.reads(), 0u);
    EXPECT_TRUE(out.bytes().empty());

    // Hash ids whose digests are no key: refused before any run.
    RecordingCallback callback;
    EXPECT_EQ(describe(encryptor.encryptWithPassword(&in, &out, "pw", 11, zeroIv, 32768, 400, false, &callback,
                                                     nullptr)),
              "5/4040/0/0");
    EXPECT_EQ(describe(decryptor.decryptWithPassword(&in, &out, "pw", 100, &callback, nullptr)), "5/700/5/4042");
    EXPECT_TRUE(callback.events.empty());
}

TEST(BlowfishCbcStream, ShortAndFailingReadsNeverPadTheData)
{
    const Bytes key = pattern(56);
    const std::string data(100, 'd');
    struct SCase {
        const char* name;
        ScriptedInStream in;
        const char* result;
    };
    SCase cases[] = {
        {"stalls after 20 bytes", ScriptedInStream(data).chunk(10).stallAfter(20), "5/60/0/0"},
        {"fails after 20 bytes", ScriptedInStream(data).chunk(10).failAfter(20, {1, 30}), "5/60/1/30"},
    };
    for (SCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingOutStream out;
        BlowfishCbcEncryptor encryptor;
        RecordingCallback callback;
        EXPECT_EQ(describe(encryptor.encrypt(&c.in, &out, key, zeroIv, 64, 0, false, &callback, nullptr)),
                  c.result);
        // The first 64-byte chunk needs 8 data bytes, the second stalls at 20 of 64.
        EXPECT_EQ(out.bytes().size(), 64u);
        EXPECT_EQ(callback.events.back(), std::string("finished ") + c.result);
    }

    // The same for a stream that an encryption wrote.
    const Bytes stream = encryptBytes(asBytes(data), key).out;
    ASSERT_EQ(stream.size(), 160u);
    ScriptedInStream in(asText(stream));
    in.chunk(10).stallAfter(100);
    RecordingOutStream out;
    BlowfishCbcDecryptor decryptor;
    EXPECT_EQ(describe(decryptor.decrypt(&in, &out, key, zeroIv, 64, 0, nullptr, nullptr)), "5/60/0/0");
    EXPECT_EQ(asText(out.bytes()), data.substr(0, 8));
}

// Takes at most `limit` bytes of every write.
class ShortWriter : public quarvel::io::internal::IOStream<char> {
public:
    explicit ShortWriter(std::int32_t limit) : m_limit(limit) {}
    std::int32_t write(const std::uint8_t*, std::int32_t size) override { return std::min(size, m_limit); }
    SErrorCode lastError() const override { return {}; }

private:
    std::int32_t m_limit;
};

TEST(BlowfishCbcStream, WritesThatFailOrFallShortEndTheRun)
{
    const Bytes key = pattern(56);
    const Bytes plain = pattern(200);
    const Bytes stream = encryptBytes(plain, key).out;
    BlowfishCbcEncryptor encryptor;
    BlowfishCbcDecryptor decryptor;

    RecordingOutStream refusing;
    refusing.failAfter(64, {1, 112});
    ScriptedInStream plainIn(asText(plain));
    EXPECT_EQ(describe(encryptor.encrypt(&plainIn, &refusing, key, zeroIv, 64, 400, false, nullptr, nullptr)),
              "5/61/1/112");
    EXPECT_EQ(refusing.bytes().size(), 64u);

    ShortWriter shortWriter(10);
    ScriptedInStream again(asText(plain));
    EXPECT_EQ(describe(encryptor.encrypt(&again, &shortWriter, key, zeroIv, 64, 400, false, nullptr, nullptr)),
              "5/61/0/0");
    ScriptedInStream stored(asText(stream));
    EXPECT_EQ(describe(decryptor.decrypt(&stored, &shortWriter, key, zeroIv, 64, 400, nullptr, nullptr)),
              "5/61/0/0");
}

// Takes every write whole and remembers how large each one was.
class WriteSizes : public quarvel::io::internal::IOStream<char> {
public:
    std::int32_t write(const std::uint8_t* data, std::int32_t size) override
    {
        sizes.push_back(size);
        bytes.insert(bytes.end(), data, data + size);
        return size;
    }
    SErrorCode lastError() const override { return {}; }

    std::vector<std::int32_t> sizes;
    Bytes bytes;
};

TEST(BlowfishCbcStream, ChunkSizeRoundsTheBufferSizeUpToBlocksAndAHeader)
{
    const Bytes key = pattern(56);
    const Bytes plain = pattern(200); // 256 bytes encrypted
    using Sizes = std::vector<std::int32_t>;
    struct SCase {
        std::uint32_t bufferSize;
        Sizes encryptWrites; // header chunk first
        Sizes decryptWrites; // the header is not written
    };
    const SCase cases[] = {
        {8, {56, 56, 56, 56, 32}, {56, 56, 56, 32}},
        {56, {56, 56, 56, 56, 32}, {56, 56, 56, 32}},
        {57, {72, 72, 72, 40}, {16, 72, 72, 40}},
        {60, {72, 72, 72, 40}, {16, 72, 72, 40}},
        {64, {64, 64, 64, 64}, {8, 64, 64, 64}},
        {65, {72, 72, 72, 40}, {16, 72, 72, 40}},
        {71, {72, 72, 72, 40}, {16, 72, 72, 40}},
        {73, {80, 80, 80, 16}, {24, 80, 80, 16}},
        {32768, {256}, {200}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.bufferSize);
        ScriptedInStream in(asText(plain));
        WriteSizes encrypted;
        BlowfishCbcEncryptor encryptor;
        ASSERT_EQ(describe(encryptor.encrypt(&in, &encrypted, key, zeroIv, c.bufferSize, 400, false, nullptr,
                                             nullptr)),
                  "0/0/0/0");
        EXPECT_EQ(encrypted.sizes, c.encryptWrites);

        ScriptedInStream stored(asText(encrypted.bytes));
        WriteSizes decrypted;
        BlowfishCbcDecryptor decryptor;
        ASSERT_EQ(describe(decryptor.decrypt(&stored, &decrypted, key, zeroIv, c.bufferSize, 400, nullptr, nullptr)),
                  "0/0/0/0");
        EXPECT_EQ(decrypted.sizes, c.decryptWrites);
        EXPECT_TRUE(decrypted.bytes == plain);
    }
}

TEST(BlowfishCbcStream, ProgressIsThrottledByTheClock)
{
    const Bytes key = pattern(56);
    const Bytes plain = pattern(100001);
    RecordingCallback callback;
    int user = 0;

    // Chunks of 32768 written: the header chunk (no report), then two full
    // chunks and the padded rest of 1753 + 7 bytes. Reports count the bytes
    // written after the header, padding included.
    FakeClock encryptClock({1000, 1000, 2000});
    BlowfishCbcEncryptor encryptor(encryptClock);
    ScriptedInStream in(asText(plain));
    RecordingOutStream out;
    ASSERT_EQ(describe(encryptor.encrypt(&in, &out, key, zeroIv, 32768, 0, false, &callback, &user)), "0/0/0/0");
    EXPECT_EQ(callback.events, (std::vector<std::string>{"started", "progress 65480 65.4793",
                                                         "progress 100008 100.007", "finished 0/0/0/0"}));
    EXPECT_EQ(encryptClock.reads(), 3);
    EXPECT_EQ(callback.users, std::vector<void*>(4, &user));

    // Decryption reports the encrypted bytes taken so far; 400 ms apart.
    callback.events.clear();
    FakeClock decryptClock({1000, 1200, 1401});
    BlowfishCbcDecryptor decryptor(decryptClock);
    ScriptedInStream stored(asText(out.bytes()));
    RecordingOutStream plainOut;
    ASSERT_EQ(describe(decryptor.decrypt(&stored, &plainOut, key, zeroIv, 32768, 400, &callback, nullptr)),
              "0/0/0/0");
    EXPECT_EQ(callback.events, (std::vector<std::string>{"started", "progress 65536 65.4941", "progress 100064 100",
                                                         "finished 0/0/0/0"}));
    EXPECT_TRUE(plainOut.bytes() == plain);
    EXPECT_EQ(encryptor.getProgress(), 0.0f);
}

// The output then holds only the chunks written before the cancel: the run
// must not report success.
TEST(BlowfishCbcStream, CancelEndsTheRunAsCanceledWithTheChunksWritten)
{
    const Bytes key = pattern(56);
    const Bytes plain = pattern(300);
    BlowfishCbcEncryptor encryptor;
    encryptor.cancel(); // before a run: no effect
    ScriptedStream in(plain);
    in.beforeRead = [&](std::size_t index) {
        if (index == 1)
            encryptor.cancel();
    };
    RecordingOutStream out;
    RecordingCallback callback;
    EXPECT_EQ(describe(encryptor.encrypt(&in, &out, key, zeroIv, 64, 0, false, &callback, nullptr)), "5/1004/0/0");
    EXPECT_EQ(out.bytes().size(), 128u);
    EXPECT_EQ(callback.events, (std::vector<std::string>{"started", "finished canceled 5/1004/0/0"}));
    EXPECT_FALSE(encryptor.isRunning());

    // Canceled as it starts: not even the header is written.
    ScriptedStream again(plain);
    RecordingOutStream nothing;
    callback.events.clear();
    callback.onStarted = [&] { encryptor.cancel(); };
    EXPECT_EQ(describe(encryptor.encrypt(&again, &nothing, key, zeroIv, 64, 0, false, &callback, nullptr)),
              "5/1004/0/0");
    EXPECT_TRUE(nothing.bytes().empty());
    EXPECT_EQ(callback.events, (std::vector<std::string>{"started", "finished canceled 5/1004/0/0"}));
    callback.onStarted = nullptr;

    const Bytes stream = encryptBytes(plain, key).out;
    BlowfishCbcDecryptor decryptor;
    ScriptedStream stored(stream);
    stored.beforeRead = [&](std::size_t index) {
        if (index == 2)
            decryptor.cancel();
    };
    RecordingOutStream plainOut;
    callback.events.clear();
    EXPECT_EQ(describe(decryptor.decrypt(&stored, &plainOut, key, zeroIv, 64, 0, &callback, nullptr)),
              "5/1004/0/0");
    EXPECT_EQ(plainOut.bytes(), prefix(plain, 8 + 64 + 64));
    EXPECT_EQ(callback.events.back(), "finished canceled 5/1004/0/0");
}

TEST(BlowfishCbcStream, CancelFromAnotherThread)
{
    const Bytes key = pattern(56);
    BlowfishCbcDecryptor decryptor;
    const Bytes stream = encryptBytes(pattern(1000), key).out;
    ScriptedStream stored(stream);
    std::promise<void> reading, canceled;
    stored.beforeRead = [&](std::size_t index) {
        if (index != 1)
            return;
        reading.set_value();
        canceled.get_future().wait();
    };
    RecordingOutStream out;
    RecordingCallback callback;
    std::string result;
    std::thread runner(
        [&] { result = describe(decryptor.decrypt(&stored, &out, key, zeroIv, 64, 0, &callback, nullptr)); });
    reading.get_future().wait();
    EXPECT_TRUE(decryptor.isRunning());
    decryptor.cancel();
    canceled.set_value();
    runner.join();
    EXPECT_EQ(result, "5/1004/0/0");
    EXPECT_EQ(out.bytes().size(), 8u + 64u);
    EXPECT_EQ(callback.events.back(), "finished canceled 5/1004/0/0");
    EXPECT_FALSE(decryptor.isRunning());
}

TEST(BlowfishCbcStream, OneRunAtATimeAndRunsAfterFailures)
{
    const Bytes key = pattern(56);
    const Bytes plain = pattern(100);
    BlowfishCbcEncryptor encryptor;

    ScriptedStream in(plain);
    std::string nested;
    in.beforeRead = [&](std::size_t) {
        EXPECT_TRUE(encryptor.isRunning());
        ScriptedInStream other("x");
        RecordingOutStream sink;
        nested = describe(encryptor.encrypt(&other, &sink, key, false, nullptr, nullptr));
    };
    RecordingOutStream out;
    EXPECT_EQ(describe(encryptor.encrypt(&in, &out, key, false, nullptr, nullptr)), "0/0/0/0");
    EXPECT_EQ(nested, "5/8/0/0");
    EXPECT_FALSE(encryptor.isRunning());

    // A failed read, then an exception from the stream: each releases the key,
    // so the next run works.
    ScriptedStream failing(plain);
    failing.failRead(0, {1, 30});
    RecordingOutStream sink;
    EXPECT_EQ(describe(encryptor.encrypt(&failing, &sink, key, false, nullptr, nullptr)), "5/60/1/30");
    ScriptedStream throwing(plain);
    throwing.beforeRead = [](std::size_t) { throw std::runtime_error("stream broke"); };
    EXPECT_EQ(describe(encryptor.encrypt(&throwing, &sink, key, false, nullptr, nullptr)), "53/6/5/4020");
    EXPECT_EQ(encryptWith(encryptor, plain, key).out, out.bytes());

    BlowfishCbcDecryptor decryptor;
    ScriptedStream throwingStored(out.bytes());
    throwingStored.beforeRead = throwing.beforeRead;
    EXPECT_EQ(describe(decryptor.decrypt(&throwingStored, &sink, key, nullptr, nullptr)), "53/6/5/4021");
    EXPECT_EQ(decryptWith(decryptor, out.bytes(), key).out, plain);
}

TEST(BlowfishCbcStream, EmptyInputWritesNothing)
{
    const Bytes key = pattern(56);
    RecordingCallback callback;
    ScriptedInStream in("");
    RecordingOutStream out;
    BlowfishCbcEncryptor encryptor;
    BlowfishCbcDecryptor decryptor;
    EXPECT_EQ(describe(encryptor.encrypt(&in, &out, key, false, &callback, nullptr)), "0/0/0/0");
    EXPECT_EQ(describe(decryptor.decrypt(&in, &out, key, &callback, nullptr)), "0/0/0/0");
    EXPECT_TRUE(out.bytes().empty());
    EXPECT_EQ(callback.events,
              (std::vector<std::string>{"started", "finished 0/0/0/0", "started", "finished 0/0/0/0"}));
}

} // namespace
