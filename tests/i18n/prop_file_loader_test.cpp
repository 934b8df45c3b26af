/*
 * Tests the loader for properties files and the factory that picks a loader by file type. A loader
 * reads a file and hands each pair to the callback given to load(); the recorder keeps these in
 * order, so the tests compare the whole sequence. Failures must come back as error codes without
 * any item reported.
 */
#include "i18n/locale_res_loader.h"
#include "i18n/locale_res_loader_prop_file.h"
#include "i18n/locale_res_loader_tr_file.h"

#include "res_item_recorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using quarvel::i18n::internal::ILocaleResLoader;
using quarvel::i18n::internal::LocaleResLoaderFactory;
using quarvel::i18n::internal::LocaleResLoaderPropFile;
using quarvel::i18n::internal::LocaleResLoaderTrFile;

namespace {

using i18n_test::Item;
using i18n_test::Recorder;

const std::string& dataDir = i18n_test::loaderDataDir;

} // namespace

TEST(PropFileLoader, ReportsEveryPairWithTheEmptyContext)
{
    LocaleResLoaderPropFile loader;
    Recorder recorder;
    EXPECT_EQ(loader.load(dataDir + "/texts.properties", &recorder), (SErrorCode{0, 0}));
    const std::vector<Item> expected = {
        {"", "Open", "Öffnen"},
        {"", "Close", "Schließen"},
        {"", "Quit", ""},
    };
    // "Quit" has an empty text and is still reported, so dropping such pairs is not the loader's
    // task.
    EXPECT_EQ(recorder.items, expected);

    // Outside a load the setter reports nothing.
    EXPECT_EQ(loader.setVariable("Late", "x"), (SErrorCode{0, 0}));
    EXPECT_EQ(recorder.items.size(), 3u);
}

TEST(PropFileLoader, PassesOnTheReadersFailures)
{
    LocaleResLoaderPropFile loader;
    Recorder recorder;
    EXPECT_EQ(loader.load("", &recorder), (SErrorCode{5, 5}));
    EXPECT_EQ(loader.load(dataDir + "/no-such.properties", &recorder), (SErrorCode{5, 41}));
    // A folder answers with the same code as a missing file.
    EXPECT_EQ(loader.load(dataDir + "/sub", &recorder), (SErrorCode{5, 41}));
    EXPECT_TRUE(recorder.items.empty());
}

TEST(LocaleResLoaderFactory, MakesTheLoaderOfTheFileType)
{
    LocaleResLoaderFactory factory;
    EXPECT_EQ(factory.createLoader(nullptr, 16), (SErrorCode{5, 6}));
    // Only type 1 selects the properties loader; the unlisted value 7 falls to the translation
    // loader like 0, 16 and 32.
    for (const std::uint32_t type : {0u, 1u, 16u, 32u, 7u}) {
        SCOPED_TRACE(type);
        ILocaleResLoader<char>* raw = nullptr;
        ASSERT_EQ(factory.createLoader(&raw, type), (SErrorCode{0, 0}));
        // The caller owns the loader it receives, so it is released here in each round.
        const std::unique_ptr<ILocaleResLoader<char>> loader(raw);
        const bool properties = dynamic_cast<LocaleResLoaderPropFile*>(loader.get()) != nullptr;
        const bool translations = dynamic_cast<LocaleResLoaderTrFile*>(loader.get()) != nullptr;
        EXPECT_EQ(properties, type == 1);
        EXPECT_EQ(translations, type != 1);
    }
}
