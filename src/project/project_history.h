// CProjectHistory: undo and redo for the editor. After each completed change the editor hands
// in the project's text form (the "Save Project..." writer's output) with a label (the
// project's file name); undo and redo give back the state to reload. It also knows whether the
// current text differs from the one last loaded or saved. Memory is bounded by a step count
// and a byte budget; the oldest steps go first.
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

    struct State {
        std::string text;
        std::string label;
    };

    // Starts over from `text` (a project just opened or created): nothing to undo or redo,
    // and `text` is the saved state.
    void Reset(const std::string& text, const std::string& label = {});
    // A completed change left the project as `text` under `label`. Nothing happens when both
    // equal the current state (a click that changed nothing); otherwise it becomes the current
    // state, the redo steps are dropped and the oldest steps go while the limits are exceeded.
    // Returns whether a step was added.
    bool Record(const std::string& text, const std::string& label = {});

    bool CanUndo() const { return current_ > 0; }
    bool CanRedo() const { return current_ + 1 < states_.size(); }
    // Steps back (or forward) and returns the state to reload; null when there is no step.
    const State* Undo();
    const State* Redo();
    const std::string& Current() const { return states_[current_].text; }
    const std::string& CurrentLabel() const { return states_[current_].label; }
    // Gives the current state another label without adding a step (a save under a new name).
    void Relabel(const std::string& label) { states_[current_].label = label; }

    // The current text is now what the project's file holds.
    void MarkSaved() { saved_ = states_[current_]; }
    // The project differs from the file it was last loaded from or saved to (its text, or which
    // file it is).
    bool Modified() const { return saved_.text != Current() || saved_.label != CurrentLabel(); }

    size_t StepCount() const { return states_.size(); }
    size_t Bytes() const { return bytes_; }

private:
    void Trim();
    void Add(const std::string& text, const std::string& label);

    size_t maxSteps_;
    size_t maxBytes_;
    std::deque<State> states_;
    size_t current_ = 0;
    size_t bytes_ = 0;
    State saved_;
};

}  // namespace nimbrel
