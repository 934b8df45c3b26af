#pragma once
// The string bundle: the interface texts of the chosen language, looked up by
// context and source text. One process-wide instance serves the program.

#include "foundation/sync/sync.h"
#include "i18n/locale_res_loader.h"
#include "i18n/str_bundle.h"
#include "i18n/translation_list_loader.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quarvel::i18n::internal {

class StrBundleTrMgr : public IStrBundleMgr<char>,
                       public ITranslationListProvider<char>,
                       public ILocaleResLoaderCallback<char> {
public:
    // ASCII case is ignored, so entries that differ only in case are one entry.
    struct ItemNameCmp {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using ContextTexts = std::map<std::string, std::string, ItemNameCmp>;
    using StringTable = std::map<std::string, ContextTexts, ItemNameCmp>;

    // Beyond this many source texts new ones are dropped, so a runaway file
    // cannot exhaust memory.
    static constexpr std::size_t maxSourceTexts = 25000;

    static constexpr const char* languagesFolder = "languages";
    static constexpr const char* anyContext = "*";
    static constexpr const char* listFileSuffix = ".langs.xml";

    // Takes ownership of both factories.
    StrBundleTrMgr(ITranslationListLoaderFactory<char>* listLoaderFactory,
                   ILocaleResLoaderFactory<char>* resLoaderFactory);

    std::string getString(const char* context, const char* name) override;
    SErrorCode setBundleName(const std::string& name) override;
    // Loads the translation of the list entry with these codes. A missing list
    // file gives {5, 41}; a missing or unreadable translation file is not an
    // error. Holds no lock while files are read.
    SErrorCode loadLocale(const std::string& language, const std::string& country, bool force) override;
    SErrorCode clearStrings() override;
    // Always offers English (United States) once the list file was read.
    SErrorCode loadTranslationList(std::vector<Translation<char>>& out) override;
    std::string bundleName() override;
    std::string language() override;
    std::string country() override;
    std::uint64_t stringCount() override;

    int translationCount() override;
    bool getTranslation(Translation<char>& out, int index) override;

    void onLocaleResItem(const std::string& context, const std::string& name, const std::string& text) override;

    bool isLocaleLoaded(const std::string& bundle, const std::string& languageCode, const std::string& countryCode);

    // The "languages" folder beside the program.
    virtual std::string languagesDir();
    std::string translationListPath();

private:
    void clearTable();
    void clearList();

    std::shared_ptr<ITranslationListLoaderFactory<char>> listLoaderFactory;
    std::shared_ptr<ILocaleResLoaderFactory<char>> resLoaderFactory;
    sync::internal::SafeData<sync::Locker, StringTable> strings;
    sync::internal::SafeData<sync::Locker, std::vector<Translation<char>>> translations;
    sync::internal::SafeData<sync::Locker, std::string> m_bundleName;
    sync::internal::SafeData<sync::Locker, std::string> m_language;
    sync::internal::SafeData<sync::Locker, std::string> m_country;
};

// The process-wide manager, created on first use from any thread. When the
// creation throws, the exception reaches the caller and the next call retries.
StrBundleTrMgr* strBundleManager();

} // namespace quarvel::i18n::internal
