// A save puts the new settings file on the disk before it takes the old one's
// place, and then the folder, so that the new file lasts. When the disk fails
// either step the user is told; until the new file is in place the old one
// stays as it was. A save never writes a file the next start cannot read.
#include "own_config_folder.h"
#include "settings_log_capture.h"

#include "app/settings/app_settings.h"
#include "app/settings/settings_file.h"
#include "app/settings/settings_notices.h"
#include "app/settings/stored_values.h"
#include "support/failing_disk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quarvel::settings;
using testsupport::EFailingCall;

namespace {

const QByteArray oldSettings = "[General]\nNetProxyServer=proxy.lan\n";

struct FailingDiskCase {
    const char* name;
    EFailingCall call;
    bool replaced; // whether the new file took the old one's place
    const char* logged;
};

void PrintTo(const FailingDiskCase& c, std::ostream* os)
{
    *os << c.name;
}

class SaveOnAFailingDisk : public ::testing::TestWithParam<FailingDiskCase> {
};

} // namespace

TEST_P(SaveOnAFailingDisk, IsToldAndTheOldFileStaysUntilTheNewOneIsOnTheDisk)
{
    OwnConfigFolder own;
    own.write(oldSettings);
    takeNotices();
    SettingsLogCapture log;
    bool committed = true;
    const std::string unavailable = testsupport::runOnFailingDisk(GetParam().call, EIO, [&committed] {
        CAppSettings settings;
        writeLocaleId(settings, 1031);
        committed = settings.commit();
    });
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;

    EXPECT_FALSE(committed);
    if (GetParam().replaced)
        EXPECT_EQ(own.bytes(), QByteArray("[General]\nLocaleId=1031\nNetProxyServer=proxy.lan\n"));
    else
        EXPECT_EQ(own.bytes(), oldSettings);
    EXPECT_EQ(QDir(own.folder()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("Brevinor.conf"), QStringLiteral("Brevinor.conf.save-lock")}));
    const std::vector<SSettingsNotice> notices = takeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, ENoticeKind::NotSaved);
    EXPECT_EQ(notices[0].path, own.file());
    EXPECT_EQ(notices[0].reason, (SErrorCode{1, 30}));
    EXPECT_TRUE(log.logged("The settings could not be saved to " + own.file().toStdString() + ": "));
    EXPECT_TRUE(log.logged(std::string("(error: 1/30); ") + GetParam().logged));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SaveOnAFailingDisk,
    ::testing::Values(FailingDiskCase{"TheNewFileCannotBeFlushed", EFailingCall::FlushToDisk, false,
                                      "the file is left as it was"},
                      FailingDiskCase{"ItsFolderCannotBeFlushed", EFailingCall::OpenFolder, true,
                                      "the new file may be lost if the system stops now"}),
    [](const ::testing::TestParamInfo<FailingDiskCase>& info) { return std::string(info.param.name); });

namespace {

// A file near the size limit: one of the program's keys, and foreign sections
// padded to `size` bytes; then what a save that adds "LocaleId" makes of it.
struct NearTheLimit {
    QByteArray file;
    QByteArray saved;
};

// With `manySections`, 12,000 sections of one key each come first, without
// the blank line the writer puts between sections.
NearTheLimit nearTheLimit(qint64 size, bool manySections = false)
{
    const QByteArray head = "[General]\nNetProxyServer=proxy.lan\n";
    const QByteArray savedHead = "[General]\nLocaleId=1031\nNetProxyServer=proxy.lan\n\n";
    QByteArray sections;
    QByteArray savedSections;
    for (int i = 0; manySections && i < 12000; ++i) {
        const QByteArray section = "[S" + QByteArray::number(i).rightJustified(5, '0') + "]\nk=v\n";
        sections += section;
        savedSections += '\n' + section;
    }
    QByteArray foreign = "[Foreign]\npad=";
    foreign += QByteArray(static_cast<int>(size - head.size() - sections.size() - foreign.size() - 1), 'x') + '\n';
    return {head + sections + foreign, savedHead + foreign + savedSections};
}

struct NearTheLimitCase {
    const char* name;
    NearTheLimit bytes;
    bool saved;
};

void PrintTo(const NearTheLimitCase& c, std::ostream* os)
{
    *os << c.name;
}

class SaveNearTheSizeLimit : public ::testing::TestWithParam<NearTheLimitCase> {
};

// The file as the next start reads it: a fresh store on a copy.
QVariant readAfresh(const QString& file, const char* key)
{
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("Brevinor.conf"));
    EXPECT_TRUE(QFile::copy(file, copy));
    return QSettings(copy, settingsFileFormat()).value(QLatin1String(key));
}

} // namespace

// What a save writes, the next start reads: a save whose file the reader
// would set aside for its size is refused and told, and the old file stays.
TEST_P(SaveNearTheSizeLimit, WritesOnlyWhatTheNextStartReads)
{
    const NearTheLimitCase& c = GetParam();
    OwnConfigFolder own;
    own.write(c.bytes.file);
    takeNotices();
    SettingsLogCapture log;
    bool committed = false;
    {
        CAppSettings settings;
        writeLocaleId(settings, 1031);
        committed = settings.commit();
    }
    EXPECT_EQ(committed, c.saved);
    EXPECT_TRUE(own.bytes() == (c.saved ? c.bytes.saved : c.bytes.file)) << own.bytes().size() << " bytes";
    EXPECT_EQ(readAfresh(own.file(), "NetProxyServer").toString(), QStringLiteral("proxy.lan"));
    EXPECT_EQ(readAfresh(own.file(), "LocaleId").toString(), c.saved ? QStringLiteral("1031") : QString());
    const std::vector<SSettingsNotice> notices = takeNotices();
    if (c.saved) {
        EXPECT_TRUE(notices.empty());
        EXPECT_TRUE(log.errors().empty());
        return;
    }
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, ENoticeKind::NotSaved);
    EXPECT_EQ(notices[0].reason, (SErrorCode{1, 223}));
    EXPECT_EQ(log.errors(), std::vector<std::string>{"The settings could not be saved to " + own.file().toStdString()
                                                     + ": The file size exceeds the limit allowed and cannot be "
                                                       "saved. (error: 1/223); the file is left as it was"});
}

namespace {

const qint64 largest = maxSettingsFileBytes;
const qint64 growth = 15; // "LocaleId=1031" and the blank line before [Foreign]

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Table, SaveNearTheSizeLimit,
    ::testing::Values(
        NearTheLimitCase{"ItsFileIsTheLargestTheReaderTakes", nearTheLimit(largest - growth), true},
        NearTheLimitCase{"ItsFileWouldBeOneByteLarger", nearTheLimit(largest - growth + 1), false},
        NearTheLimitCase{"TheFileIsOneByteUnderTheLimit", nearTheLimit(largest - 1), false},
        NearTheLimitCase{"ManySectionsStillFit", nearTheLimit(largest - growth - 12000, true), true},
        NearTheLimitCase{"TheBlankLinesBetweenManySectionsMakeItTooLarge", nearTheLimit(largest - 12000, true), false}),
    [](const ::testing::TestParamInfo<NearTheLimitCase>& info) { return std::string(info.param.name); });
