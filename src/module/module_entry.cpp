// The module file's exports: the descriptor `_mod_descrip` with its startup and shutdown, the one
// "LayoutGeneric" server "NimbrelLite" and its activation, and the host's message and idle hooks.
// Nothing else of the module is visible to the host.
#include <exception>
#include <memory>
#include <string>

#include "host_api/module_interface.h"
#include "module/editor_run.h"
#include "platform/settings/settings_store.h"
#include "preview/wireframe_models.h"
#include "shell/editor_history.h"
#include "shell/main_dialog.h"
#include "shell/module.h"
#include "simulation/parallel_for.h"
#if defined(_WIN32)
#include "platform/display/win32_host_windows.h"
#endif

namespace nimbrel {

namespace {

// The server data: made by the startup, empty until the first activation, which knows from
// the host where the editor keeps its settings.
struct ModuleHolder {
    std::unique_ptr<ModuleData> data;
    WindowRunState runs;
    const EditorOptions* options = nullptr;  // of the current activation
#if defined(_WIN32)
    CHostWindowsDisabler hostWindows;
#endif

    ~ModuleHolder()
    {
        // The history refers to the editor: it goes first.
        runs.history.reset();
        data.reset();
    }
};

std::filesystem::path SettingsFolderFor(const EditorOptions* options)
{
    if (options && options->settingsFolder) return std::filesystem::path(options->settingsFolder);
    return SettingsStore::DefaultFolder();
}

void MakeModuleData(ModuleHolder& holder)
{
    holder.data = std::make_unique<ModuleData>(SettingsFolderFor(holder.options));
    ModuleHolder* const h = &holder;
    holder.data->modalRun = [h](CMainDialog& editor) { return RunEditorWindow(editor, *h->data, h->runs, h->options); };
#if defined(_WIN32)
    holder.data->disableHostWindows = [h] {
        const auto* display = static_cast<const HostDisplayInfo*>(LookUpHostGlobal(NB_GLOBAL_DISPLAY_INFO));
        h->hostWindows.Disable(display ? display->mainThread : 0);
    };
    holder.data->enableHostWindows = [h] { h->hostWindows.Enable(); };
#endif
}

void* Startup(void)
{
    try {
        PrepareWireframeModels();
        return new ModuleHolder;
    } catch (...) {
        return nullptr;
    }
}

void Shutdown(void* serverData)
{
    delete static_cast<ModuleHolder*>(serverData);
    // The simulation's workers are the module's too: none outlives it.
    CThreadPool::Shared().StopWorkers();
}

int ActivateServer(long version, HostGlobalFunc global, void* local, void* serverData)
{
    auto* holder = static_cast<ModuleHolder*>(serverData);
    if (!holder) {
        SetHostGlobalFunction(global);
        return version < 3 ? NB_AFUNC_BADVERSION : NB_AFUNC_OK;
    }
    if (version < 3) {
        SetHostGlobalFunction(global);
        return NB_AFUNC_BADVERSION;
    }
    try {
        holder->options =
            global ? static_cast<const EditorOptions*>(global(NB_GLOBAL_EDITOR_OPTIONS, NB_GLOBAL_TRANSIENT)) : nullptr;
        if (!holder->data) MakeModuleData(*holder);
    } catch (...) {
        holder->options = nullptr;
        return NB_AFUNC_OK;
    }
    const int result = Activate(version, global, local, *holder->data);
    holder->options = nullptr;
    return result;
}

ServerRecord g_servers[] = {
    {kServerClass, kServerName, &ActivateServer},
    {nullptr, nullptr, nullptr},
};

}  // namespace

extern "C" {

NB_MODULE_EXPORT ModuleDescriptor _mod_descrip = {
    NB_MOD_SYSSYNC, NB_MOD_SYSVERSION, NB_MOD_SYSMACHINE, &Startup, &Shutdown, g_servers,
};

NB_MODULE_EXPORT int FilterDllMsg(void* hostMessage) { return FilterHostMessage(hostMessage); }

NB_MODULE_EXPORT int ProcessDllIdle(void) { return ProcessIdle(); }

}  // extern "C"

}  // namespace nimbrel
