// The module's holder and the activation's steps.
#include "shell/module.h"

#include <system_error>

#include "shell/main_dialog.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_types.h"
#include "project/layout_items.h"

namespace nimbrel {

namespace {

// Restores what the activation changed, however the run ends.
class ActivationScope {
public:
    explicit ActivationScope(ModuleData& data) : data_(data)
    {
        if (data_.disableHostWindows) data_.disableHostWindows();
        std::error_code ec;
        savedDirectory_ = std::filesystem::current_path(ec);
        haveDirectory_ = !ec;
    }
    ~ActivationScope()
    {
        if (haveDirectory_) {
            std::error_code ec;
            std::filesystem::current_path(savedDirectory_, ec);
        }
        EmptyLayoutItemList();
        if (data_.enableHostWindows) data_.enableHostWindows();
    }
    ActivationScope(const ActivationScope&) = delete;
    ActivationScope& operator=(const ActivationScope&) = delete;

private:
    ModuleData& data_;
    std::filesystem::path savedDirectory_;
    bool haveDirectory_ = false;
};


CUiContext* g_moduleUi = nullptr;

}  // namespace

void SetModuleUiContext(CUiContext* ui) { g_moduleUi = ui; }

int FilterHostMessage(void*) { return 0; }

int ProcessIdle()
{
    if (!g_moduleUi || g_moduleUi->PostedCount() == 0) return 0;
    g_moduleUi->DeliverPosted();
    return 1;
}

ModuleData::ModuleData(std::filesystem::path settingsFolder)
    : settings(std::move(settingsFolder)), directories(settings)
{
}

ModuleData::~ModuleData() { editor.reset(); }

int Activate(long version, HostGlobalFunc global, void* /*local*/, ModuleData& data)
{
    SetHostGlobalFunction(global);
    if (version < 3) return NB_AFUNC_BADVERSION;
    try {
        data.directories.UpdateHelpFile();
        const auto* display = static_cast<const HostDisplayInfo*>(LookUpHostGlobal(NB_GLOBAL_DISPLAY_INFO));
        const auto* scene = static_cast<const HostSceneInfo*>(LookUpHostGlobal(NB_GLOBAL_SCENE_INFO));
        LookUpHostGlobal(NB_GLOBAL_ITEM_INFO);  // the positioned items look it up when they need it

        void* parent = display ? display->mainWindow : nullptr;
        if (!data.editor) data.editor = std::make_unique<CMainDialog>(data.directories, data.prompts, parent);
        data.editor->SetParentWindow(parent);
        data.editor->SetPrompts(data.prompts);
        if (scene && scene->framesPerSecond) data.editor->SetFramesPerSecond(scene->framesPerSecond());

        FillLayoutItemList();
        ActivationScope scope(data);
        if (!data.modalRun) return NB_AFUNC_OK;
        const int result = data.modalRun(*data.editor);
        if (result == kIdOk) {
            const auto* play = static_cast<const PlayServices*>(LookUpHostGlobal(NB_GLOBAL_PLAY_SERVICES));
            if (play && play->editorClosed) play->editorClosed();
        }
    } catch (...) {
        // A failure of the window framework ends the run; the host goes on.
        EmptyLayoutItemList();
    }
    return NB_AFUNC_OK;
}

}  // namespace nimbrel
