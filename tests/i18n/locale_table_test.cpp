/*
 * Pins down the locale table and the lookups built on it. The table tests compare ids and order
 * with a separately written list, check the rules that tie a row's fields together, and compare
 * chosen rows in full. The lookup tests then search by id and by language and country codes, on
 * hits and on misses. Row order is part of the contract, because a search by codes returns the
 * first row that matches. Positions in messages and expectations count from 1, while indexes into
 * the table count from 0.
 */
#include "i18n/locale_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

using quarvel::i18n::LocaleRecord;
using quarvel::i18n::localeTable;

namespace {

// The table order, written out independently of the generated rows.
constexpr std::uint32_t expectedOrder[] = {
    0x0436, 0x041C, 0x0484, 0x045E, 0x1401, 0x3C01, 0x0C01, 0x0801, 0x2C01, 0x3401, 0x3001, 0x1001, 0x1801,
    0x2001, 0x4001, 0x0401, 0x2801, 0x1C01, 0x3801, 0x2401, 0x042B, 0x044D, 0x082C, 0x042C, 0x046D, 0x042D,
    0x0423, 0x0445, 0x201A, 0x141A, 0x047E, 0x0402, 0x0403, 0x0C04, 0x1404, 0x1004, 0x0004, 0x7C04, 0x0483,
    0x101A, 0x041A, 0x0405, 0x0406, 0x048C, 0x0465, 0x0813, 0x0413, 0x0C09, 0x2809, 0x1009, 0x2409, 0x4009,
    0x1809, 0x2009, 0x4409, 0x1409, 0x3409, 0x4809, 0x1C09, 0x2C09, 0x0809, 0x0409, 0x3009, 0x0425, 0x0438,
    0x0464, 0x040B, 0x080C, 0x0C0C, 0x040C, 0x140C, 0x180C, 0x100C, 0x0462, 0x0456, 0x0437, 0x0C07, 0x0407,
    0x1407, 0x1007, 0x0807, 0x0408, 0x046F, 0x0447, 0x0468, 0x040D, 0x0439, 0x040E, 0x040F, 0x0470, 0x0421,
    0x085D, 0x045D, 0x083C, 0x0434, 0x0435, 0x0410, 0x0810, 0x0411, 0x044B, 0x043F, 0x0453, 0x0486, 0x0487,
    0x0457, 0x0412, 0x0440, 0x0454, 0x0426, 0x0427, 0x082E, 0x046E, 0x042F, 0x083E, 0x043E, 0x044C, 0x043A,
    0x0481, 0x047A, 0x044E, 0x047C, 0x0450, 0x0850, 0x0461, 0x0414, 0x0814, 0x0482, 0x0448, 0x0463, 0x0429,
    0x0415, 0x0416, 0x0816, 0x0446, 0x046B, 0x086B, 0x0C6B, 0x0418, 0x0417, 0x0419, 0x243B, 0x103B, 0x143B,
    0x0C3B, 0x043B, 0x083B, 0x203B, 0x183B, 0x1C3B, 0x044F, 0x1C1A, 0x181A, 0x0C1A, 0x081A, 0x046C, 0x0432,
    0x045B, 0x041B, 0x0424, 0x2C0A, 0x400A, 0x340A, 0x240A, 0x140A, 0x1C0A, 0x300A, 0x440A, 0x100A, 0x480A,
    0x080A, 0x4C0A, 0x180A, 0x3C0A, 0x280A, 0x500A, 0x040A, 0x540A, 0x380A, 0x200A, 0x0441, 0x081D, 0x041D,
    0x045A, 0x0428, 0x085F, 0x0449, 0x0444, 0x044A, 0x041E, 0x0451, 0x041F, 0x0442, 0x0422, 0x042E, 0x0420,
    0x0480, 0x0843, 0x0443, 0x042A, 0x0452, 0x0488, 0x0485, 0x0478, 0x046A,
};

// The loop variable is unsigned char because the <cctype> predicates accept only values in that
// range or EOF; a negative plain char would be undefined behaviour. An empty text answers false,
// so an empty code cannot pass as "all lower case".
bool allOf(const std::string& text, int (*pred)(int))
{
    for (unsigned char c : text)
        if (!pred(c))
            return false;
    return !text.empty();
}

} // namespace

TEST(LocaleTable, HoldsTheIdsOnceEachInTableOrder)
{
    const auto& table = localeTable();
    // Fatal, because the loop below uses one index for both arrays and would run past the shorter
    // one.
    ASSERT_EQ(table.size(), std::size(expectedOrder));
    std::set<std::uint32_t> seen;
    for (std::size_t i = 0; i < table.size(); ++i) {
        ASSERT_NE(table[i], nullptr) << "position " << i + 1;
        EXPECT_EQ(table[i]->id, expectedOrder[i]) << "position " << i + 1;
        // insert() reports false in its second member when the id is already in the set, which
        // catches a repeated id.
        EXPECT_TRUE(seen.insert(table[i]->id).second) << "duplicate id at position " << i + 1;
    }
}

TEST(LocaleTable, DerivedFieldsFollowTheirRules)
{
    for (std::size_t i = 0; i < localeTable().size(); ++i) {
        const LocaleRecord& row = *localeTable()[i];
        SCOPED_TRACE("position " + std::to_string(i + 1) + " " + row.localeName);
        EXPECT_EQ(row.localeName, row.languageCode + "-" + row.countryCode);
        // An id packs two numbers: the low 10 bits are the primary language and the bits above
        // them the sublanguage. For 0x2809 the mask gives 0x09 and the shift by 10 gives 10, as in
        // the row for English (Belize).
        EXPECT_EQ(row.primaryLanguageId, row.id & 0x3FF);
        // The two script-based Chinese rows store a sublanguage that the shift does not give:
        // 0x0004 >> 10 is 0 but the row holds 2, and 0x7C04 >> 10 is 31 but the row holds 1.
        if (row.localeName != "zh-Hans" && row.localeName != "zh-Hant") {
            EXPECT_EQ(row.subLanguageId, row.id >> 10);
        }
        // The first row is exempt: its language name is "Afrikaan" while its display name begins
        // with "Afrikaans", so joining the parts does not reproduce it.
        if (i != 0) {
            EXPECT_EQ(row.displayName, row.languageName + " (" + row.countryName + ")");
        }
        EXPECT_TRUE(allOf(row.languageCode, islower)) << row.languageCode;
        EXPECT_TRUE(row.languageCode.size() == 2 || row.languageCode.size() == 3);
        // Besides two capitals, three other forms are allowed: the digits "029" of English
        // (Caribbean), and the script names "Hans" and "Hant", which stand in the country field of
        // the Chinese rows.
        const bool twoUpper = row.countryCode.size() == 2 && allOf(row.countryCode, isupper);
        EXPECT_TRUE(twoUpper || row.countryCode == "029" || row.countryCode == "Hans" || row.countryCode == "Hant")
            << row.countryCode;
    }
}

TEST(LocaleTable, TellingRowsCarryEveryField)
{
    struct Expected {
        // Counts from 1, so the row is read from index position - 1.
        std::size_t position;
        // Filled by position, so the initializers below depend on the order in which LocaleRecord
        // declares its fields: three numbers, three names, then the locale name and its two codes.
        LocaleRecord row;
    };
    const Expected cases[] = {
        {1, {0x0436, 0x36, 1, "Afrikaans (South Africa)", "Afrikaan", "South Africa", "af-ZA", "af", "ZA"}},
        {3, {0x0484, 0x84, 1, "Alsatian (France)", "Alsatian", "France", "gsw-FR", "gsw", "FR"}},
        {23, {0x082C, 0x2C, 2, "Azeri (Azerbaijan, Cyrillic)", "Azeri", "Azerbaijan, Cyrillic", "az-AZ", "az", "AZ"}},
        {37, {0x0004, 0x04, 2, "Chinese (Simplified)", "Chinese", "Simplified", "zh-Hans", "zh", "Hans"}},
        {38, {0x7C04, 0x04, 1, "Chinese (Traditional)", "Chinese", "Traditional", "zh-Hant", "zh", "Hant"}},
        {49, {0x2809, 0x09, 10, "English (Belize)", "English", "Belize", "en-BE", "en", "BE"}},
        {51, {0x2409, 0x09, 9, "English (Caribbean)", "English", "Caribbean", "en-029", "en", "029"}},
        {62, {0x0409, 0x09, 1, "English (United States)", "English", "United States", "en-US", "en", "US"}},
        {102, {0x0453, 0x53, 1, "Khmer (Cambodia)", "Khmer", "Cambodia", "kh-KH", "kh", "KH"}},
        {103, {0x0486, 0x86, 1, "K'iche (Guatemala)", "K'iche", "Guatemala", "qut-GT", "qut", "GT"}},
        {153, {0x0C1A, 0x1A, 3, "Serbian (Serbia and Montenegro, Former, Cyrillic)", "Serbian",
               "Serbia and Montenegro, Former, Cyrillic", "sr-CS", "sr", "CS"}},
        {155, {0x046C, 0x6C, 1, "Sesotho sa Leboa (South Africa)", "Sesotho sa Leboa", "South Africa", "nso-ZA", "nso",
               "ZA"}},
        {204, {0x046A, 0x6A, 1, "Yoruba (Nigeria)", "Yoruba", "Nigeria", "yo-NG", "yo", "NG"}},
        // Second rows of shared codes, and names with commas or several words.
        {24, {0x042C, 0x2C, 1, "Azeri (Azerbaijan, Latin)", "Azeri", "Azerbaijan, Latin", "az-AZ", "az", "AZ"}},
        {30, {0x141A, 0x1A, 5, "Bosnian (Bosnia and Herzegovina, Latin)", "Bosnian", "Bosnia and Herzegovina, Latin",
              "bs-BA", "bs", "BA"}},
        {93, {0x045D, 0x5D, 1, "Inuktitut (Canada, Canadian Syllabics)", "Inuktitut", "Canada, Canadian Syllabics",
              "iu-CA", "iu", "CA"}},
        {110, {0x0427, 0x27, 1, "Lithuanian (Lithuanian)", "Lithuanian", "Lithuanian", "lt-LT", "lt", "LT"}},
        {114, {0x083E, 0x3E, 2, "Malay (Brunei Darassalam)", "Malay", "Brunei Darassalam", "ms-BN", "ms", "BN"}},
        {126, {0x0814, 0x14, 2, "Norwegian (Nynorsk, Norway)", "Norwegian", "Nynorsk, Norway", "no-NO", "no", "NO"}},
        {141, {0x243B, 0x3B, 9, "Sami (Inari, Finland)", "Sami", "Inari, Finland", "smn-FI", "smn", "FI"}},
        {177, {0x540A, 0x0A, 21, "Spanish (United States)", "Spanish", "United States", "es-US", "es", "US"}},
        {194, {0x042E, 0x2E, 1, "Upper Sorbian (Germany)", "Upper Sorbian", "Germany", "hsb-DE", "hsb", "DE"}},
        {198, {0x0443, 0x43, 1, "Uzbek (Uzbekistan, Latin)", "Uzbek", "Uzbekistan, Latin", "uz-UZ", "uz", "UZ"}},
    };
    // Fields are compared one at a time, so a failure names the field that differs, and the trace
    // adds the position.
    for (const auto& c : cases) {
        const LocaleRecord& row = *localeTable()[c.position - 1];
        SCOPED_TRACE("position " + std::to_string(c.position));
        EXPECT_EQ(row.id, c.row.id);
        EXPECT_EQ(row.primaryLanguageId, c.row.primaryLanguageId);
        EXPECT_EQ(row.subLanguageId, c.row.subLanguageId);
        EXPECT_EQ(row.displayName, c.row.displayName);
        EXPECT_EQ(row.languageName, c.row.languageName);
        EXPECT_EQ(row.countryName, c.row.countryName);
        EXPECT_EQ(row.localeName, c.row.localeName);
        EXPECT_EQ(row.languageCode, c.row.languageCode);
        EXPECT_EQ(row.countryCode, c.row.countryCode);
    }
}

// Some languages have two rows that differ in script or variant but share both codes, such as
// Azeri in Cyrillic (23) and Latin (24). A search by codes can reach only the first of such a
// pair; the second is found by its id.
TEST(LocaleTable, EightCodePairsOccurTwice)
{
    std::map<std::string, std::vector<std::size_t>> positions;
    // The table is walked from the front, so each list of positions is ascending and can be
    // compared directly with the expected pairs.
    for (std::size_t i = 0; i < localeTable().size(); ++i)
        positions[localeTable()[i]->localeName].push_back(i + 1);
    std::map<std::string, std::vector<std::size_t>> shared;
    for (const auto& [name, at] : positions)
        if (at.size() > 1)
            shared[name] = at;
    const std::map<std::string, std::vector<std::size_t>> expected = {
        {"az-AZ", {23, 24}}, {"bs-BA", {29, 30}},   {"iu-CA", {92, 93}},   {"mn-MN", {122, 123}},
        {"no-NO", {125, 126}}, {"sr-BA", {151, 152}}, {"sr-CS", {153, 154}}, {"uz-UZ", {197, 198}},
    };
    EXPECT_EQ(shared, expected);
}

TEST(LocaleTable, LooksUpById)
{
    struct Case {
        std::int32_t id;
        bool found;
        const char* localeName;
        std::uint32_t subLanguageId;
    };
    // The misses probe the edges: 0 and 1024 (0x0400) have no primary language bits, -1 becomes
    // 0xFFFFFFFF when cast to unsigned, and 0x10409 equals the known id 0x0409 in its low 16 bits,
    // so a lookup that cut the id to 16 bits would wrongly find it.
    const Case cases[] = {
        {1033, true, "en-US", 1},   {0x7C04, true, "zh-Hant", 1}, {0x0004, true, "zh-Hans", 2},
        {0x042C, true, "az-AZ", 1}, {0x046A, true, "yo-NG", 1},   {0, false, "", 0},
        {1024, false, "", 0},       {-1, false, "", 0},           {0x10409, false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        LocaleRecord out;
        // A marker that shows whether a failed lookup writes to the caller's record.
        out.displayName = "untouched";
        EXPECT_EQ(quarvel::i18n::localeById(out, c.id), c.found);
        // Both functions must agree on every case, although one takes a signed id and the other an
        // unsigned one.
        EXPECT_EQ(quarvel::i18n::isKnownLocaleId(static_cast<std::uint32_t>(c.id)), c.found);
        if (c.found) {
            EXPECT_EQ(out.id, static_cast<std::uint32_t>(c.id));
            EXPECT_EQ(out.localeName, c.localeName);
            EXPECT_EQ(out.subLanguageId, c.subLanguageId);
        } else {
            EXPECT_EQ(out.id, 0u);
            EXPECT_EQ(out.displayName, "untouched");
        }
    }
}

TEST(LocaleTable, LooksUpByCodesTakingTheFirstMatch)
{
    struct Case {
        const char* language;
        const char* country;
        std::uint32_t id; // 0: not found
    };
    // Letter case is ignored, and an empty country takes the first row of the language: "en" gives
    // 0x0C09 at position 48, not the United States row at 62. For codes that two rows share, the
    // earlier row wins, so "az"/"AZ" gives 0x082C and not 0x042C. Nothing is trimmed or matched by
    // prefix, so "en " and "e" find nothing, and an empty language fails even when a country is
    // given.
    const Case cases[] = {
        {"EN", "us", 0x0409},  {"en", "US", 0x0409},   {"en", "", 0x0C09},    {"ar", "", 0x1401},
        {"de", "", 0x0C07},    {"es", "", 0x2C0A},     {"az", "AZ", 0x082C},  {"bs", "BA", 0x201A},
        {"sr", "cs", 0x0C1A},  {"zh", "Hans", 0x0004}, {"ZH", "hant", 0x7C04}, {"zh", "", 0x0C04},
        {"en", "029", 0x2409}, {"quz", "PE", 0x0C6B},  {"pt", "", 0x0416},    {"en ", "US", 0},
        {"en", " US", 0},      {"e", "", 0},           {"xx", "", 0},         {"en", "XX", 0},
        {"", "", 0},           {"", "US", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.language + "'/'" + c.country + "'");
        LocaleRecord out;
        // 77 is neither 0 nor an id expected below, so finding it again after a miss proves that
        // the record was left alone.
        out.id = 77;
        EXPECT_EQ(quarvel::i18n::localeByCodes(out, c.language, c.country), c.id != 0);
        EXPECT_EQ(out.id, c.id != 0 ? c.id : 77u);
    }
}

TEST(LocaleTable, DefaultLocaleIsEnglishUnitedStates)
{
    EXPECT_EQ(quarvel::i18n::defaultLocaleId, 1033u);
    const LocaleRecord locale = quarvel::i18n::defaultLocale();
    EXPECT_EQ(locale.id, 1033u);
    EXPECT_EQ(locale.displayName, "English (United States)");
    EXPECT_EQ(locale.languageCode, "en");
    EXPECT_EQ(locale.countryCode, "US");
    // Index 61 is position 62, which ties the default locale to its row in the table.
    EXPECT_EQ(localeTable()[61]->id, 1033u);
}
