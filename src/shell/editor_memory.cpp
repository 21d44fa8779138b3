// The editor's remembered place and last project.
#include "shell/editor_memory.h"

#include <filesystem>
#include <sstream>

#include "shell/main_dialog.h"
#include "shell/recording.h"
#include "platform/settings/settings_store.h"
#include "project/directories.h"

namespace nimbrel {

std::optional<Rect> RememberedWindowPlace(const SettingsStore& settings)
{
    std::istringstream in(settings.Get(kWindowPlaceSetting));
    int x = 0, y = 0;
    if (!(in >> x >> y)) return std::nullopt;
    // A corner far off any screen would hide the window.
    if (x < -2000 || x > 20000 || y < 0 || y > 20000) return std::nullopt;
    // The size is kept since the window could be resized; an older setting has none.
    int width = 0, height = 0;
    std::string rest;
    if (in >> width) {
        if (!(in >> height) || (in >> rest)) return std::nullopt;
        if (width < 1 || width > 20000 || height < 1 || height > 20000) return Rect{x, y, x, y};
        return Rect{x, y, x + width, y + height};
    }
    in.clear();
    if (in >> rest) return std::nullopt;
    return Rect{x, y, x, y};
}

void RememberWindowPlace(SettingsStore& settings, const Rect& window)
{
    settings.Set(kWindowPlaceSetting, std::to_string(window.left) + " " + std::to_string(window.top) + " " +
                                          std::to_string(window.Width()) + " " + std::to_string(window.Height()));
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
