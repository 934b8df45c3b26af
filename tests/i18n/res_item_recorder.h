#pragma once
// Records what a locale resource loader reports, for the loader tests.

#include "i18n/locale_res_loader.h"

#include <string>
#include <tuple>
#include <vector>

namespace i18n_test {

using Item = std::tuple<std::string, std::string, std::string>; // context, source, text

struct Recorder : quarvel::i18n::internal::ILocaleResLoaderCallback<char> {
    std::vector<Item> items;
    void onLocaleResItem(const std::string& context, const std::string& name, const std::string& text) override
    {
        items.emplace_back(context, name, text);
    }
};

inline const std::string loaderDataDir = std::string(BREVINOR_TEST_DATA_DIR) + "/i18n/loaders";

} // namespace i18n_test
