#include "crypto/hash_selection.h"
#include "foundation/log/logger.h"
#include "hash_test_doubles.h"
#include "support/file_writer_thread.h"
#include "support/special_files.h"
#include "support/tool_digest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <unistd.h>

using quarvel::crypto::calculateHash;
using quarvel::crypto::getHashCalculator;
using quarvel::crypto::IHash;
using hashtest::describe;
namespace fs = std::filesystem;
namespace lg = quarvel::logger;
using testsupport::toolDigest;

namespace {

const SError ok{};

// Keeps every line logged while a test runs.
class RecordingAppender : public lg::internal::LogAppender<char> {
public:
    static constexpr std::uint64_t appenderId = 0x5E1EC7;
    RecordingAppender() : LogAppender(appenderId) {}
    void write(std::uint64_t, std::uint32_t, std::uint32_t, lg::ELogLevel, const char* tag, const char* text,
               std::uint32_t) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        lines.push_back(std::string(tag) + ": " + text);
    }
    bool deleteOnRemove() override { return true; }

    static inline std::mutex mutex;
    static inline std::vector<std::string> lines;
};

class HashSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* sender = lg::internal::LogSender<char>::instance();
        sender->setMaxLevel(lg::Error);
        lg::internal::LogAppenders<char>::_TAppenderOpt entry;
        if (sender->appenders.find(RecordingAppender::appenderId, entry))
            sender->appenders.enable(RecordingAppender::appenderId, true);
        else
            sender->appenders.add(new RecordingAppender);
        RecordingAppender::lines.clear();
        dir = fs::temp_directory_path() / ("brevinor-hash-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        lg::internal::LogSender<char>::instance()->appenders.enable(RecordingAppender::appenderId, false);
        fs::remove_all(dir);
    }

    static std::vector<std::string> logged() { return RecordingAppender::lines; }

    // Byte i of the file is i % 251, as in file_digests.txt.
    std::string writeFile(const std::string& name, std::size_t size)
    {
        const fs::path path = dir / fs::u8path(name);
        std::ofstream out(path, std::ios::binary);
        for (std::size_t i = 0; i < size; ++i)
            out.put(static_cast<char>(i % 251));
        return path.u8string();
    }

    static thisapp::SHashData jobFor(const std::string& path)
    {
        thisapp::SHashData job;
        job.path = path;
        return job;
    }

    fs::path dir;
};

std::size_t openDescriptors()
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

std::string hexOf(const IHash& calculator)
{
    std::string hex;
    EXPECT_EQ(describe(calculator.getHash(hex)), describe(ok));
    return hex;
}

TEST_F(HashSelection, CalculatorForEachIdentifier)
{
    const auto sha256 = getHashCalculator(1, 11);
    ASSERT_TRUE(sha256);
    EXPECT_EQ(sha256->getLibraryType(), 1);
    EXPECT_EQ(sha256->getAlgorithmId(), 11);
    EXPECT_EQ(sha256->getDigestSize(), 32);

    const auto skein = getHashCalculator(300, 110);
    ASSERT_TRUE(skein);
    EXPECT_EQ(skein->getLibraryType(), 300);
    EXPECT_EQ(skein->getAlgorithmId(), 110);
    EXPECT_EQ(skein->getDigestSize(), 128);

    EXPECT_NE(getHashCalculator(300, 110).get(), getHashCalculator(300, 110).get());
    for (const auto& id : quarvel::crypto::hashAlgCatalogue)
        EXPECT_TRUE(getHashCalculator(id.libraryType, id.algorithmId)) << id.algorithmId;
    EXPECT_TRUE(logged().empty());
}

TEST_F(HashSelection, RefusedIdentifiersAreLogged)
{
    struct Case {
        std::int32_t libraryType;
        std::int32_t id;
        std::string line;
    };
    const Case cases[] = {
        {300, 11, "getHashCalculator: Failed to load cryptographic engine (sk). Error: 5/70"},
        {1, 100, "getHashCalculator: Failed to load cryptographic engine (cpp). Error: 5/70"},
        {1, 302, "getHashCalculator: Failed to load cryptographic engine (cpp). Error: 5/70"},
        {10, 11, "getHashCalculator: Undefined library type: 10"},
        {0, 0, "getHashCalculator: Undefined library type: 0"},
        {-300, 105, "getHashCalculator: Undefined library type: -300"},
    };
    for (const Case& c : cases) {
        RecordingAppender::lines.clear();
        EXPECT_FALSE(getHashCalculator(c.libraryType, c.id)) << c.libraryType << "/" << c.id;
        EXPECT_EQ(logged(), std::vector<std::string>{c.line});
    }
}

TEST_F(HashSelection, RefusalsBeforeTheFileIsOpened)
{
    hashtest::RecordingCallback callback;
    EXPECT_EQ(describe(calculateHash(jobFor(""), nullptr, &callback)), "5/4006/0/0");
    EXPECT_EQ(describe(calculateHash(jobFor(""), getHashCalculator(300, 105), &callback)), "5/200/0/0");
    EXPECT_TRUE(callback.events.empty());
    EXPECT_EQ(logged(), (std::vector<std::string>{"calculateHash: Cryptographic engine is not loaded",
                                                  "calculateHash: File not defined"}));
}

TEST_F(HashSelection, FilesThatDoNotOpen)
{
    const std::string folder = (dir / "folder").u8string();
    fs::create_directories(folder);
    // Root reads a mode-000 file; this procfs file refuses reading to everybody.
    std::string unreadable = "/proc/sys/vm/drop_caches";
    if (::geteuid() != 0) {
        unreadable = writeFile("locked.bin", 10);
        fs::permissions(unreadable, fs::perms::none);
    }
    // Not files whose size is their content: read by that size each would
    // give the digest of nothing as success.
    testsupport::FifoWithContent fifo;
    testsupport::BoundSocket socket((dir / "socket").u8string());
    struct Case {
        std::string path;
        std::string result;
    };
    const Case cases[] = {
        {fifo.path(), "1/50/0/0"},
        {testsupport::endlessDevice, "1/50/0/0"},
        {socket.path(), "1/50/0/0"},
        {testsupport::procFileWithText, "1/50/0/0"},
        {testsupport::sysfsFileWithText, "1/50/0/0"},
        {(dir / "missing.bin").u8string(), "1/2/0/0"},
        {(dir / "no-folder" / "missing.bin").u8string(), "1/3/0/0"},
        {folder, "1/5/0/0"},
        {unreadable, "1/5/0/0"},
        {(dir / "missing-\xC3\x28.bin").u8string(), "1/2/0/0"}, // not UTF-8, and missing
        // The system would read the name only up to the NUL and open the file before it.
        {writeFile("present.bin", 10) + std::string("\0.gone", 6), "5/5/0/0"},
    };
    const std::size_t descriptors = openDescriptors();
    for (const Case& c : cases) {
        RecordingAppender::lines.clear();
        hashtest::RecordingCallback callback;
        const auto calculator = getHashCalculator(300, 105);
        EXPECT_EQ(describe(calculateHash(jobFor(c.path), calculator, &callback)), c.result) << c.path;
        EXPECT_TRUE(callback.events.empty()) << c.path;
        const std::string text = c.result.substr(0, c.result.find("/0/0"));
        EXPECT_EQ(logged(), std::vector<std::string>{"calculateHash: Failed to open file. Error: " + text});
        EXPECT_FALSE(calculator->isRunning());
    }
    EXPECT_EQ(openDescriptors(), descriptors);
}

std::map<std::string, std::string> fileDigests(std::size_t size)
{
    std::ifstream in(BREVINOR_TEST_DATA_DIR "/skein/file_digests.txt");
    std::map<std::string, std::string> digests;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::size_t n = 0;
        std::string name, digest;
        if (line.empty() || line[0] == '#' || !(fields >> n >> name >> digest) || n != size)
            continue;
        digests[name] = digest;
    }
    return digests;
}

TEST_F(HashSelection, RealFilesEndToEnd)
{
    const std::size_t descriptors = openDescriptors();
    struct Case {
        std::string name;
        std::size_t size;
    };
    const Case cases[] = {
        {"empty.bin", 0},
        {"one.bin", 1},
        {"block.bin", 32768},
        {"block-and-one.bin", 32769},
        {"few-mib.bin", 3 * 1024 * 1024 + 12345},
        {"d\xC3\xA9j\xC3\xA0-\xF0\x9D\x84\x9E-\xF0\x9F\x98\x80.bin", 32769}, // déjà-𝄞-😀: astral characters
        // Names that are not UTF-8: a Linux file name is bytes.
        {"\xFF.bin", 1},
        {"a\xC3\x28\xED\xA0\x80\xC0\xAF\xE2\x82.bin", 32769},
    };
    for (const Case& c : cases) {
        const std::string path = writeFile(c.name, c.size);
        const auto expected = fileDigests(c.size);
        ASSERT_EQ(expected.size(), 4u) << c.size;
        for (const auto& [name, digest] : expected) {
            SCOPED_TRACE(name + " of " + c.name);
            std::int32_t id = 0;
            ASSERT_TRUE(quarvel::crypto::findHashAlgIdByName(id, name));
            const auto calculator = getHashCalculator(id >= 100 && id <= 110 ? 300 : 1, id);
            hashtest::RecordingCallback callback;
            EXPECT_EQ(describe(calculateHash(jobFor(path), calculator, &callback)), describe(ok));
            EXPECT_EQ(hexOf(*calculator), digest);
            ASSERT_GE(callback.events.size(), 2u);
            EXPECT_EQ(callback.events.front(), "started");
            EXPECT_EQ(callback.events.back(), "finished 0/0/0/0");
            if (c.size == 0) {
                EXPECT_EQ(callback.events.size(), 2u) << "no progress for an empty file";
            }
        }
        fs::remove(fs::u8path(path));
        EXPECT_FALSE(fs::exists(fs::u8path(path)));
    }
    EXPECT_EQ(openDescriptors(), descriptors);
    EXPECT_TRUE(logged().empty());
}

TEST_F(HashSelection, ProgressReportsWholeBlocks)
{
    const std::size_t size = 3 * 1024 * 1024 + 12345;
    const std::string path = writeFile("progress.bin", size);
    const auto calculator = getHashCalculator(300, 105);
    hashtest::RecordingCallback callback;
    EXPECT_EQ(describe(calculateHash(jobFor(path), calculator, &callback)), describe(ok));

    ASSERT_GE(callback.events.size(), 3u);
    std::int64_t previous = 0;
    for (std::size_t i = 1; i + 1 < callback.events.size(); ++i) {
        std::istringstream fields(callback.events[i]);
        std::string word;
        std::int64_t processed = 0;
        float percent = 0;
        fields >> word >> processed >> percent;
        EXPECT_EQ(word, "progress");
        if (i == 1) {
            EXPECT_EQ(processed, 32768) << "the first block is reported at once";
        }
        EXPECT_GT(processed, previous);
        EXPECT_TRUE(processed % 32768 == 0 || processed == std::int64_t(size)) << processed;
        EXPECT_NEAR(percent, 100.0 * double(processed) / double(size), 1e-3);
        previous = processed;
    }
    EXPECT_EQ(callback.events.back(), "finished 0/0/0/0");
}

// A writer thread appends to the file once its first block has been hashed;
// the reads are then at most a few blocks ahead, far from the size at open.
// The digest is that of the whole final file, and the progress never passes
// 100 % or goes back.
TEST_F(HashSelection, AFileThatGrowsWhileItIsReadIsHashedToItsEnd)
{
    const std::size_t sizeAtOpen = 4 * 1024 * 1024 + 3;
    const std::size_t appended = 1024 * 1024 + 5;
    const std::string path = writeFile("growing.bin", sizeAtOpen);
    const auto calculator = getHashCalculator(1, 11);
    hashtest::RecordingCallback callback;
    SError result;
    {
        testsupport::FileWriterThread writer(path, std::string(appended, 'g'));
        callback.onProgress = [&](std::int64_t) { writer.appendAndWait(); };
        result = calculateHash(jobFor(path), calculator, &callback);
    }

    EXPECT_EQ(describe(result), describe(ok));
    ASSERT_EQ(fs::file_size(path), sizeAtOpen + appended);
    EXPECT_EQ(hexOf(*calculator), toolDigest("sha256sum", QString::fromStdString(path)).toStdString());
    float previous = 0.0f;
    for (std::size_t i = 1; i + 1 < callback.events.size(); ++i) {
        const std::string& line = callback.events[i];
        const float percent = std::stof(line.substr(line.rfind(' ') + 1));
        EXPECT_GE(percent, previous) << line;
        EXPECT_LE(percent, 100.0f) << line;
        previous = percent;
    }
}

// Cut to half its size once its first block has been hashed, the file ends
// long before the size it had when it was opened: that is a failed read, not
// the digest of its beginning.
TEST_F(HashSelection, AFileThatShrinksWhileItIsReadFails)
{
    const std::size_t sizeAtOpen = 4 * 1024 * 1024 + 3;
    const std::string path = writeFile("shrinking.bin", sizeAtOpen);
    const auto calculator = getHashCalculator(1, 11);
    hashtest::RecordingCallback callback;
    callback.onProgress = [&](std::int64_t processed) {
        if (processed == 32768)
            fs::resize_file(path, sizeAtOpen / 2);
    };
    EXPECT_EQ(describe(calculateHash(jobFor(path), calculator, &callback)), "0/0/5/60");
    EXPECT_EQ(hexOf(*calculator), std::string(64, '0'));
}

TEST_F(HashSelection, CancelFromTheProgressCallback)
{
    const std::size_t sizes[] = {
        // Canceled with blocks left: the calculation stops before the next block.
        3 * 1024 * 1024 + 12345,
        // Canceled after the last block of the size at open: the file may have
        // grown, so the read that would find its end is a block like any other.
        32768,
    };
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const std::string path = writeFile("cancel.bin", size);
        const auto calculator = getHashCalculator(300, 105);
        hashtest::RecordingCallback callback;
        callback.onProgress = [&](std::int64_t) { calculator->cancel(); };
        const SError result = calculateHash(jobFor(path), calculator, &callback);
        EXPECT_EQ(describe(result), "5/1004/0/0");
        ASSERT_EQ(callback.events.size(), 3u);
        EXPECT_EQ(callback.events[1].substr(0, 15), "progress 32768 ");
        EXPECT_EQ(callback.events[2], "finished canceled 5/1004/0/0");
        EXPECT_EQ(hexOf(*calculator), std::string(128, '0'));
        EXPECT_FALSE(calculator->isRunning());
    }
}

} // namespace
