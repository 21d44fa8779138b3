/* The binary face of a plug-in module as the host loads it: the descriptor that the module
 * exports under the name `_mod_descrip`, its servers and their activation, and the export
 * marker. The module and every host (ours, the stand-in's, the test's) read this one header, so
 * it holds only C types. */
#ifndef NIMBREL_HOST_API_MODULE_INTERFACE_H
#define NIMBREL_HOST_API_MODULE_INTERFACE_H

#include "host_api/host_interface.h"

/* Marks what the module file exports; everything else stays inside it. */
#if defined(_WIN32)
#define NB_MODULE_EXPORT __declspec(dllexport)
#else
#define NB_MODULE_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
namespace nimbrel {
extern "C" {
#endif

/* The exported names a host looks up in the module file. */
#define NB_MODULE_DESCRIPTOR_SYMBOL "_mod_descrip"
#define NB_MODULE_FILTER_SYMBOL "FilterDllMsg"
#define NB_MODULE_IDLE_SYMBOL "ProcessDllIdle"

/* The handshake values a host checks before it calls anything. */
#define NB_MOD_SYSSYNC 0x04121994UL
#define NB_MOD_SYSVERSION 2L
#define NB_MOD_SYSMACHINE 0x300UL

/* Results of an activation. */
#define NB_AFUNC_OK 0
#define NB_AFUNC_BADVERSION 1

/* The activation version our hosts pass; the module refuses one below 3. */
#define NB_ACTIVATION_VERSION 3L

typedef int (*ActivateFunc)(long version, HostGlobalFunc global, void* local, void* serverData);

typedef struct ServerRecord {
    const char* className; /* NULL ends the list */
    const char* name;
    ActivateFunc activate;
} ServerRecord;

typedef struct ModuleDescriptor {
    unsigned long sysSync;
    long sysVersion;
    unsigned long sysMachine;
    void* (*startup)(void);
    void (*shutdown)(void* serverData);
    ServerRecord* serverDefs;
} ModuleDescriptor;

typedef int (*FilterMessageFunc)(void* hostMessage);
typedef int (*ProcessIdleFunc)(void);

#ifdef __cplusplus
}  /* extern "C" */
}  /* namespace nimbrel */
#endif

#endif /* NIMBREL_HOST_API_MODULE_INTERFACE_H */
