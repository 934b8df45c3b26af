#include "foundation/product/product.h"

// Written once: the wide row is the same text, widened by the compiler.
#define PRODUCT_NAME "Brevinor"
#define PRODUCT_GUID "{3C9D5E71-0B28-4F6A-9E14-C7A28D63B05F}"

// Defined in one file and in this order, so each constant is initialised
// before the one that copies it.
const std::uint32_t currentProductId = 20;

const std::array<SProductInfo, 1> productCatalogue = {{
    {currentProductId, 0, PRODUCT_NAME, PRODUCT_GUID},
}};

const SProductInfo currentProduct = *findProduct(currentProductId);

const SProductInfoW currentProductW = {currentProductId, 0, u"" PRODUCT_NAME, u"" PRODUCT_GUID};

const SProductInfo* findProduct(std::uint32_t id)
{
    for (const SProductInfo& row : productCatalogue) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}
