#pragma once
// A blocking query that the caller may stop waiting for. The system's proxy
// discovery can evaluate a configuration script fetched from the network and
// has no time limit of its own; closing the dialog must not wait for it.

#include "app/settings/net_proxy.h"
#include "foundation/errors/error_records.h"

#include <functional>

namespace thisapp {

using ProxyQuery = std::function<SErrorCode(quarvel::web::internal::NetProxy<char>&)>;

// Runs `query` on a thread of its own and waits for it, looking at `stop`
// every `pollMs` milliseconds. True with the query's outcome in `proxy` and
// `error` when it ended first; false when `stop` answered true first: the
// query then finishes alone and its outcome is dropped.
bool runDetachedQuery(const ProxyQuery& query, quarvel::web::internal::NetProxy<char>& proxy, SErrorCode& error,
                      const std::function<bool()>& stop, unsigned pollMs = 50);

} // namespace thisapp
