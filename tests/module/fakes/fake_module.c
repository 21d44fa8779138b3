/* A module file of the wrong kind, built in variants by its compile definitions: a handshake
 * value, version or server list that a host must refuse. */
#include "host_api/module_interface.h"

#ifndef FAKE_SYNC
#define FAKE_SYNC NB_MOD_SYSSYNC
#endif
#ifndef FAKE_VERSION
#define FAKE_VERSION NB_MOD_SYSVERSION
#endif
#ifndef FAKE_CLASS
#define FAKE_CLASS "LayoutGeneric"
#endif

static int Activate(long version, HostGlobalFunc global, void* local, void* serverData)
{
    (void)version, (void)global, (void)local, (void)serverData;
    return NB_AFUNC_OK;
}

static ServerRecord servers[] = {
    {FAKE_CLASS, "NimbrelLite", &Activate},
    {0, 0, 0},
};

NB_MODULE_EXPORT ModuleDescriptor _mod_descrip = {
    FAKE_SYNC, FAKE_VERSION, NB_MOD_SYSMACHINE, 0, 0, servers,
};
