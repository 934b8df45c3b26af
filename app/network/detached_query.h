#pragma once
// Blocking work that the caller may stop waiting for. The system's proxy
// discovery can evaluate a configuration script fetched from the network and
// has no time limit of its own, and libcurl joins a name lookup that hangs
// before it lets a cancelled request go: closing the dialog must wait for
// neither.

#include "app/network/system_proxy_query.h"
#include "foundation/errors/error_records.h"

#include <functional>

namespace thisapp {

using ProxyQuery = std::function<SErrorCode(SSystemProxy&)>;

// Runs `body` on a thread of its own and waits for it, looking at `stop`
// every `pollMs` milliseconds. True when the body ended first: what it wrote
// is then the caller's to read. False when `stop` answered true first: the
// body then finishes alone, so everything it touches must be owned by what it
// captured. An exception thrown by the body ends it.
bool runDetached(const std::function<void()>& body, const std::function<bool()>& stop, unsigned pollMs = 50);

// Ends the process at once with `exitCode`, writing the log's queued lines
// but running no static destructor, when a body runDetached left is still
// running `graceMs` milliseconds after the call; returns as soon as none
// runs. Such a body runs inside libcurl or libproxy, whose teardown at exit
// would otherwise pull the ground from under it. For the end of main.
void endProcessIfDetachedWorkRuns(int exitCode, unsigned graceMs = 2000);

// runDetached for a proxy query: true with the query's outcome in `answer`
// and `error` when it ended first; false when `stop` answered true first, and
// the query's outcome is dropped.
bool runDetachedQuery(const ProxyQuery& query, SSystemProxy& answer, SErrorCode& error,
                      const std::function<bool()>& stop, unsigned pollMs = 50);

} // namespace thisapp
