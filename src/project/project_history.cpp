// Project history: the bounded list of project texts behind undo and redo.
#include "project/project_history.h"

namespace nimbrel {

CProjectHistory::CProjectHistory(size_t maxSteps, size_t maxBytes)
    : maxSteps_(maxSteps < 2 ? 2 : maxSteps), maxBytes_(maxBytes)
{
    states_.emplace_back();
}

void CProjectHistory::Reset(const std::string& text)
{
    states_.clear();
    states_.push_back(text);
    current_ = 0;
    bytes_ = text.size();
    saved_ = text;
}

bool CProjectHistory::Record(const std::string& text)
{
    if (text == Current()) return false;
    while (states_.size() > current_ + 1) {
        bytes_ -= states_.back().size();
        states_.pop_back();
    }
    states_.push_back(text);
    bytes_ += text.size();
    current_ = states_.size() - 1;
    Trim();
    return true;
}

void CProjectHistory::Trim()
{
    // The current state always stays, whatever its size.
    while (states_.size() > 1 && (states_.size() > maxSteps_ || bytes_ > maxBytes_)) {
        bytes_ -= states_.front().size();
        states_.pop_front();
        --current_;
    }
}

const std::string* CProjectHistory::Undo()
{
    if (!CanUndo()) return nullptr;
    return &states_[--current_];
}

const std::string* CProjectHistory::Redo()
{
    if (!CanRedo()) return nullptr;
    return &states_[++current_];
}

}  // namespace nimbrel
