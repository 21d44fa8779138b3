// The editor's directories: the content directory (from the host when it offers one), the
// four remembered locations in the settings store with their derivation from the content
// directory, and the help file path. The path helpers they use are in files/path_names.h.
#pragma once

#include <string>
#include <string_view>

#include "files/path_names.h"

namespace nimbrel {

class SettingsStore;

class Directories {
public:
    static constexpr const char* kContentKey = "ContentDirectory";
    static constexpr const char* kProjectsKey = "ProjectsDirectory";
    static constexpr const char* kObjectsKey = "ObjectsDirectory";
    static constexpr const char* kScenesKey = "ScenesDirectory";
    static constexpr const char* kEffectsKey = "EffectsDirectory";
    // Below the content directory.
    static constexpr const char* kHelpFile = "OnLineDocs\\NBLite\\NBCreateLite.hlp";

    // The store is not owned and must outlive this object.
    explicit Directories(SettingsStore& store);
    // The settings store behind the directories (the editor's other per-user settings).
    SettingsStore& Settings() const { return store_; }

    // From the host's "Directory Info" when it is offered (and then remembered in the store),
    // else the remembered value. Also updates CurrentContentDirectory.
    std::string ContentDirectory();
    // The content directory as last looked up, shown in the project options.
    const std::string& CurrentContentDirectory() const { return currentContent_; }

    // MakeRelative and MakeAbsolute against the content directory, looked up afresh.
    std::string RelativeToContent(std::string_view path);
    bool AbsoluteFromContent(std::string& path);

    // The remembered values; an empty one is derived from the content directory and written
    // back. With no content directory known, an empty value stays empty.
    std::string ProjectsDirectory();
    std::string ObjectsDirectory();
    std::string ScenesDirectory();
    std::string EffectsDirectory();

    // Return false when the store could not write its file (the value is kept in memory).
    bool SetContentDirectory(std::string_view value);
    bool SetProjectsDirectory(std::string_view value);
    bool SetScenesDirectory(std::string_view value);
    bool SetEffectsDirectory(std::string_view value);

    // Looks up the content directory and sets the help file path below it (at activation).
    const std::string& UpdateHelpFile();
    const std::string& HelpFilePath() const { return helpFile_; }
    // The help file below a content directory; empty without one.
    static std::string HelpFileFor(std::string_view contentDirectory);

private:
    std::string Derived(const char* key, const char* below);

    SettingsStore& store_;
    std::string currentContent_;
    std::string helpFile_;
};

}  // namespace nimbrel
