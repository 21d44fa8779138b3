// Directories: settings values, their derivation and the help file.
#include "project/directories.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "host_api/host_interface.h"
#include "platform/settings/settings_store.h"

namespace nimbrel {

Directories::Directories(SettingsStore& store) : store_(store) {}

std::string Directories::ContentDirectory()
{
    const auto* info = static_cast<const HostDirectoryInfo*>(LookUpHostGlobal(NB_GLOBAL_DIRECTORY_INFO));
    const char* fromHost = (info && info->lookup) ? info->lookup("Content") : nullptr;
    if (fromHost) {
        // Written only when it changed: the look-up runs for every path made relative.
        if (store_.Get(kContentKey) != fromHost || !store_.Has(kContentKey)) store_.Set(kContentKey, fromHost);
        currentContent_ = fromHost;
    } else {
        currentContent_ = store_.Get(kContentKey);
    }
    return currentContent_;
}

std::string Directories::RelativeToContent(std::string_view path)
{
    return MakeRelative(path, ContentDirectory());
}

bool Directories::AbsoluteFromContent(std::string& path)
{
    return MakeAbsolute(path, ContentDirectory());
}

std::string Directories::Derived(const char* key, const char* below)
{
    std::string value = store_.Get(key);
    if (!value.empty()) return value;
    const std::string content = ContentDirectory();
    // Without a content directory the derived folder would land at the file system's root.
    if (content.empty()) return value;
    value = below ? JoinPath(content, below) : content;
    store_.Set(key, value);
    return value;
}

std::string Directories::ProjectsDirectory() { return Derived(kProjectsKey, nullptr); }
std::string Directories::ObjectsDirectory() { return Derived(kObjectsKey, "OBJECTS\\"); }
std::string Directories::ScenesDirectory() { return Derived(kScenesKey, "SCENES\\"); }

std::string Directories::EffectsDirectory()
{
    std::string value = store_.Get(kEffectsKey);
    if (!value.empty()) return value;
    value = ObjectsDirectory();
    if (!value.empty()) store_.Set(kEffectsKey, value);
    return value;
}

bool Directories::SetContentDirectory(std::string_view value) { return store_.Set(kContentKey, value); }
bool Directories::SetProjectsDirectory(std::string_view value) { return store_.Set(kProjectsKey, value); }
bool Directories::SetScenesDirectory(std::string_view value) { return store_.Set(kScenesKey, value); }
bool Directories::SetEffectsDirectory(std::string_view value) { return store_.Set(kEffectsKey, value); }

const std::string& Directories::UpdateHelpFile()
{
    helpFile_ = HelpFileFor(ContentDirectory());
    return helpFile_;
}

std::string Directories::HelpFileFor(std::string_view contentDirectory)
{
    if (contentDirectory.empty()) return {};
    return JoinPath(contentDirectory, kHelpFile);
}

}  // namespace nimbrel
