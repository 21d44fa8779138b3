// Prompts: the one interface through which the editor asks the user something outside its own
// windows: message boxes, file open and save dialogs and the colour chooser. Tests script the
// answers (ScriptedPrompts), the command-line tool answers fixed (FixedPrompts), a display
// backend shows real dialogs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

enum class MessageButtons { kOk, kOkCancel, kYesNo, kYesNoCancel };

// Options of file dialogs.
enum FileDialogFlag : std::uint32_t {
    kFileOverwritePrompt = 1,  // save: ask before replacing an existing file
    kFilePathMustExist = 2,
    kFileMustExist = 4,        // open: only existing files
    kFileHideReadOnly = 8,     // no "open read-only" box
    kFileMultiSelect = 16,     // open: several files may be chosen
};

struct FileDialogRequest {
    bool save = false;           // false: an open dialog
    std::string title;           // empty: the platform's default title
    std::string filter;          // "Projects (*.prj)|*.prj|All Files (*.*)|*.*||"
    std::string defaultExtension;
    std::string initialFolder;
    std::string fileName;        // initial file name
    std::uint32_t flags = 0;     // FileDialogFlag bits
};

class Prompts {
public:
    virtual ~Prompts() = default;

    // Shows a message box; returns kIdOk, kIdCancel, kIdYes or kIdNo.
    virtual int MessageBox(std::string_view text, std::string_view caption, MessageButtons buttons) = 0;

    // Runs a file dialog. On OK returns true with the chosen full paths (one unless
    // kFileMultiSelect); on cancel returns false and leaves `paths` empty.
    virtual bool FileDialog(const FileDialogRequest& request, std::vector<std::string>& paths) = 0;

    // The colour chooser, preset to `colour` (0x00BBGGRR). On OK returns true with the chosen
    // colour in `colour`; on cancel returns false and leaves it unchanged.
    virtual bool ChooseColor(std::uint32_t& colour) = 0;
};

// Prompts that answer nothing: every message box gets its cancel answer (OK for a plain message),
// every dialog is cancelled. The default of a CUiContext that was given none.
class SilentPrompts : public Prompts {
public:
    int MessageBox(std::string_view text, std::string_view caption, MessageButtons buttons) override;
    bool FileDialog(const FileDialogRequest& request, std::vector<std::string>& paths) override;
    bool ChooseColor(std::uint32_t& colour) override;
};

// The answer that declines a message box: OK for kOk, Cancel for kOkCancel and kYesNoCancel,
// No for kYesNo.
int DecliningAnswer(MessageButtons buttons);

}  // namespace nimbrel
