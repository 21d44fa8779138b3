// What the editor remembers for the user between runs (in the per-user settings): where its
// window was, and the project it had open, which is offered again when no project is given.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/ui_types.h"

namespace nimbrel {

class CMainDialog;
class Prompts;
class SettingsStore;

inline constexpr const char* kLastProjectSetting = "LastProject";
inline constexpr const char* kWindowPlaceSetting = "EditorWindowPlace";

// The window's place as it was left: its top-left corner and its size (an empty rectangle at
// the corner when the size is not known); none when nothing sensible is stored.
std::optional<Rect> RememberedWindowPlace(const SettingsStore& settings);
void RememberWindowPlace(SettingsStore& settings, const Rect& window);

// The project file, made absolute, for the next run.
void RememberProject(SettingsStore& settings, const std::string& fileName);
// When the project remembered last still exists, asks "Open the last project, "NAME"?" (Yes,
// No); Yes loads it. Returns the file that was loaded, or nothing.
std::string OfferLastProject(CMainDialog& editor, Prompts& prompts, const SettingsStore& settings);

}  // namespace nimbrel
