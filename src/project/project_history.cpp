// Project history: the bounded list of project texts behind undo and redo.
#include "project/project_history.h"

namespace nimbrel {

CProjectHistory::CProjectHistory(size_t maxSteps, size_t maxBytes)
    : maxSteps_(maxSteps < 2 ? 2 : maxSteps), maxBytes_(maxBytes)
{
    states_.emplace_back();
}

void CProjectHistory::Add(const std::string& text, const std::string& label)
{
    states_.push_back({text, label});
    bytes_ += text.size() + label.size();
}

void CProjectHistory::Reset(const std::string& text, const std::string& label)
{
    states_.clear();
    bytes_ = 0;
    Add(text, label);
    current_ = 0;
    saved_ = states_.front();
}

bool CProjectHistory::Record(const std::string& text, const std::string& label)
{
    if (text == Current() && label == CurrentLabel()) return false;
    while (states_.size() > current_ + 1) {
        bytes_ -= states_.back().text.size() + states_.back().label.size();
        states_.pop_back();
    }
    Add(text, label);
    current_ = states_.size() - 1;
    Trim();
    return true;
}

void CProjectHistory::Trim()
{
    // The current state always stays, whatever its size.
    while (states_.size() > 1 && (states_.size() > maxSteps_ || bytes_ > maxBytes_)) {
        bytes_ -= states_.front().text.size() + states_.front().label.size();
        states_.pop_front();
        --current_;
    }
}

const CProjectHistory::State* CProjectHistory::Undo()
{
    if (!CanUndo()) return nullptr;
    return &states_[--current_];
}

const CProjectHistory::State* CProjectHistory::Redo()
{
    if (!CanRedo()) return nullptr;
    return &states_[++current_];
}

}  // namespace nimbrel
