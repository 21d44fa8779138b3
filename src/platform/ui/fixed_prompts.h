// FixedPrompts: the prompts of the command-line tool. Plain messages and OK/Cancel questions
// are answered OK, Yes/No and Yes/No/Cancel questions with a fixed answer (Yes unless told
// otherwise); file dialogs and the colour chooser are cancelled. Every prompt is written to an
// optional log stream as one line "caption: text".
#pragma once

#include <iosfwd>

#include "platform/ui/prompts.h"
#include "platform/ui/ui_types.h"

namespace nimbrel {

class FixedPrompts : public Prompts {
public:
    explicit FixedPrompts(std::ostream* log = nullptr, int yesNoAnswer = kIdYes)
        : log_(log), yesNoAnswer_(yesNoAnswer) {}

    int MessageBox(std::string_view text, std::string_view caption, MessageButtons buttons) override;
    bool FileDialog(const FileDialogRequest& request, std::vector<std::string>& paths) override;
    bool ChooseColor(std::uint32_t& colour) override;

private:
    std::ostream* log_;
    int yesNoAnswer_;
};

}  // namespace nimbrel
