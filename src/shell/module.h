// The module's holder and activation: the server data that keeps one editor between
// activations, and the activation's steps around the editor's modal run. The run itself is
// passed in: the module file's window run (src/module/) shows the editor through a display,
// and the command-line tool and the tests run the editor's operations directly.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "host_api/module_interface.h"
#include "platform/settings/settings_store.h"
#include "project/directories.h"

namespace nimbrel {

class CMainDialog;
class CUiContext;
class Prompts;

// The module file's exports (src/module/) call these. The host's message loop hands its
// messages and its idle time to the window framework of the editor's window. Our framework
// takes its input through its own context, so no host message is ever its own:
// FilterHostMessage returns 0. ProcessIdle delivers the framework's queued messages when a
// window run has installed its context (SetModuleUiContext) and returns whether it delivered
// any.
int FilterHostMessage(void* hostMessage);
int ProcessIdle();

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
