// A save puts the new settings file on the disk before it takes the old one's
// place, and then the folder, so that the new file lasts. When the disk fails
// either step the user is told; until the new file is in place the old one
// stays as it was.
#include "own_config_folder.h"
#include "settings_log_capture.h"

#include "app/settings/app_settings.h"
#include "app/settings/settings_notices.h"
#include "app/settings/stored_values.h"
#include "support/failing_disk.h"

#include <QDir>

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
    EXPECT_EQ(QDir(own.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Brevinor.conf")});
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
