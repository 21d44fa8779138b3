// The current global function of the host, as kept by the activation.
#include "host_api/host_interface.h"

namespace nimbrel {

namespace {
HostGlobalFunc g_hostGlobal = nullptr;
}

extern "C" void SetHostGlobalFunction(HostGlobalFunc global) { g_hostGlobal = global; }

extern "C" HostGlobalFunc GetHostGlobalFunction(void) { return g_hostGlobal; }

extern "C" void* LookUpHostGlobal(const char* serviceName)
{
    if (!g_hostGlobal || !serviceName) return nullptr;
    return g_hostGlobal(serviceName, NB_GLOBAL_TRANSIENT);
}

}  // namespace nimbrel
