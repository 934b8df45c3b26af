// Filling algorithm lists from the catalogue, the row data and reading and
// setting the current row by identifier.
#include "app/algorithms/algorithm_lists.h"
#include "app/algorithms/hash_alg_catalogue.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QVariantMap>

namespace {

struct SRow {
    SHashAlgId id;
    const char* fullText;
    const char* shortText;
};

// Names and digest sizes as the catalogue of the program lists them.
const SRow expectedRows[] = {
    {{1, 1}, "SHA1 (20-byte)", "SHA1 (20-bite)"},
    {{1, 10}, "SHA-224 (28-byte)", "SHA-224"},
    {{1, 11}, "SHA-256 (32-byte)", "SHA-256"},
    {{1, 12}, "SHA-384 (48-byte)", "SHA-384"},
    {{1, 13}, "SHA-512 (64-byte)", "SHA-512"},
    {{1, 20}, "SHA3-224 (Keccak) (28-byte)", "SHA3-224 (Keccak)"},
    {{1, 21}, "SHA3-256 (Keccak) (32-byte)", "SHA3-256 (Keccak)"},
    {{1, 22}, "SHA3-384 (Keccak) (48-byte)", "SHA3-384 (Keccak)"},
    {{1, 23}, "SHA3-512 (Keccak) (64-byte)", "SHA3-512 (Keccak)"},
    {{1, 30}, "Tiger-192 (24-byte)", "Tiger-192"},
    {{1, 40}, "Whirlpool (64-byte)", "Whirlpool (64-bite)"},
    {{1, 50}, "RIPEMD-128 (16-byte)", "RIPEMD-128"},
    {{1, 51}, "RIPEMD-160 (20-byte)", "RIPEMD-160"},
    {{1, 52}, "RIPEMD-256 (32-byte)", "RIPEMD-256"},
    {{1, 53}, "RIPEMD-320 (40-byte)", "RIPEMD-320"},
    {{300, 100}, "Skein256-224 (28-byte)", "Skein256-224"},
    {{300, 101}, "Skein256-256 (32-byte)", "Skein256-256"},
    {{300, 102}, "Skein512-224 (28-byte)", "Skein512-224"},
    {{300, 103}, "Skein512-256 (32-byte)", "Skein512-256"},
    {{300, 104}, "Skein512-384 (48-byte)", "Skein512-384"},
    {{300, 105}, "Skein512-512 (64-byte)", "Skein512-512"},
    {{300, 106}, "Skein1024-224 (28-byte)", "Skein1024-224"},
    {{300, 107}, "Skein1024-256 (32-byte)", "Skein1024-256"},
    {{300, 108}, "Skein1024-384 (48-byte)", "Skein1024-384"},
    {{300, 109}, "Skein1024-512 (64-byte)", "Skein1024-512"},
    {{300, 110}, "Skein1024-1024 (128-byte)", "Skein1024-1024"},
    {{1, 300}, "MD2 (16-byte)", "MD2 (16-bite)"},
    {{1, 301}, "MD4 (16-byte)", "MD4 (16-bite)"},
    {{1, 303}, "MD5 (16-byte)", "MD5 (16-bite)"},
    {{1, 304}, "Panama (32-byte)", "Panama (32-bite)"},
    {{1, 400}, "Adler32 (4-byte)", "Adler32 (4-bite)"},
    {{1, 401}, "CRC32 (4-byte)", "CRC32 (4-bite)"},
};

class AlgorithmListsTest : public ::testing::Test {
protected:
    void SetUp() override { catalogue.fill(); }

    thisapp::CHashAlgCatalogue catalogue;
};

TEST_F(AlgorithmListsTest, FullAndShortTextsOfEveryRowWithTheirIdentifiers)
{
    for (bool fullNames : {true, false}) {
        SCOPED_TRACE(fullNames ? "full" : "short");
        QListWidget list;
        fillAlgorithmList(&catalogue, &list, fullNames);
        ASSERT_EQ(list.count(), 32);
        for (int row = 0; row < list.count(); ++row) {
            const SRow& expected = expectedRows[row];
            EXPECT_EQ(list.item(row)->text().toStdString(), fullNames ? expected.fullText : expected.shortText);
            EXPECT_EQ(algIdFromListItem(list.item(row)), expected.id) << "row " << row;
            EXPECT_TRUE(list.item(row)->flags() & Qt::ItemIsEnabled);
            EXPECT_TRUE(list.item(row)->flags() & Qt::ItemIsSelectable);
        }
    }
}

TEST_F(AlgorithmListsTest, NullListNullProviderAndRefill)
{
    fillAlgorithmList(&catalogue, nullptr, true); // no crash

    QListWidget list;
    list.addItem(QStringLiteral("stale"));
    fillAlgorithmList(nullptr, &list, true);
    EXPECT_EQ(list.count(), 0);

    fillAlgorithmList(&catalogue, &list, true);
    fillAlgorithmList(&catalogue, &list, false);
    ASSERT_EQ(list.count(), 32);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("SHA1 (20-bite)"));
}

QVariant mapOf(std::initializer_list<std::pair<const char*, QVariant>> entries)
{
    QVariantMap map;
    for (const auto& e : entries)
        map.insert(QString::fromLatin1(e.first), e.second);
    return QVariant(map);
}

TEST(AlgIdFromVariant, ValidatesEachFieldOnItsOwn)
{
    struct SCase {
        const char* name;
        QVariant value;
        SHashAlgId expected;
    };
    const SCase cases[] = {
        {"round trip", algIdToVariant({300, 105}), {300, 105}},
        {"accepted type without engine", mapOf({{"lib", 10}, {"alg", 11}}), {10, 11}},
        {"unknown library type", mapOf({{"lib", 2}, {"alg", 11}}), {0, 11}},
        {"unknown algorithm id", mapOf({{"lib", 1}, {"alg", 2}}), {1, 0}},
        {"texts that are numbers", mapOf({{"lib", QStringLiteral("300")}, {"alg", QStringLiteral("105")}}), {300, 105}},
        {"texts that are not", mapOf({{"lib", QStringLiteral("x")}, {"alg", QStringLiteral("y")}}), {0, 0}},
        {"no alg entry", mapOf({{"lib", 1}}), {0, 0}},
        {"invalid variant", QVariant(), {0, 0}},
        {"an int", QVariant(11), {0, 0}},
        {"empty map", QVariant(QVariantMap()), {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(algIdFromVariant(c.value), c.expected);
    }
}

TEST_F(AlgorithmListsTest, CurrentRowByIdentifierInListsAndCombos)
{
    QListWidget list;
    QComboBox combo;
    auto* comboRows = new QListWidget(&combo);
    combo.setModel(comboRows->model());
    combo.setView(comboRows);

    EXPECT_EQ(currentListAlgId(&list), (SHashAlgId{}));
    EXPECT_EQ(currentComboAlgId(&combo), (SHashAlgId{}));
    EXPECT_EQ(currentListAlgId(nullptr), (SHashAlgId{}));
    EXPECT_EQ(currentComboAlgId(nullptr), (SHashAlgId{}));
    selectListAlgId(&list, {1, 11});
    selectComboAlgId(&combo, {1, 11});

    fillAlgorithmList(&catalogue, &list, true);
    fillAlgorithmList(&catalogue, comboRows, false);
    for (const SRow& row : expectedRows) {
        selectListAlgId(&list, row.id);
        selectComboAlgId(&combo, row.id);
        EXPECT_EQ(currentListAlgId(&list), row.id);
        EXPECT_EQ(currentComboAlgId(&combo), row.id);
    }

    // An identifier that no row holds changes nothing; nor does a wrong library type.
    selectListAlgId(&list, {1, 53});
    selectComboAlgId(&combo, {1, 53});
    for (const SHashAlgId missing : {SHashAlgId{1, 999}, SHashAlgId{300, 11}}) {
        selectListAlgId(&list, missing);
        selectComboAlgId(&combo, missing);
        EXPECT_EQ(currentListAlgId(&list), (SHashAlgId{1, 53}));
        EXPECT_EQ(currentComboAlgId(&combo), (SHashAlgId{1, 53}));
    }

    EXPECT_EQ(algIdFromComboItem(&combo, -1), (SHashAlgId{}));
    EXPECT_EQ(algIdFromComboItem(&combo, 32), (SHashAlgId{}));
    EXPECT_EQ(algIdFromComboItem(&combo, 31), (SHashAlgId{1, 401}));
    EXPECT_EQ(algIdFromListItem(nullptr), (SHashAlgId{}));
}

TEST_F(AlgorithmListsTest, CatalogueServesEveryRowAndNothingElse)
{
    EXPECT_EQ(catalogue.getAlgorithmCount(), 32);
    SHashAlgId id{7, 7};
    bool enabled = false;
    EXPECT_FALSE(catalogue.getAlgorithm(id, enabled, -1));
    EXPECT_FALSE(catalogue.getAlgorithm(id, enabled, 32));
    EXPECT_EQ(id, (SHashAlgId{7, 7}));
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(catalogue.getAlgorithm(id, enabled, 0));
    EXPECT_EQ(id, (SHashAlgId{1, 1}));
    EXPECT_TRUE(enabled);

    EXPECT_FALSE(catalogue.isAlgorithmEnabled({300, 11}));
    EXPECT_FALSE(catalogue.isAlgorithmEnabled({1, 100}));
    EXPECT_TRUE(catalogue.isAlgorithmEnabled({300, 100}));
    EXPECT_EQ(catalogue.getAlgorithmName({300, 11}), "SHA-256");
    EXPECT_EQ(catalogue.getAlgorithmName({1, 2}), "");
}

} // namespace
