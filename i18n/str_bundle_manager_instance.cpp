/*
 * Creates the process-wide string bundle manager on the first request, once even when threads
 * race, and hands out that same instance afterwards.
 */
#include "i18n/str_bundle_mgr.h"

#include <mutex>

namespace quarvel::i18n::internal {

namespace {

std::shared_ptr<StrBundleTrMgr> manager;
std::once_flag managerCreated;

void createStrBundleManager()
{
    manager = std::make_shared<StrBundleTrMgr>(new TranslationListLoaderFactory(), new LocaleResLoaderFactory());
}

} // namespace

StrBundleTrMgr* strBundleManager()
{
    std::call_once(managerCreated, createStrBundleManager);
    // The pointer is only lent: the shared pointer above keeps ownership, so callers must not
    // delete it.
    return manager.get();
}

} // namespace quarvel::i18n::internal
