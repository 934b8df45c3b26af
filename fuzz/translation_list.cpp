// The list of installed translations (an XML file beside the program) from
// arbitrary bytes: a refusal or a list, never a crash.
#include "fuzz_support.h"
#include "i18n/translation_list_loader.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz_support::writeScratchFile(data, size, "brevinor.langs.xml");
    quarvel::i18n::internal::TranslationListLoaderXml loader;
    loader.load("brevinor", path);
    std::vector<quarvel::i18n::internal::Translation<char>> list;
    loader.getTranslations(list);
    return 0;
}
