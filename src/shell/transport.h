// CTransport: the editor's tape-deck transport. It moves the simulation world one scene frame
// at a time (Step button or frame timer), resets it to the start frame, stops at the stop
// frame, drives recording through the owner's hooks and keeps the time display's texts. It
// also goes to any frame between the start and the stop frame, back as well as forward, from
// snapshots of the simulation taken while frames were simulated (never while recording); and
// the frame timer it runs on, behind a small interface so that a window timer or a manual
// clock (tests, the command-line tool) can drive it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/transport_snapshots.h"

namespace nimbrel {

class CSimulationWorld;
struct CProjectOptions;

// A periodic timer whose ticks arrive one at a time between the owner's other events.
class FrameTimer {
public:
    // Receives the ticks.
    class Handler {
    public:
        virtual ~Handler() = default;
        // Returns false for a timer id the handler does not know.
        virtual bool OnTimer(unsigned id) = 0;
    };

    virtual ~FrameTimer() = default;
    // Starts timer `id` (or restarts it with the new period); ticks go to the handler.
    virtual bool Start(unsigned id, unsigned periodMs, Handler& handler) = 0;
    virtual void Stop(unsigned id) = 0;
    virtual bool Running(unsigned id) const = 0;
    // The period of a running timer, 0 when there is none.
    virtual unsigned Period(unsigned id) const = 0;
};

// Timers on a clock that its owner advances by hand.
class CManualTimerClock : public FrameTimer {
public:
    bool Start(unsigned id, unsigned periodMs, Handler& handler) override;
    void Stop(unsigned id) override;
    bool Running(unsigned id) const override;
    unsigned Period(unsigned id) const override;

    uint64_t Now() const { return now_; }
    // Moves the clock forward by `ms`, delivering every tick that falls due, in time order;
    // a timer stopped by a tick gets no further ticks. Returns the ticks delivered.
    size_t Advance(uint64_t ms);
    // Delivers the next tick of the earliest timer at once, moving the clock to it. False when
    // no timer runs.
    bool TickNext();

private:
    struct Timer {
        unsigned id;
        unsigned period;
        uint64_t due;
        Handler* handler;
    };
    Timer* Earliest();

    uint64_t now_ = 0;
    std::vector<Timer> timers_;
};

class CTransport : public FrameTimer::Handler {
public:
    static constexpr unsigned kFrameTimerId = 1045;

    // What the transport asks of the editor.
    class Hooks {
    public:
        virtual ~Hooks() = default;
        // The begin-recording hook; false when the user declined or it failed.
        virtual bool BeginRecording() = 0;
        virtual void RecordFrame() = 0;
        virtual void EndRecording() = 0;
        // Redraws the preview (no rebuild of the draw list).
        virtual void RedrawPreview() = 0;
    };

    // The world, the project options (which hold the start and stop frames) and the hooks are
    // not owned and must outlive the transport.
    CTransport(CSimulationWorld& world, CProjectOptions& options, Hooks& hooks);
    ~CTransport() override;
    CTransport(const CTransport&) = delete;
    CTransport& operator=(const CTransport&) = delete;

    // The frame timer runs on this timer source (none: playback cannot start), which must
    // outlive the transport or be replaced first. Stops a running play timer on the old
    // source first.
    void SetTimer(FrameTimer* timer);
    FrameTimer* Timer() const { return timer_; }

    // ---- state ----
    double FramesPerSecond() const { return fps_; }
    // Refused (false) unless a finite number above 0. A running play timer takes the new period.
    bool SetFramesPerSecond(double fps);
    int32_t StartFrame() const;
    void SetStartFrame(int32_t frame);
    int32_t StopFrame() const;
    void SetStopFrame(int32_t frame);
    bool Playing() const { return playing_; }
    bool WasPlaying() const { return wasPlaying_; }
    bool PreviewOn() const { return previewOn_; }
    bool RecordPushed() const { return recordPushed_; }
    bool StepPushed() const { return stepPushed_; }
    // 1000 / frames per second, truncated, at least 1.
    unsigned TimerPeriod() const;
    // The frame the world's time stands for: t · fps + 0.5, rounded down.
    int32_t CurrentFrame() const;
    // The Time and Frame fields: "n/a" until the first ShowTime.
    const std::string& TimeText() const { return timeText_; }
    const std::string& FrameText() const { return frameText_; }

    // ---- operations ----
    void StopPlayback();
    void StartPlayback();
    void ResumePlayback();
    // One frame: record it (while recording), advance the world, show the time, redraw when
    // the preview is on. At the stop frame, stops playback instead.
    void StepFrame();
    // Ends a recording, restarts the random source, puts the world at the start frame's time,
    // shows the time, redraws.
    void ResetSimulation();
    void ShowTime();

    // ---- going to a frame ----
    // Goes to `frame`, held between the start frame and a stop frame: from the nearest snapshot
    // at or before it (or from the start, or on from the current frame when that is nearer),
    // simulating forward to it; the world then holds what a straight run from the start holds
    // there, bit for bit. Stops playback first. Refused (false) while recording.
    bool GoToFrame(int32_t frame);
    // One frame back (nothing at the start frame or while recording).
    bool StepBack();
    // Going to a frame is possible (not while recording).
    bool CanGoToFrame() const { return !recordPushed_; }
    CSnapshotStore& Snapshots() { return snapshots_; }
    const CSnapshotStore& Snapshots() const { return snapshots_; }
    // A value was edited: the snapshots of later frames no longer hold.
    void DropSnapshotsAfterCurrentFrame() { snapshots_.DropAfter(CurrentFrame()); }
    // The project changed as a whole (load, clear, create, remove): no snapshot holds.
    void ClearSnapshots() { snapshots_.Clear(); }

    // ---- buttons and events ----
    void ClickReset() { ResetSimulation(); }
    // Record and Step are toggle buttons: a click flips the pushed state, then the handler
    // reads it.
    void ClickRecord();
    void ClickPause() { StopPlayback(); }
    void ClickPlay() { StartPlayback(); }
    void ClickStep();
    // The preview switch: preview on := checked; the time is shown, and redrawn when on.
    void SetPreviewOn(bool on);
    // Sets the Record button's pushed state without running its handler (a window binding
    // that restores a released button uses it).
    void SetRecordPushed(bool pushed) { recordPushed_ = pushed; }
    // Handles the frame timer; other ids are not handled (false).
    bool OnTimer(unsigned id) override;

private:
    CSimulationWorld& world_;
    CProjectOptions& options_;
    Hooks& hooks_;
    FrameTimer* timer_ = nullptr;
    double fps_ = 30.0;
    bool playing_ = false;
    bool wasPlaying_ = false;
    bool previewOn_ = true;
    bool recordPushed_ = false;
    bool stepPushed_ = false;
    std::string timeText_ = "n/a";
    std::string frameText_ = "n/a";

    // The world at the start frame as Reset leaves it, without the hooks.
    void ResetWorld();
    // One frame forward, keeping a snapshot when one is due.
    void AdvanceFrame();
    CSnapshotStore snapshots_;
    // The start frame and rate the snapshots were taken with.
    int32_t snapshotStart_ = 0;
    double snapshotFps_ = 0.0;
};

}  // namespace nimbrel
