#pragma once
// Reading the system's proxy settings into a proxy record (the options
// dialog's first worker task). The two readers keep the names of the Windows
// calls they replace: the machine-wide default and the current user's setting.

#include "app/settings/net_proxy.h"
#include "foundation/errors/error_records.h"

namespace thisapp {

using NetProxyA = quarvel::web::internal::NetProxy<char>;

// The machine-wide proxy (the environment's http_proxy / HTTP_PROXY). Success
// with an empty record when none is set; type 1 when one is. `proxy` is
// written only on success.
SErrorCode getWinHttpDefaultProxy(NetProxyA& proxy);

// The current user's proxy for the connection test's address (the desktop's
// settings through libproxy). Success with an empty record for a direct
// connection; {1, n} when the query fails, and then `proxy` is untouched.
SErrorCode getIeProxyForCurrentUser(NetProxyA& proxy);

// The machine-wide proxy, or, when that fails or names no host or port, the
// current user's, whose outcome then stands alone.
SErrorCode querySystemProxy(NetProxyA& proxy);

} // namespace thisapp
