/*
 * Checks the product catalogue from three sides: lookup by id, the current-product constants in
 * narrow and UTF-16 form, and the shape of the rows themselves. The expected id, name and GUID are
 * written out as literals, so a changed row has to be changed here too. The tests share no state.
 */
#include "foundation/product/product.h"

#include <gtest/gtest.h>

#include <regex>

TEST(ProductCatalogue, LookupById)
{
    const SProductInfo* own = findProduct(20);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->id, 20u);
    EXPECT_EQ(own->secondField, 0u);
    EXPECT_EQ(own->name, "Brevinor");
    EXPECT_EQ(own->guid, "{3C9D5E71-0B28-4F6A-9E14-C7A28D63B05F}");

    // 19 and 21 would expose a lookup that settles for the nearest row.
    for (std::uint32_t unknown : {0u, 19u, 21u, 0xFFFFFFFFu})
        EXPECT_EQ(findProduct(unknown), nullptr) << unknown;
}

TEST(ProductCatalogue, CurrentProductIsTheCataloguesRow)
{
    EXPECT_EQ(currentProductId, 20u);
    const SProductInfo* row = findProduct(currentProductId);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(currentProduct, *row);

    EXPECT_EQ(currentProductW.id, currentProduct.id);
    EXPECT_EQ(currentProductW.secondField, currentProduct.secondField);
    EXPECT_EQ(currentProductW.name, u"Brevinor");
    EXPECT_EQ(currentProductW.guid, u"{3C9D5E71-0B28-4F6A-9E14-C7A28D63B05F}");
}

TEST(ProductCatalogue, RowsAreOrderedAndGuidsInRegistryForm)
{
    const std::regex registryForm("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    // Starting at 0 also forbids an id of 0, and the strict comparison rules out duplicates.
    std::uint32_t previous = 0;
    for (const SProductInfo& row : productCatalogue) {
        EXPECT_GT(row.id, previous);
        previous = row.id;
        EXPECT_EQ(row.guid.size(), 38u) << row.name;
        EXPECT_TRUE(std::regex_match(row.guid, registryForm)) << row.guid;
    }
}
