// ScriptedPrompts: queued answers and the record of every prompt.
#include "platform/ui/scripted_prompts.h"

#include "platform/ui/ui_types.h"

namespace nimbrel {

std::vector<std::string> ScriptedPrompts::MessageTexts() const
{
    std::vector<std::string> texts;
    for (const PromptRecord& r : records_)
        if (r.kind == PromptRecord::Kind::kMessage) texts.push_back(r.text);
    return texts;
}

std::size_t ScriptedPrompts::UnscriptedCount() const
{
    std::size_t n = 0;
    for (const PromptRecord& r : records_) n += r.scripted ? 0 : 1;
    return n;
}

int ScriptedPrompts::MessageBox(std::string_view text, std::string_view caption, MessageButtons buttons)
{
    PromptRecord r;
    r.kind = PromptRecord::Kind::kMessage;
    r.text = std::string(text);
    r.caption = std::string(caption);
    r.buttons = buttons;
    if (buttons == MessageButtons::kOk) {
        // A plain message has only one answer: it needs no script and takes none from the queue.
        r.answer = kIdOk;
        r.scripted = true;
    } else if (!messageAnswers_.empty()) {
        r.answer = messageAnswers_.front();
        r.scripted = true;
        messageAnswers_.pop_front();
    } else {
        r.answer = DecliningAnswer(buttons);
    }
    records_.push_back(r);
    return r.answer;
}

bool ScriptedPrompts::FileDialog(const FileDialogRequest& request, std::vector<std::string>& paths)
{
    PromptRecord r;
    r.kind = PromptRecord::Kind::kFile;
    r.text = request.title;
    r.file = request;
    paths.clear();
    if (!fileAnswers_.empty()) {
        r.scripted = true;
        if (fileAnswers_.front()) paths = *fileAnswers_.front();
        fileAnswers_.pop_front();
    }
    // A dialog that allows one file returns at most one.
    if (!(request.flags & kFileMultiSelect) && paths.size() > 1) paths.resize(1);
    r.answer = paths.empty() ? kIdCancel : kIdOk;
    records_.push_back(r);
    return !paths.empty();
}

bool ScriptedPrompts::ChooseColor(std::uint32_t& colour)
{
    PromptRecord r;
    r.kind = PromptRecord::Kind::kColor;
    r.colour = colour;
    r.answer = kIdCancel;
    if (!colourAnswers_.empty()) {
        r.scripted = true;
        if (colourAnswers_.front()) {
            colour = *colourAnswers_.front();
            r.answer = kIdOk;
        }
        colourAnswers_.pop_front();
    }
    records_.push_back(r);
    return r.answer == kIdOk;
}

}  // namespace nimbrel
