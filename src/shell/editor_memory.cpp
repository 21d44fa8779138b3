// The editor's remembered place and last project.
#include "shell/editor_memory.h"

#include <filesystem>
#include <sstream>

#include "shell/main_dialog.h"
#include "shell/recording.h"
#include "platform/settings/settings_store.h"
#include "project/directories.h"

namespace nimbrel {

std::optional<Point> RememberedWindowPlace(const SettingsStore& settings)
{
    std::istringstream in(settings.Get(kWindowPlaceSetting));
    int x = 0, y = 0;
    std::string rest;
    if (!(in >> x >> y) || (in >> rest)) return std::nullopt;
    // A corner far off any screen would hide the window.
    if (x < -2000 || x > 20000 || y < 0 || y > 20000) return std::nullopt;
    return Point{x, y};
}

void RememberWindowPlace(SettingsStore& settings, const Rect& window)
{
    settings.Set(kWindowPlaceSetting, std::to_string(window.left) + " " + std::to_string(window.top));
}

void RememberProject(SettingsStore& settings, const std::string& fileName)
{
    if (fileName.empty()) return;
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(fileName, ec);
    settings.Set(kLastProjectSetting, ec ? fileName : full.lexically_normal().string());
}

std::string OfferLastProject(CMainDialog& editor, Prompts& prompts, const SettingsStore& settings)
{
    const std::string last = settings.Get(kLastProjectSetting);
    std::error_code ec;
    if (last.empty() || !std::filesystem::is_regular_file(last, ec)) return {};
    const std::string question = "Open the last project, \"" + FileNamePart(last) + "\"?";
    if (prompts.MessageBox(question, kProductTitle, MessageButtons::kYesNo) != kIdYes) return {};
    return Loaded(editor.LoadProject(last)) ? last : std::string();
}

}  // namespace nimbrel
