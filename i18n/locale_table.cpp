/*
 * Builds the locale records once from the included rows and answers searches over them. The first
 * call of localeTable fills the records and an array of pointers to them, and the lookups walk
 * that array from its start through findFirst. A row that is found is copied out, so a caller's
 * changes do not reach the table.
 */
#include "i18n/locale_table.h"

#include "foundation/text/strings.h"

namespace quarvel::i18n {

namespace {

// The fields stand in the order of the locale record, because the included rows are filled by
// position.
struct RawLocale {
    std::uint32_t id;
    std::uint32_t primaryLanguageId;
    std::uint32_t subLanguageId;
    const char* displayName;
    const char* languageName;
    const char* countryName;
    const char* localeName;
    const char* languageCode;
    const char* countryCode;
};

constexpr RawLocale rawRows[] = {
#include "i18n/locale_rows.inc"
};
static_assert(std::size(rawRows) == localeCount, "the locale table has a fixed size");

struct Table {
    std::array<LocaleRecord, localeCount> rows;
    std::array<const LocaleRecord*, localeCount> order;

    Table()
    {
        for (std::size_t i = 0; i < localeCount; ++i) {
            const RawLocale& raw = rawRows[i];
            rows[i] = {raw.id, raw.primaryLanguageId, raw.subLanguageId, raw.displayName, raw.languageName,
                       raw.countryName, raw.localeName, raw.languageCode, raw.countryCode};
            // The pointers lead into this same object, so a copied Table would still point at the
            // rows of the first one.
            order[i] = &rows[i];
        }
    }
};

template <typename Match>
const LocaleRecord* findFirst(Match match)
{
    for (const LocaleRecord* row : localeTable())
        if (match(*row))
            return row;
    return nullptr;
}

} // namespace

const std::array<const LocaleRecord*, localeCount>& localeTable()
{
    // Lives until the program exits, so the row pointers stay valid between calls.
    static const Table table;
    return table.order;
}

bool localeById(LocaleRecord& out, std::int32_t id)
{
    // A negative id wraps around, -1 to 4294967295, and is then compared like any other.
    const auto wanted = static_cast<std::uint32_t>(id);
    const LocaleRecord* row = findFirst([wanted](const LocaleRecord& r) { return r.id == wanted; });
    if (!row)
        return false;
    out = *row;
    return true;
}

bool localeByCodes(LocaleRecord& out, const std::string& language, const std::string& country)
{
    const LocaleRecord* row = findFirst([&](const LocaleRecord& r) {
        // An empty country fits every row of the language, so the first of them wins; an empty
        // language is no such wildcard.
        return util::equalsNoCase(r.languageCode, language) && (country.empty() || util::equalsNoCase(r.countryCode, country));
    });
    if (!row)
        return false;
    out = *row;
    return true;
}

bool isKnownLocaleId(std::uint32_t id)
{
    return findFirst([id](const LocaleRecord& r) { return r.id == id; }) != nullptr;
}

LocaleRecord defaultLocale()
{
    LocaleRecord locale;
    localeById(locale, static_cast<std::int32_t>(defaultLocaleId));
    return locale;
}

} // namespace quarvel::i18n
