#include "i18n/locale_res_loader_tr_file.h"

#include "res_item_recorder.h"
#include "support/scoped_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

using quarvel::i18n::internal::ILocaleResLoaderCallback;
using quarvel::i18n::internal::LocaleResLoaderTrFile;

namespace {

using i18n_test::Item;
using i18n_test::Recorder;

const std::string& dataDir = i18n_test::loaderDataDir;

std::vector<Item> loadAll(const std::string& path, SErrorCode* result = nullptr)
{
    LocaleResLoaderTrFile loader;
    Recorder recorder;
    const SErrorCode rc = loader.load(path, &recorder);
    if (result)
        *result = rc;
    return recorder.items;
}

// Translation files written for one test in a folder of their own.
class TrFiles {
public:
    TrFiles() : dir(std::filesystem::temp_directory_path() / ("brevinor-tr-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~TrFiles() { std::filesystem::remove_all(dir); }

    std::string write(const std::string& name, const std::string& text) const
    {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }

    static std::string entry(const std::string& context, const std::string& source, const std::string& text)
    {
        return "@begin @context " + context + " @src " + source + " @tr " + text + " @end\n";
    }

    const std::filesystem::path dir;
};

} // namespace

TEST(TrFileLoader, IncludedEntriesComeFirstAndEachFileIsReadOnce)
{
    SErrorCode rc{9, 9};
    const auto items = loadAll(dataDir + "/main.tr", &rc);
    EXPECT_EQ(rc, (SErrorCode{0, 0}));
    const std::vector<Item> expected = {
        {"*", "Close", "Schließen"},
        {"MainWindow", "Open", "Öffnen"},
    };
    EXPECT_EQ(items, expected);
}

TEST(TrFileLoader, RelativeIncludesDoNotDependOnTheCurrentFolder)
{
    const std::vector<Item> expected = {{"*", "Close", "Schließen"}, {"MainWindow", "Open", "Öffnen"}};
    brevinor::test::ScopedCurrentDir current;
    ASSERT_TRUE(current.enter(std::filesystem::temp_directory_path()));
    EXPECT_EQ(loadAll(dataDir + "/main.tr"), expected);
    // A relative top-level path is still taken from the current folder.
    ASSERT_TRUE(current.enter(dataDir));
    EXPECT_EQ(loadAll("  main.tr\t"), expected);
}

TEST(TrFileLoader, IncludeCyclesEnd)
{
    EXPECT_EQ(loadAll(dataDir + "/cycle/self.tr"), (std::vector<Item>{{"S", "self", "selbst"}}));
    EXPECT_EQ(loadAll(dataDir + "/cycle/a.tr"),
              (std::vector<Item>{{"B", "from b", "aus b"}, {"A", "from a", "aus a"}}));
    EXPECT_EQ(loadAll(dataDir + "/cycle/b.tr"),
              (std::vector<Item>{{"A", "from a", "aus a"}, {"B", "from b", "aus b"}}));
}

// Without a cap each level of a chain of includes takes its share of the
// stack; about ten thousand levels exhaust it.
TEST(TrFileLoader, IncludesDeeperThanTheCapArePassedOver)
{
    const std::size_t cap = LocaleResLoaderTrFile::maxIncludeDepth;
    TrFiles files;
    std::vector<Item> expected;
    for (std::size_t level = 0; level < cap + 20; ++level) {
        const std::string n = std::to_string(level);
        files.write(n + ".tr", "@include \"" + std::to_string(level + 1) + ".tr\"\n" + TrFiles::entry("L", n, n));
        if (level <= cap)
            expected.insert(expected.begin(), Item{"L", n, n});
    }
    EXPECT_EQ(loadAll((files.dir / "0.tr").string()), expected);
}

// A file counts by what it is, not by how it is named: one reached again
// through a symbolic link is not read twice.
TEST(TrFileLoader, SymbolicLinkToAFileAlreadyReadIsPassedOver)
{
    TrFiles files;
    files.write("real.tr", TrFiles::entry("R", "real", "echt"));
    std::filesystem::create_symlink(files.dir / "real.tr", files.dir / "link.tr");
    const std::string top =
        files.write("top.tr", "@include \"real.tr\"\n@include \"link.tr\"\n" + TrFiles::entry("T", "top", "oben"));
    EXPECT_EQ(loadAll(top), (std::vector<Item>{{"R", "real", "echt"}, {"T", "top", "oben"}}));
    const std::string viaLink =
        files.write("top2.tr", "@include \"link.tr\"\n@include \"real.tr\"\n" + TrFiles::entry("T", "top", "oben"));
    EXPECT_EQ(loadAll(viaLink), (std::vector<Item>{{"R", "real", "echt"}, {"T", "top", "oben"}}));
}

// The system would take the name only up to the NUL and read another file.
TEST(TrFileLoader, PathWithANulInsideIsRefused)
{
    TrFiles files;
    const std::string part = files.write("part.tr", TrFiles::entry("P", "part", "Teil"));
    const std::string top = files.write(
        "top.tr", "@include \"part.tr" + std::string(1, '\0') + ".gone\"\n" + TrFiles::entry("T", "top", "oben"));
    EXPECT_EQ(loadAll(top), (std::vector<Item>{{"T", "top", "oben"}}));

    SErrorCode rc{9, 9};
    EXPECT_TRUE(loadAll(part + std::string(1, '\0') + ".gone", &rc).empty());
    EXPECT_EQ(rc, (SErrorCode{5, 5}));
}

// Bytes that are no UTF-8 never reach the string table.
TEST(TrFileLoader, InvalidUtf8IsSkipped)
{
    TrFiles files;
    const std::string top = files.write("top.tr", TrFiles::entry("Main\xFF", "Open", "\xC3\x96" "ffnen\xE9"));
    EXPECT_EQ(loadAll(top), (std::vector<Item>{{"Main", "Open", "\xC3\x96" "ffnen"}}));
}

TEST(TrFileLoader, EveryLoadReadsItsFilesAgain)
{
    LocaleResLoaderTrFile loader;
    Recorder first;
    Recorder second;
    EXPECT_EQ(loader.load(dataDir + "/cycle/a.tr", &first), (SErrorCode{0, 0}));
    EXPECT_EQ(loader.load(dataDir + "/cycle/a.tr", &second), (SErrorCode{0, 0}));
    EXPECT_EQ(first.items.size(), 2u);
    EXPECT_EQ(second.items, first.items);
}

TEST(TrFileLoader, ReportsOnlyAMissingOrEmptyTopLevelPath)
{
    struct Case {
        std::string path;
        SErrorCode expected;
    };
    const Case cases[] = {
        {"", {5, 40}},
        {" \t ", {5, 40}},
        {dataDir + "/no-such-file.tr", {5, 41}},
        {dataDir + "/sub", {5, 41}},
        // A device is no translation file: a pipe or an endless device would stall the read.
        {"/dev/null", {5, 41}},
        // Not in the format at all: read, nothing found, no error.
        {dataDir + "/texts.properties", {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        SErrorCode rc{9, 9};
        EXPECT_TRUE(loadAll(c.path, &rc).empty());
        EXPECT_EQ(rc, c.expected);
    }
}

TEST(TrFileLoader, NamedEntriesAndReferencesReachTheCallback)
{
    LocaleResLoaderTrFile loader;
    Recorder recorder;
    // Outside a load there is no callback: nothing is reported.
    loader.onEntry("C", "S", "T");
    loader.onNamedEntry("n", "C", "S", "T");
    EXPECT_TRUE(recorder.items.empty());

    // Within a load (the file itself contributes nothing), references resolve
    // to the context and source of the named entry.
    struct Probe : ILocaleResLoaderCallback<char> {
        LocaleResLoaderTrFile* loader = nullptr;
        std::vector<Item> items;
        void onLocaleResItem(const std::string& context, const std::string& name, const std::string& text) override
        {
            items.emplace_back(context, name, text);
            if (items.size() == 1) {
                loader->onNamedEntry("greeting", "Main", "Hello", "Hallo");
                loader->onEntryReference("greeting", "Servus");
                loader->onEntryReference("unknown", "x");
                loader->onNamedEntry("", "Main", "Bye", "Tschüss");
            }
        }
    } probe;
    probe.loader = &loader;
    loader.load(dataDir + "/cycle/self.tr", &probe);
    const std::vector<Item> expected = {
        {"S", "self", "selbst"},
        {"Main", "Hello", "Hallo"},
        {"Main", "Hello", "Servus"},
        {"Main", "Bye", "Tschüss"},
    };
    EXPECT_EQ(probe.items, expected);
}
