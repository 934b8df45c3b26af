/*
 * Looks up interface texts in a table filled from the translation files of one locale. Loading a
 * locale empties the table, reads the list of translations and passes this object to a file
 * loader, whose items come back through onLocaleResItem; getString then searches by source text
 * and context. The table, the list, the bundle name and the two codes are locked separately, so a
 * lookup during a load may meet an empty or half-filled table. The bundle name decides which list
 * file is read, and changing it drops what was loaded.
 */
#include "i18n/str_bundle_mgr.h"

#include "foundation/paths/app_paths.h"
#include "foundation/paths/path_utils.h"
#include "foundation/text/strings.h"
#include "i18n/locale_table.h"
#include "platform/paths.h"
#include "platform/process.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quarvel::i18n::internal {

namespace {

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameCodes(const Translation<char>& entry, const std::string& language, const std::string& country)
{
    return util::equalsNoCase(entry.language, language) && util::equalsNoCase(entry.country, country);
}

} // namespace

// Names that differ only in ASCII case count as equal, such as "Open" and "OPEN". Comparing as
// unsigned keeps the order the same whether or not char is signed.
bool StrBundleTrMgr::ItemNameCmp::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(asciiLower(x)) < static_cast<unsigned char>(asciiLower(y));
    });
}

StrBundleTrMgr::StrBundleTrMgr(ITranslationListLoaderFactory<char>* listFactory,
                               ILocaleResLoaderFactory<char>* resFactory)
{
    // Each shared_ptr deletes its factory when it cannot be made; the guard
    // covers the second factory while the first is wrapped.
    std::unique_ptr<ILocaleResLoaderFactory<char>> resGuard(resFactory);
    listLoaderFactory = std::shared_ptr<ITranslationListLoaderFactory<char>>(listFactory);
    resLoaderFactory = std::shared_ptr<ILocaleResLoaderFactory<char>>(resGuard.release());
}

std::string StrBundleTrMgr::getString(const char* context, const char* name)
{
    if (!name)
        return std::string();
    std::string result = name;

    sync::ScopedLock guard(&strings);
    const StringTable& table = strings.value();
    const auto entry = table.find(result);
    if (entry == table.end() || entry->second.empty())
        return result;

    const bool noContext = !context || !*context;
    // The context "Dialog" is tried as "Dialog", then anyContext, then the empty context. Without
    // a context the empty one comes first, and the null pointer in third place ends the loop.
    const std::array<const char*, 3> order =
        noContext ? std::array<const char*, 3>{"", anyContext, nullptr}
                  : std::array<const char*, 3>{context, anyContext, ""};
    for (const char* candidate : order) {
        if (!candidate)
            break;
        const auto text = entry->second.find(candidate);
        // An empty stored text counts as found too: it is returned as it is and the remaining
        // contexts are not tried.
        if (text != entry->second.end())
            return text->second;
    }
    return result;
}

void StrBundleTrMgr::onLocaleResItem(const std::string& context, const std::string& name, const std::string& text)
{
    sync::ScopedLock guard(&strings);
    StringTable& table = strings.value();
    const auto entry = table.find(name);
    if (entry != table.end()) {
        // A repeated name and context takes the later text. The limit below does not matter here,
        // since the number of source texts stays the same.
        entry->second[context] = text;
        return;
    }
    // Once the table is full, new names are dropped silently, while known names still take texts
    // for further contexts.
    if (table.size() >= maxSourceTexts)
        return;
    table[name][context] = text;
}

SErrorCode StrBundleTrMgr::setBundleName(const std::string& name)
{
    // Held until the return, so the clearing calls take their locks inside this one. Code that
    // holds the strings or translations lock must therefore not ask for the bundle name, or the
    // two could wait for each other.
    sync::ScopedLock guard(&m_bundleName);
    // A name that differs only in case keeps the old spelling and the loaded texts; the list
    // file's name is lower-cased anyway.
    if (util::equalsNoCase(name, m_bundleName.value()))
        return err::ok();
    m_bundleName.value() = name;
    clearTable();
    clearList();
    return err::ok();
}

SErrorCode StrBundleTrMgr::loadLocale(const std::string& languageCode, const std::string& countryCode, bool force)
{
    if (!listLoaderFactory || !resLoaderFactory)
        return err::libError(err::NoLoaderFactory);
    if (!force && isLocaleLoaded(bundleName(), languageCode, countryCode))
        return err::ok();

    // Emptied before the steps that can fail, so a failed load leaves no texts of the previous
    // locale behind and lookups answer with the source text.
    clearTable();
    clearList();

    ILocaleResLoader<char>* rawLoader = nullptr;
    const SErrorCode created = resLoaderFactory->createLoader(&rawLoader, FileTypeTranslations);
    if (!err::isOk(created))
        return created;
    const std::shared_ptr<ILocaleResLoader<char>> loader(rawLoader);
    if (!loader)
        return err::libError(err::NullPointer);

    const std::string folder = languagesDir();
    std::vector<Translation<char>> list;
    SErrorCode result = loadTranslationList(list);
    if (err::isOk(result)) {
        for (const Translation<char>& entry : list) {
            LocaleRecord locale;
            // The entry must carry the wanted codes, and the locale table must know them;
            // otherwise its file is not read.
            if (!sameCodes(entry, languageCode, countryCode) || !localeByCodes(locale, entry.language, entry.country))
                continue;
            // The first file that loads ends the search, and one that fails gives way to the next
            // entry with the same codes. Such a failure is not passed on: the result tells only
            // how reading the list went.
            if (err::isOk(loader->load(util::resolvePath(folder, entry.file), this)))
                break;
        }
    }

    // Set even when the list failed or no entry matched, so the codes tell which locale was asked
    // for, not that its texts were found.
    m_language.set(languageCode);
    m_country.set(countryCode);
    return result;
}

SErrorCode StrBundleTrMgr::clearStrings()
{
    clearTable();
    clearList();
    return err::ok();
}

SErrorCode StrBundleTrMgr::loadTranslationList(std::vector<Translation<char>>& out)
{
    if (!listLoaderFactory)
        return err::libError(err::NoLoaderFactory);
    ITranslationListLoader<char>* rawReader = nullptr;
    const SErrorCode created = listLoaderFactory->createLoader(&rawReader);
    if (!err::isOk(created))
        return created;
    const std::shared_ptr<ITranslationListLoader<char>> reader(rawReader);
    if (!reader)
        return err::libError(err::NullPointer);

    const std::string path = translationListPath();
    // A directory passes the existence test, so it is ruled out separately.
    if (!platform::pathExists(path) || platform::isDirectory(path))
        return err::libError(err::FileNotFound);
    const SErrorCode loaded = reader->load(bundleName(), path);
    if (!err::isOk(loaded))
        return loaded;

    // The caller's vector is first touched here, so every failure above leaves it as it was.
    out.clear();
    reader->getTranslations(out);
    const LocaleRecord english = defaultLocale();
    const bool hasEnglish = std::any_of(out.begin(), out.end(), [&](const Translation<char>& entry) {
        return sameCodes(entry, english.languageCode, english.countryCode);
    });
    // Adds English only when the list lacks it, so it is not offered twice and a successful call
    // gives at least one entry.
    if (!hasEnglish)
        out.push_back({FileTypeTranslations, english.displayName, english.languageCode, english.countryCode, {}, {}});

    // This copy is what translationCount and getTranslation read.
    translations.set(out);
    return err::ok();
}

std::string StrBundleTrMgr::bundleName()
{
    return m_bundleName.get();
}

std::string StrBundleTrMgr::language()
{
    return m_language.get();
}

std::string StrBundleTrMgr::country()
{
    return m_country.get();
}

std::uint64_t StrBundleTrMgr::stringCount()
{
    sync::ScopedLock guard(&strings);
    // Counts source texts, not translations: one name with texts in two contexts counts once.
    return strings.value().size();
}

int StrBundleTrMgr::translationCount()
{
    sync::ScopedLock guard(&translations);
    return static_cast<int>(translations.value().size());
}

bool StrBundleTrMgr::getTranslation(Translation<char>& out, int index)
{
    sync::ScopedLock guard(&translations);
    const auto& list = translations.value();
    // The list may have shrunk since the caller asked for the count, as each call locks on its
    // own, so the index is checked here again.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return false;
    out = list[static_cast<std::size_t>(index)];
    return true;
}

bool StrBundleTrMgr::isLocaleLoaded(const std::string& bundle, const std::string& languageCode,
                                    const std::string& countryCode)
{
    if (!util::equalsNoCase(bundle, bundleName()) || !util::equalsNoCase(languageCode, language()) ||
        !util::equalsNoCase(countryCode, country()))
        return false;
    // The codes alone are not enough: after clearStrings they still name a locale whose texts are
    // gone. A locale that gave no texts is therefore read again on the next request.
    return stringCount() != 0;
}

std::string StrBundleTrMgr::languagesDir()
{
    // The platform layer knows the program's folder before any Qt object exists.
    std::string folder = platform::programDir();
    return util::joinPath(folder, languagesFolder);
}

std::string StrBundleTrMgr::translationListPath()
{
    std::string fileName = bundleName();
    // Bundle names are compared without regard to case but a file system may tell cases apart, so
    // "Brevinor" and "brevinor" must lead to the same file.
    std::transform(fileName.begin(), fileName.end(), fileName.begin(), asciiLower);
    std::string path = languagesDir();
    return util::joinPath(path, fileName + listFileSuffix);
}

void StrBundleTrMgr::clearTable()
{
    sync::ScopedLock guard(&strings);
    strings.value().clear();
}

void StrBundleTrMgr::clearList()
{
    sync::ScopedLock guard(&translations);
    translations.value().clear();
}

} // namespace quarvel::i18n::internal
