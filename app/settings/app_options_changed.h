#pragma once
// Who takes a new set of options: the main window stores and applies them.
// The options dialog calls it on Apply; the main window itself after OK.

#include "app/settings/app_options.h"

namespace thisapp {

class IAppOptionsChanged {
public:
    virtual ~IAppOptionsChanged() = default;

    virtual void onAppOptionsChanged(const SAppOptions& options) = 0;
};

} // namespace thisapp
