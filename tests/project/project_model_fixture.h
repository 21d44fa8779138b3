// A whole project model for tests of the item type table and the project file: the world,
// the viewing preferences, the project options, settings in a temporary folder, the standard
// pages, scripted prompts and recorded hooks, wired as the editor wires them.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "editor/standard_pages.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/scripted_prompts.h"
#include "project/directories.h"
#include "project/item_type_table.h"
#include "project/project_file.h"
#include "project/project_options.h"
#include "project/viewing_preferences.h"
#include "simulation/simulation_world.h"

namespace nimbrel::project_test {

inline std::filesystem::path MakeTempFolder()
{
    static std::atomic<unsigned> counter{0};
    const auto path = std::filesystem::temp_directory_path() /
                      ("nimbrel-project-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

struct TempFolder {
    std::filesystem::path path = MakeTempFolder();
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Records what the editor would be asked to do around a load or a clear.
struct RecordingHooks : ProjectFileHooks {
    void BeforeClear() override { calls.push_back("BeforeClear"); }
    void AfterReplace() override { calls.push_back("AfterReplace"); }
    std::vector<std::string> calls;
};

inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Members in the editor's order, so the table (and its instances) goes before the world.
struct ProjectModel {
    TempFolder temp;
    std::filesystem::path content = temp.path / "content";
    SettingsStore store{temp.path / "settings"};
    Directories directories{store};
    CSimulationWorld world;
    CViewingPreferences viewing;
    CProjectOptions options;
    ScriptedPrompts prompts;
    RecordingHooks hooks;
    CItemTypeTable table;
    CProjectFile file{ProjectContext{table, world, viewing, options, directories, &prompts, &hooks}};

    ProjectModel()
    {
        std::filesystem::create_directories(content);
        directories.SetContentDirectory(content.string());
        AddStandardPages(table, world, viewing.Options());
        options.ReadOutputDirectory(directories);
    }

    std::filesystem::path Path(const std::string& name) const { return temp.path / name; }

    std::string SaveText()
    {
        std::ostringstream out;
        file.Write(out);
        return out.str();
    }

    LoadResult LoadText(const std::string& text)
    {
        std::istringstream in(text);
        return file.Read(in);
    }

    CItemPage& Page(const char* type) { return *table.FindType(type); }

    // "type/instance name" of every instance, in type order.
    std::vector<std::string> InstanceNames() const
    {
        std::vector<std::string> names;
        for (auto& page : table.Pages())
            for (auto& e : page.object->Instances()) names.push_back(page.name + "/" + e.name);
        return names;
    }

    // "a -> b" for every connection of every item, by item names, in type and list order.
    std::vector<std::string> ConnectionNames() const
    {
        std::vector<std::string> out;
        for (auto& page : table.Pages())
            for (auto& e : page.object->Instances())
                for (const CProjectItem* other : e.object->Connections())
                    out.push_back(e.object->Name() + " -> " + other->Name());
        return out;
    }
};

}  // namespace nimbrel::project_test
