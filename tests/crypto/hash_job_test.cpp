#include "crypto/hash_job.h"

#include <gtest/gtest.h>

namespace {

void expectRecord(const thisapp::SHashData& job, const SHashAlgId& id, const std::string& path, std::uint32_t kind,
                  float percent, std::uint64_t processed, bool canceled, const SError& error)
{
    EXPECT_EQ(job.id, id);
    EXPECT_EQ(job.path, path);
    EXPECT_EQ(job.kind, kind);
    EXPECT_EQ(job.percent, percent);
    EXPECT_EQ(job.processed, processed);
    EXPECT_EQ(job.canceled, canceled);
    EXPECT_EQ(job.error, error);
}

} // namespace

TEST(HashJob, NewRecordIsTheStateBeforeAnyJob)
{
    expectRecord(thisapp::SHashData{}, {0, 0}, "", 1, 0.0f, 0, false, {0, 0, 0, 0});
    EXPECT_FALSE(thisapp::SHashData{}.file); // no file was read yet
}

// The application fills a record field by field in this order.
TEST(HashJob, FieldsInRecordOrder)
{
    const thisapp::SHashData job{{300, 105}, "/tmp/a", 7u, 42.5f, 123456789012ull, true, {5, 1004, 0, 0}, {}};
    expectRecord(job, {300, 105}, "/tmp/a", 7, 42.5f, 123456789012ull, true, {5, 1004, 0, 0});
}
