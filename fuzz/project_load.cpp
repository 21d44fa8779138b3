// Fuzz target: any input loaded as a project into a fresh model (the eight pages, the world,
// the viewing preferences and the project options), then saved and loaded again. Checks that
// loading always ends, that every connection it made is held by both sides, and that the
// model can be taken apart afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "editor/standard_pages.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/prompts.h"
#include "project/directories.h"
#include "project/item_type_table.h"
#include "project/program_lists.h"
#include "project/project_file.h"
#include "project/project_options.h"
#include "project/viewing_preferences.h"
#include "simulation/simulation_world.h"

namespace {

using namespace nimbrel;

// Settings live in a folder of this process, made once; a load never writes them.
SettingsStore& Store()
{
    static SettingsStore* store = [] {
        const auto folder =
            std::filesystem::temp_directory_path() / ("nimbrel-fuzz-project-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "content");
        auto* s = new SettingsStore(folder / "settings");
        s->Set(Directories::kContentKey, (folder / "content").string());
        return s;
    }();
    return *store;
}

void CheckConnections(const CItemTypeTable& table)
{
    for (auto& page : table.Pages())
        for (auto& e : page.object->Instances())
            for (const CProjectItem* other : e.object->Connections())
                if (!other->IsConnected(*e.object)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Directories directories(Store());
    CSimulationWorld world;
    CViewingPreferences viewing;
    CProjectOptions options;
    SilentPrompts prompts;
    {
        CItemTypeTable table;
        AddStandardPages(table, world, viewing.Options());
        CProjectFile file(ProjectContext{table, world, viewing, options, directories, &prompts, nullptr});

        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        const LoadResult first = file.Read(in);
        CheckConnections(table);
        if (Loaded(first)) {
            // A name read from an unquoted token may hold a quote, which a save refuses.
            std::ostringstream out;
            std::string problem;
            if (!file.Write(out, &problem) && problem.empty()) std::abort();
            if (problem.empty()) {
                std::istringstream again(out.str());
                std::vector<LoadDiagnostic> diagnostics;
                if (!Loaded(file.Read(again, {}, &diagnostics))) std::abort();
                // What this program wrote, it reads back whole.
                if (!diagnostics.empty()) std::abort();
                CheckConnections(table);
            }
        }
    }
    // The table removed every instance: nothing may be left in the program-wide lists.
    if (ParticleGroupList().Count() || InstanceRegistry().Count() || CameraSourceList().Count()) std::abort();
    if (!world.Sets().empty() || world.Actors().Count() != 1) std::abort();
    return 0;
}
