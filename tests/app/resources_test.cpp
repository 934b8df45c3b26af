#include "app/app_identity.h"
#include "app/resources_init.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <vector>

namespace {

struct ResourceCase {
    const char* path;
    std::vector<int> sizes; // icons: the square images, in stored order; pictures: width and height
    bool icon;
};

void PrintTo(const ResourceCase& c, std::ostream* os)
{
    *os << c.path;
}

struct IcoEntry {
    int size;
    int bitCount;
};

// The image directory of an icon file, read by its published layout: a
// 6-byte header (0, 1, count), then 16 bytes an image whose first byte is the
// width (0 for 256) and whose bytes 6 and 7 are the bit count.
std::vector<IcoEntry> icoDirectory(const QByteArray& data)
{
    auto word = [&data](int at) {
        return static_cast<int>(static_cast<unsigned char>(data[at]) | static_cast<unsigned char>(data[at + 1]) << 8);
    };
    std::vector<IcoEntry> entries;
    if (data.size() < 6 || word(0) != 0 || word(2) != 1)
        return entries;
    const int count = word(4);
    for (int i = 0; i < count && data.size() >= 6 + 16 * (i + 1); ++i) {
        const int at = 6 + 16 * i;
        const int width = static_cast<unsigned char>(data[at]);
        const int height = static_cast<unsigned char>(data[at + 1]);
        entries.push_back({width == height ? (width == 0 ? 256 : width) : -1, word(at + 6)});
    }
    return entries;
}

class CompiledResources : public ::testing::TestWithParam<ResourceCase> {
protected:
    static void SetUpTestSuite() { quarvel::initResources(); }
};

} // namespace

TEST_P(CompiledResources, LoadsWithItsSizes)
{
    const ResourceCase& c = GetParam();
    QFile file(c.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    if (c.icon) {
        std::vector<int> sizes;
        for (const IcoEntry& entry : icoDirectory(data)) {
            sizes.push_back(entry.size);
            EXPECT_EQ(entry.bitCount, 32) << entry.size;
        }
        EXPECT_EQ(sizes, c.sizes);
        const QIcon icon(c.path);
        ASSERT_FALSE(icon.isNull());
        for (int size : c.sizes) {
            EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
            EXPECT_EQ(icon.pixmap(size, size).size(), QSize(size, size)) << size;
        }
        // The program shows the PNG copies in place of the file: the same
        // images, pixel for pixel, and the largest one as the file's picture.
        const QIcon copies = quarvel::compiledIcon(c.path);
        EXPECT_EQ(copies.availableSizes(), icon.availableSizes());
        for (int size : c.sizes)
            EXPECT_EQ(copies.pixmap(size, size).toImage(), icon.pixmap(size, size).toImage()) << size;
        EXPECT_EQ(quarvel::compiledPicture(c.path).toImage(), QPixmap(c.path).toImage());
    } else {
        const QPixmap picture(c.path);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(c.sizes[0], c.sizes[1]));
        EXPECT_TRUE(picture.hasAlphaChannel());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CompiledResources,
    ::testing::Values(ResourceCase{":/brevinor/main.ico", {256, 128, 64, 48, 32, 24, 16}, true},
                      ResourceCase{":/brevinor/additem.ico", {32, 24, 22, 16}, true},
                      ResourceCase{":/brevinor/shortcuts.ico", {32, 24, 22, 16}, true},
                      ResourceCase{":/brevinor/algorithm.ico", {32, 24, 16}, true},
                      ResourceCase{":/brevinor/copy.ico", {32, 24, 16}, true},
                      ResourceCase{":/brevinor/email.ico", {32, 24, 16}, true},
                      ResourceCase{":/brevinor/exit.ico", {32, 24, 16}, true},
                      ResourceCase{":/brevinor/folder.ico", {32, 24, 16}, true},
                      ResourceCase{":/brevinor/help.ico", {32, 24, 16}, true},
                      ResourceCase{":/brevinor/home.ico", {32, 24, 16}, true},
                      ResourceCase{":/brevinor/settings.ico", {32, 24, 16}, true},
                      ResourceCase{":/brevinor/start.ico", {32, 24, 16}, true},
                      ResourceCase{":/brevinor/stop.ico", {32, 24, 16}, true},
                      ResourceCase{":/brevinor/ok_16_16.png", {16, 16}, false},
                      ResourceCase{":/brevinor/cancel_16_16.png", {16, 16}, false},
                      ResourceCase{":/brevinor/downarrow.png", {7, 4}, false}),
    [](const ::testing::TestParamInfo<ResourceCase>& info) {
        return QString(info.param.path).mid(11).replace('.', '_').toStdString();
    });

namespace {

// Runs a program with a time limit; its standard output, or a failure.
QByteArray runTool(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        ADD_FAILURE() << program.toStdString() << " did not finish: " << process.errorString().toStdString();
        return {};
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

} // namespace

TEST(WindowsResources, VersionBlockIconAndManifestCompileWithTheProgramsVersion)
{
    const QString resources = QStringLiteral(BREVINOR_TEST_DATA_DIR "/../../resources");
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString compiled = work.filePath("brevinor.res");
    const QString windres = QStringLiteral("x86_64-w64-mingw32-windres");
    // The host's preprocessor: only the resource compiler of the cross tools is installed.
    runTool(windres, {"--preprocessor=cpp", "--preprocessor-arg=-P", "-i", "brevinor.rc", "-O", "res", "-o", compiled},
            resources);
    const QString text = QString::fromUtf8(runTool(windres, {"-i", compiled, "-O", "rc"}, resources));
    ASSERT_FALSE(text.isEmpty());

    const QString numbers = QStringLiteral("%1, %2, %3, %4")
                                .arg(quarvel::productVersionMajor)
                                .arg(quarvel::productVersionMinor)
                                .arg(quarvel::productVersionBuild)
                                .arg(quarvel::productVersionRevision);
    const QString dotted = QString(numbers).replace(", ", ".");
    EXPECT_TRUE(text.contains("FILEVERSION " + numbers));
    EXPECT_TRUE(text.contains("PRODUCTVERSION " + numbers));
    EXPECT_TRUE(text.contains("VALUE \"FileVersion\", \"" + dotted + "\""));
    EXPECT_TRUE(text.contains("VALUE \"ProductVersion\", \"" + dotted + "\""));
    EXPECT_TRUE(text.contains("VALUE \"ProductName\", \"Brevinor\""));
    EXPECT_TRUE(text.contains("VALUE \"OriginalFilename\", \"Brevinor.exe\""));
    EXPECT_TRUE(text.contains("VALUE \"Translation\", 0x409, 1200"));
    EXPECT_TRUE(text.contains("LANGUAGE 9, 1"));
    EXPECT_EQ(text.count(QRegularExpression("^\\d+ 3 /\\* RT_ICON \\*/", QRegularExpression::MultilineOption)), 7);
    EXPECT_TRUE(text.contains("Has 7 elements"));
    EXPECT_TRUE(text.contains(QRegularExpression("^1 24 /\\* RT_MANIFEST \\*/", QRegularExpression::MultilineOption)));
}
