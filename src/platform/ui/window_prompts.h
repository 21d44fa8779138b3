// CWindowPrompts: the prompts as real dialogs of the framework, built from our own templates
// and run modally in a context, so a display shows them and a test driver can answer them as a
// user would: message boxes with OK, OK and Cancel, or Yes and No (with an icon chosen from the
// buttons and the caption), and the file Open and Save dialog (a folder list with "..", a file
// list filtered by the request's filter strings, a file-name field, the filter choice, the
// overwrite question and the must-exist rules). A request whose title is a folder browse's
// ("Browse for Path" with the file name "(none)") is the same dialog: the user goes to the
// folder and presses OK. The colour chooser is left to the prompts given as fallback.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/prompts.h"

namespace nimbrel {

class CUiContext;

enum class MessageIcon { kInformation, kQuestion, kWarning, kError };

// The icon a message box shows: a question for OK/Cancel and Yes/No, a warning or an error
// when the caption says so, else information.
MessageIcon IconFor(std::string_view caption, MessageButtons buttons);

// One entry of a filter string "Description|pattern;pattern|...||".
struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;
};
std::vector<FileFilter> ParseFileFilter(std::string_view filter);
// Case-insensitive match of a file name against a pattern of '*' and '?' wildcards.
bool MatchesPattern(std::string_view name, std::string_view pattern);

class CWindowPrompts : public Prompts {
public:
    // Controls of the file dialog, for drivers.
    static constexpr int kIdFolderText = 1100;
    static constexpr int kIdFolders = 1101;
    static constexpr int kIdFiles = 1102;
    static constexpr int kIdFileName = 1103;
    static constexpr int kIdFileType = 1104;
    // The message box's text.
    static constexpr int kIdMessageText = 1110;

    // `fallback` answers the colour chooser (declined when none).
    explicit CWindowPrompts(CUiContext& ctx, Prompts* fallback = nullptr) : ctx_(ctx), fallback_(fallback) {}

    int MessageBox(std::string_view text, std::string_view caption, MessageButtons buttons) override;
    bool FileDialog(const FileDialogRequest& request, std::vector<std::string>& paths) override;
    bool ChooseColor(std::uint32_t& colour) override;

private:
    CUiContext& ctx_;
    Prompts* fallback_;
};

}  // namespace nimbrel
