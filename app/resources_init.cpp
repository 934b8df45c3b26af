#include "app/resources_init.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE declares the registration function in the scope it is used
// in; rcc defines it in the global namespace.
static void registerBrevinorResources()
{
    Q_INIT_RESOURCE(brevinor);
}

namespace quarvel {

void initResources()
{
    static std::once_flag registered;
    std::call_once(registered, registerBrevinorResources);
}

} // namespace quarvel
