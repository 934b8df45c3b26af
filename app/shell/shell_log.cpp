/*
 * Turns a failed shell result into one debug line and passes over a successful one.
 */
#include "app/shell/shell_log.h"

#include "foundation/log/logger.h"

namespace quarvel::shell {

void logShellFailure(const char* operation, const SErrorCode& result)
{
    if (!err::isOk(result))
        logger::logDebug("mainwindow") << operation << " failed: " << result;
}

} // namespace quarvel::shell
