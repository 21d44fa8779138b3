// CProjectHistory: undo and redo for the editor. After each completed change the editor hands
// in the project's text form (the "Save Project..." writer's output); undo and redo give back
// the text to reload. It also knows whether the current text differs from the one last loaded
// or saved. Memory is bounded by a step count and a byte budget; the oldest steps go first.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace nimbrel {

class CProjectHistory {
public:
    static constexpr size_t kDefaultMaxSteps = 200;
    static constexpr size_t kDefaultMaxBytes = 64u << 20;

    explicit CProjectHistory(size_t maxSteps = kDefaultMaxSteps, size_t maxBytes = kDefaultMaxBytes);

    // Starts over from `text` (a project just loaded, cleared or created): nothing to undo or
    // redo, and `text` is the saved state.
    void Reset(const std::string& text);
    // A completed change left the project as `text`. Nothing happens when it equals the
    // current state (a click that changed nothing); otherwise it becomes the current state,
    // the redo steps are dropped and the oldest steps go while the limits are exceeded.
    // Returns whether a step was added.
    bool Record(const std::string& text);

    bool CanUndo() const { return current_ > 0; }
    bool CanRedo() const { return current_ + 1 < states_.size(); }
    // Steps back (or forward) and returns the text to reload; null when there is no step.
    const std::string* Undo();
    const std::string* Redo();
    const std::string& Current() const { return states_[current_]; }

    // The current text is now what the project's file holds.
    void MarkSaved() { saved_ = Current(); }
    // The project differs from the file it was last loaded from or saved to.
    bool Modified() const { return saved_ != Current(); }

    size_t StepCount() const { return states_.size(); }
    size_t Bytes() const { return bytes_; }

private:
    void Trim();

    size_t maxSteps_;
    size_t maxBytes_;
    std::deque<std::string> states_;
    size_t current_ = 0;
    size_t bytes_ = 0;
    std::string saved_;
};

}  // namespace nimbrel
