// FixedPrompts: fixed answers, logged.
#include "platform/ui/fixed_prompts.h"

#include <ostream>

namespace nimbrel {

int FixedPrompts::MessageBox(std::string_view text, std::string_view caption, MessageButtons buttons)
{
    if (log_) *log_ << caption << ": " << text << '\n';
    if (buttons == MessageButtons::kYesNo || buttons == MessageButtons::kYesNoCancel) return yesNoAnswer_;
    return kIdOk;
}

bool FixedPrompts::FileDialog(const FileDialogRequest& request, std::vector<std::string>& paths)
{
    if (log_) *log_ << (request.title.empty() ? "File dialog" : request.title) << ": cancelled\n";
    paths.clear();
    return false;
}

bool FixedPrompts::ChooseColor(std::uint32_t&)
{
    if (log_) *log_ << "Color: cancelled\n";
    return false;
}

}  // namespace nimbrel
