#pragma once
// The user's choices as the options dialog hands them to the main window.

#include "app/settings/net_proxy.h"
#include "crypto/hash_catalogue.h"
#include "i18n/locale_table.h"

#include <cstdint>

struct SAppOptions {
    bool integrateToShellContextMenu = true;
    bool addToSendMenu = true;
    std::uint32_t localeId = quarvel::i18n::defaultLocaleId;
    SHashAlgId defaultAlgorithm = quarvel::crypto::defaultHashAlgId;
    bool useDefaultAlgorithmAtStarting = true;
    std::uint32_t whatCopyToClipboard = 1;
    std::uint32_t logLevel = 0;
    bool useLogFile = false;
    quarvel::web::internal::NetProxy<char> proxy;
    std::uint32_t proxySelectType = quarvel::web::ProxyNone;
};
