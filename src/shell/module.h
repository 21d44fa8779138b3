/* The module's face to the host: the module descriptor `_mod_descrip` with its startup and
 * shutdown, the one "LayoutGeneric" server "NimbrelLite", and its activation, which opens the
 * editor. The activation's modal run of the editor is passed in (a window binds it; tests
 * and the command-line tool run the editor's operations directly). */
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "host_api/host_interface.h"
#include "platform/settings/settings_store.h"
#include "project/directories.h"

namespace nimbrel {

class CMainDialog;
class CUiContext;
class Prompts;

extern "C" {

/* Results of the activation. */
#define NB_AFUNC_OK 0
#define NB_AFUNC_BADVERSION 1

/* The host's plug-in handshake values. */
#define NB_MOD_SYSSYNC 0x04121994UL
#define NB_MOD_SYSVERSION 2L
#define NB_MOD_SYSMACHINE 0x300UL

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

/* What the host loads: sysSync 0x04121994, sysVersion 2, sysMachine 0x300, startup, shutdown
 * and one server of class "LayoutGeneric" named "NimbrelLite". */
extern ModuleDescriptor _mod_descrip;

/* The entries of the descriptor. Startup returns the server data (a ModuleData with the
 * settings in the user's configuration folder, no editor yet) and builds the shared wireframe
 * models; shutdown destroys the editor and the server data. */
void* ModuleStartup(void);
void ModuleShutdown(void* serverData);
int ModuleActivate(long version, HostGlobalFunc global, void* local, void* serverData);

/* The host's message loop hands its messages and its idle time to the window framework of the
 * editor's window. Our framework takes its input through its own context, so no host message
 * is ever its own: FilterDllMsg returns 0. ProcessDllIdle delivers the framework's queued
 * messages when a window binding has installed its context (SetModuleUiContext) and returns
 * whether it delivered any. */
int FilterDllMsg(void* hostMessage);
int ProcessDllIdle(void);

}  /* extern "C" */

inline constexpr const char* kServerClass = "LayoutGeneric";
inline constexpr const char* kServerName = "NimbrelLite";

/* Runs the editor modally and returns its result (kIdOk when closed with OK). */
using EditorModalRun = std::function<int(CMainDialog&)>;

/* The server data: one editor per module load, kept between activations. */
struct ModuleData {
    /* The settings store lives in `settingsFolder`. */
    explicit ModuleData(std::filesystem::path settingsFolder);
    ~ModuleData();
    ModuleData(const ModuleData&) = delete;
    ModuleData& operator=(const ModuleData&) = delete;

    SettingsStore settings;
    Directories directories;
    std::unique_ptr<CMainDialog> editor; /* created at the first activation */
    Prompts* prompts = nullptr;          /* given to the editor; none: questions declined */
    EditorModalRun modalRun;             /* none: the activation opens nothing */
    /* Top-level windows of the host that are disabled while the editor runs, re-enabled
     * afterwards; the host's window manager answers them, our stand-in has none. */
    std::function<void()> disableHostWindows;
    std::function<void()> enableHostWindows;
};

/* The activation steps: keep the global function (a version below 3 returns
 * NB_AFUNC_BADVERSION), set the help file path, look up the display, scene and item services,
 * create the editor on first use, copy the frame rate, fill LayoutItemList, disable the host's
 * windows, save the current directory, run the editor; on OK call "NBPlayServices"' first
 * function when it exists; then restore the directory, empty LayoutItemList, re-enable the
 * windows and return NB_AFUNC_OK, also after an exception of the run. */
int Activate(long version, HostGlobalFunc global, void* local, ModuleData& data);

/* The window framework context that ProcessDllIdle serves; none by default. Not owned. */
void SetModuleUiContext(CUiContext* ui);

}  // namespace nimbrel
