// ScriptedPrompts: the prompts of tests. Answers are queued in advance, per kind of prompt, and
// every prompt shown is recorded with its text, caption, buttons or request and the answer given.
// Plain OK messages need no answer and take none from the queue. A question or dialog with no
// queued answer is declined (see DecliningAnswer) and counted as unscripted, so a test can
// assert that nothing unexpected was asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/prompts.h"

namespace nimbrel {

struct PromptRecord {
    enum class Kind { kMessage, kFile, kColor };
    Kind kind = Kind::kMessage;
    std::string text;                 // message text; for file dialogs the title
    std::string caption;              // message caption
    MessageButtons buttons = MessageButtons::kOk;
    FileDialogRequest file;           // file dialogs
    std::uint32_t colour = 0;         // colour chooser: the preset colour
    int answer = 0;                   // message: the button; dialogs: kIdOk or kIdCancel
    bool scripted = false;            // false when no answer was queued
};

class ScriptedPrompts : public Prompts {
public:
    // Queue answers.
    void AnswerMessage(int answer) { messageAnswers_.push_back(answer); }
    void ChooseFiles(std::vector<std::string> paths) { fileAnswers_.emplace_back(std::move(paths)); }
    void CancelFileDialog() { fileAnswers_.emplace_back(std::nullopt); }
    void ChooseColour(std::uint32_t colour) { colourAnswers_.emplace_back(colour); }
    void CancelColour() { colourAnswers_.emplace_back(std::nullopt); }

    // What was shown, oldest first.
    const std::vector<PromptRecord>& Records() const { return records_; }
    std::vector<std::string> MessageTexts() const;
    const PromptRecord* Last() const { return records_.empty() ? nullptr : &records_.back(); }
    std::size_t UnscriptedCount() const;
    std::size_t PendingAnswers() const
    {
        return messageAnswers_.size() + fileAnswers_.size() + colourAnswers_.size();
    }
    void ClearRecords() { records_.clear(); }

    int MessageBox(std::string_view text, std::string_view caption, MessageButtons buttons) override;
    bool FileDialog(const FileDialogRequest& request, std::vector<std::string>& paths) override;
    bool ChooseColor(std::uint32_t& colour) override;

private:
    std::deque<int> messageAnswers_;
    std::deque<std::optional<std::vector<std::string>>> fileAnswers_;
    std::deque<std::optional<std::uint32_t>> colourAnswers_;
    std::vector<PromptRecord> records_;
};

}  // namespace nimbrel
