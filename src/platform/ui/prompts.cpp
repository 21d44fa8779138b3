// The declining answers shared by the prompt implementations.
#include "platform/ui/prompts.h"

#include "platform/ui/ui_types.h"

namespace nimbrel {

int DecliningAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::kOk: return kIdOk;
    case MessageButtons::kOkCancel: return kIdCancel;
    case MessageButtons::kYesNo: return kIdNo;
    case MessageButtons::kYesNoCancel: return kIdCancel;
    }
    return kIdCancel;
}

int SilentPrompts::MessageBox(std::string_view, std::string_view, MessageButtons buttons)
{
    return DecliningAnswer(buttons);
}

bool SilentPrompts::FileDialog(const FileDialogRequest&, std::vector<std::string>& paths)
{
    paths.clear();
    return false;
}

bool SilentPrompts::ChooseColor(std::uint32_t&) { return false; }

}  // namespace nimbrel
