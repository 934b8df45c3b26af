// Hashes a file the way the application does (getHashCalculator, then
// calculateHash with a progress callback attached) and prints, per algorithm:
//   NAME HEX BYTES SECONDS MIBPS
#include "bench/bench_command_line.h"
#include "crypto/hash_catalogue.h"
#include "crypto/hash_selection.h"
#include "foundation/errors/error_records.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace quarvel;

// Keeps the latest report under a lock, as the main window's callback does.
class ProgressRecorder : public crypto::IHashCallback {
public:
    void onHashStarted(void*) override {}
    void onHashProgress(std::int64_t processed, float percent, void*) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_processed = processed;
        m_percent = percent;
    }
    void onHashFinished(bool canceled, const SError& error, void*) override
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_canceled = canceled;
        m_error = error;
    }

private:
    std::mutex m_mutex;
    std::int64_t m_processed = 0;
    float m_percent = 0.0f;
    bool m_canceled = false;
    SError m_error;
};

bool run(const SHashAlgId& id, const std::string& path, std::uint64_t bytes)
{
    const std::string name = crypto::hashAlgorithmName(id.algorithmId);
    thisapp::SHashData job;
    job.id = id;
    job.path = path;
    ProgressRecorder progress;

    const auto start = std::chrono::steady_clock::now();
    const auto calculator = crypto::getHashCalculator(id.libraryType, id.algorithmId);
    const SError result = crypto::calculateHash(job, calculator, &progress);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::string hex;
    if (!calculator || !err::isOk(result) || !err::isOk(calculator->getHash(hex))) {
        std::fprintf(stderr, "%s: failed with %s\n", name.c_str(), err::errorText(result).c_str());
        return false;
    }
    const double mibps = seconds > 0 ? static_cast<double>(bytes) / (1024.0 * 1024.0) / seconds : 0.0;
    std::printf("%s %s %llu %.6f %.1f\n", name.c_str(), hex.c_str(), static_cast<unsigned long long>(bytes), seconds,
                mibps);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bench::SCommandLine line;
    if (!bench::parseCommandLine(argc, argv, "brevinor-bench", line))
        return 2;
    const std::string& path = line.file;

    std::error_code ec;
    const auto bytes = std::filesystem::file_size(std::filesystem::u8path(path), ec);
    if (ec) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), ec.message().c_str());
        return 1;
    }

    std::vector<SHashAlgId> ids;
    if (!bench::algorithmRows(line.algorithm, ids))
        return 2;

    bool allOk = true;
    for (const SHashAlgId& id : ids)
        allOk = run(id, path, bytes) && allOk;
    return allOk ? 0 : 1;
}
