// The editor's dialogs and page windows on the editor object: what the main dialog's
// "Project..." and "View..." buttons run, what the page windows are given of the editor, and
// the help file that "Help..." opens.
#pragma once

#include <functional>
#include <string>

#include "editor/page_window.h"

namespace nimbrel {

class CEditorHistory;
class CMainDialog;
class CViewingPreferencesDialog;
class CWnd;

// "Project...": stops playback, then runs the project options modally over `owner`, with the
// editor's save, load, clear and scene operations behind its buttons. Returns the dialog's
// result (kIdOk after "Continue", kIdCancel after Escape). Playback is not resumed. After a
// load or a clear the editor has refreshed its lists; its window refreshes the page shown.
// With a history "Save Project..." proposes the project's file, and "Load Project..." and
// "Clear Project" ask about unsaved changes first.
int RunProjectOptions(CMainDialog& editor, CWnd& owner, CEditorHistory* history = nullptr);

// "View...": the editor's View with the viewing preferences dialog; true when it ended with OK
// (the grid, the pens and the preview then follow). Keep one dialog object for as long as the
// editor lives so the spacing box keeps the unit the user typed; without one a fresh dialog
// is used.
bool RunViewingPreferences(CMainDialog& editor, CWnd& owner, CViewingPreferencesDialog* dialog = nullptr);

// The services of the page windows: "Create Object Now" into the project's output directory,
// the particle object properties' file dialogs in the objects directory.
PageWindowServices PageWindowServicesFor(CMainDialog& editor);

// The help file "Help..." opens: the module's help file below the content directory when it
// is there, else the user guide shipped with the program (installed beside it under
// share/doc/nimbrel, or in the docs folder of the tree it was built from). Empty when none is
// found.
std::string HelpFileToOpen(const std::string& moduleHelpFile);

// What opens the help file (OpenWithDesktopViewer, or a test's stand-in).
using HelpOpener = std::function<bool(const std::string& path, std::string& error)>;

}  // namespace nimbrel
