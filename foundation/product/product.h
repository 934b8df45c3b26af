#pragma once
// The product catalogue: the program's identity (id, name, GUID). Constant
// data, ready before main() runs; nothing writes it afterwards.

#include <array>
#include <cstdint>
#include <string>

template <typename Char>
struct SProductInfoT {
    std::uint32_t id = 0;
    std::uint32_t secondField = 0; // served by the application, interpreted by nobody
    std::basic_string<Char> name;
    std::basic_string<Char> guid; // registry form: 38 characters, braces included
};

using SProductInfo = SProductInfoT<char>;      // UTF-8
using SProductInfoW = SProductInfoT<char16_t>; // UTF-16, for the shell integration

template <typename Char>
bool operator==(const SProductInfoT<Char>& a, const SProductInfoT<Char>& b)
{
    return a.id == b.id && a.secondField == b.secondField && a.name == b.name && a.guid == b.guid;
}

template <typename Char>
bool operator!=(const SProductInfoT<Char>& a, const SProductInfoT<Char>& b)
{
    return !(a == b);
}

extern const std::uint32_t currentProductId;

// In ascending order of id. Only this program's row: nothing here depends on
// the maker's other products.
extern const std::array<SProductInfo, 1> productCatalogue;

extern const SProductInfo currentProduct;
extern const SProductInfoW currentProductW;

// The first row with this id, or null: the caller then uses its own fallback.
const SProductInfo* findProduct(std::uint32_t id);
