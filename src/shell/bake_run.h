// CBakeRun: one bake of the editor's project, as the command-line tool and the editor's "Bake..."
// button both run it: the checks before the work (files that clash, outputs over inputs,
// motion files too large, folders that take no file, the folder's lock), then a reset and a
// recording from the start frame to the stop frame, stepped a frame at a time so a caller can
// show progress and stop it, then every group's objects and the scene, and at the end the
// bake's files replacing their old ones all together (a CCommitBatch) or, when cancelled or
// when one file failed, none of them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/atomic_file.h"
#include "files/report.h"
#include "files/output_plan.h"

namespace nimbrel {

class CMainDialog;
class FrameTimer;

// What a bake says: errors (the bake or a file failed), notes (what the user should know),
// the files written ("Created ...") and the closing summary.
enum class BakeMessageKind { kError, kNote, kCreated, kSummary };

struct BakeMessage {
    BakeMessageKind kind;
    std::string text;
};

struct BakeOptions {
    // The scene file. The motion, object and mapping files go to the editor's output
    // directory (ProjectOptions().outputDirectory).
    std::string sceneFile;
    bool objects = true;
    bool scene = true;
    // Only errors, the links replaced and the outcome of a failed bake are said.
    bool quiet = false;
    // Files no output may replace, with what they are ("the project file").
    std::vector<std::pair<std::string, std::string>> inputs;
    // How a file is named in the messages (by default as given).
    std::function<std::string(const std::string&)> shownPath;
    // Added to the refusal of a stop frame that is not above the start frame: how to give one.
    std::string stopFrameHint;
    // Where the messages go, in the order they are said.
    std::function<void(const BakeMessage&)> say;
};

class CBakeRun {
public:
    // The editor must outlive the run. Its frame timer is the manual clock while the run
    // records; the timer it had comes back when the run ends.
    CBakeRun(CMainDialog& editor, BakeOptions options);
    ~CBakeRun();
    CBakeRun(const CBakeRun&) = delete;
    CBakeRun& operator=(const CBakeRun&) = delete;

    // The checks before the work, the folder's lock, and what ended bakes left in the folder
    // removed. False after saying why the bake is refused: nothing has been written then.
    bool Prepare();
    // Resets the simulation and presses Record (the overwrite question, when a motion file
    // exists, goes to the editor's prompts), then starts playing. Every file written from
    // here on waits beside its old one.
    void Start();
    // Whether Record took (it does unless the overwrite question was answered No).
    bool Recording() const { return recordingBegan_; }
    // Simulates and records one frame; false when the recording is over (the stop frame
    // reached, or stopped).
    bool Step();
    // Steps until the recording is over or `seconds` have passed; false when it is over.
    bool StepFor(double seconds);
    // Stops the recording after the frame in hand; the bake then replaces no file.
    void Cancel();
    bool Cancelled() const { return cancelled_; }
    int32_t FirstFrame() const { return first_; }
    int32_t CurrentFrame() const;
    int32_t StopFrame() const;

    // Releases Record (the motion files end) and, unless cancelled, writes every group's
    // objects and the scene.
    void Finish();
    // Drops every file of the bake: the folder keeps what it had.
    void Discard();
    // Replaces the old files with the bake's, all or none (none when a file of the bake could
    // not be written). Then Report says the outcome.
    void Commit();
    // Says every file written (none when the files were not replaced), every failure once,
    // the notes and the summary. Returns whether any failure was said.
    bool Report();

private:
    std::string Shown(const std::string& path) const;
    void Say(BakeMessageKind kind, const std::string& text) const;
    bool CheckBeforeTheWork();

    CMainDialog& editor_;
    BakeOptions options_;
    CFolderLock lock_;
    std::unique_ptr<CCommitBatch> batch_;
    std::vector<std::string> staleNotes_;
    ReportList report_;     // the editor's output and the batch's failures, once committed
    bool committed_ = true;  // every file of the batch replaced its old one
    bool writeFailed_ = false;
    FrameTimer* savedTimer_ = nullptr;
    bool timerSwitched_ = false;
    bool recordingBegan_ = false;
    bool cancelled_ = false;
    bool playing_ = false;
    int64_t ticksLeft_ = 0;
    int32_t first_ = 0;
    int32_t last_ = 0;
};

}  // namespace nimbrel
