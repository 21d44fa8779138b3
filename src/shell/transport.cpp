// The transport: timers on a manual clock, the frame step, reset, recording control and the
// time display.
#include "shell/transport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "particles/unit_random.h"
#include "project/project_options.h"
#include "simulation/simulation_world.h"

namespace nimbrel {

// ---- CManualTimerClock ----

bool CManualTimerClock::Start(unsigned id, unsigned periodMs, Handler& handler)
{
    const unsigned period = periodMs == 0 ? 1 : periodMs;
    for (Timer& t : timers_) {
        if (t.id == id) {
            t = {id, period, now_ + period, &handler};
            return true;
        }
    }
    timers_.push_back({id, period, now_ + period, &handler});
    return true;
}

void CManualTimerClock::Stop(unsigned id)
{
    for (size_t i = 0; i < timers_.size(); ++i) {
        if (timers_[i].id == id) {
            timers_.erase(timers_.begin() + static_cast<long>(i));
            return;
        }
    }
}

bool CManualTimerClock::Running(unsigned id) const { return Period(id) != 0; }

unsigned CManualTimerClock::Period(unsigned id) const
{
    for (const Timer& t : timers_)
        if (t.id == id) return t.period;
    return 0;
}

CManualTimerClock::Timer* CManualTimerClock::Earliest()
{
    Timer* best = nullptr;
    for (Timer& t : timers_)
        if (!best || t.due < best->due) best = &t;
    return best;
}

size_t CManualTimerClock::Advance(uint64_t ms)
{
    const uint64_t end = now_ + ms;
    size_t ticks = 0;
    for (;;) {
        Timer* t = Earliest();
        if (!t || t->due > end) break;
        now_ = t->due;
        t->due += t->period;
        // The handler may stop or restart timers, so nothing of `t` is used after the call.
        const unsigned id = t->id;
        Handler* handler = t->handler;
        handler->OnTimer(id);
        ++ticks;
    }
    now_ = end;
    return ticks;
}

bool CManualTimerClock::TickNext()
{
    Timer* t = Earliest();
    if (!t) return false;
    return Advance(t->due - now_) > 0;
}

// ---- CTransport ----

CTransport::CTransport(CSimulationWorld& world, CProjectOptions& options, Hooks& hooks)
    : world_(world), options_(options), hooks_(hooks)
{
}

int32_t CTransport::StartFrame() const { return options_.startFrame; }
void CTransport::SetStartFrame(int32_t frame) { options_.startFrame = frame; }
int32_t CTransport::StopFrame() const { return options_.stopFrame; }
void CTransport::SetStopFrame(int32_t frame) { options_.stopFrame = frame; }

CTransport::~CTransport()
{
    if (timer_ && playing_) timer_->Stop(kFrameTimerId);
}

void CTransport::SetTimer(FrameTimer* timer)
{
    if (timer == timer_) return;
    if (timer_ && playing_) timer_->Stop(kFrameTimerId);
    playing_ = false;
    timer_ = timer;
}

bool CTransport::SetFramesPerSecond(double fps)
{
    if (!std::isfinite(fps) || fps <= 0.0) return false;
    fps_ = fps;
    if (playing_ && timer_) timer_->Start(kFrameTimerId, TimerPeriod(), *this);
    return true;
}

unsigned CTransport::TimerPeriod() const
{
    const double period = 1000.0 / fps_;
    if (!(period >= 1.0)) return 1;
    if (period >= static_cast<double>(std::numeric_limits<unsigned>::max())) return std::numeric_limits<unsigned>::max();
    return static_cast<unsigned>(period);
}

int32_t CTransport::CurrentFrame() const
{
    // Rounded down rather than truncated, so frames before 0 are shown as the frames they are.
    const double frame = std::floor(world_.Time() * fps_ + 0.5);
    if (!(frame > static_cast<double>(std::numeric_limits<int32_t>::min()))) return std::numeric_limits<int32_t>::min();
    if (frame >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(frame);
}

void CTransport::StopPlayback()
{
    if (playing_) {
        wasPlaying_ = true;
        if (timer_) timer_->Stop(kFrameTimerId);
        playing_ = false;
    } else {
        wasPlaying_ = false;
    }
}

void CTransport::StartPlayback()
{
    if (playing_ || !timer_) return;
    playing_ = timer_->Start(kFrameTimerId, TimerPeriod(), *this);
}

void CTransport::ResumePlayback()
{
    if (wasPlaying_) StartPlayback();
}

void CTransport::AdvanceFrame()
{
    world_.Advance(1.0 / fps_);
    // A recorded frame allocates nothing: no snapshot while recording.
    if (recordPushed_) return;
    if (snapshotStart_ != options_.startFrame || snapshotFps_ != fps_) {
        snapshots_.Clear();
        snapshotStart_ = options_.startFrame;
        snapshotFps_ = fps_;
    }
    const int32_t frame = CurrentFrame();
    if (snapshots_.Due(frame, options_.startFrame)) snapshots_.Take(world_, frame);
}

void CTransport::StepFrame()
{
    if (options_.stopFrame <= 0 || CurrentFrame() < options_.stopFrame) {
        if (recordPushed_) hooks_.RecordFrame();
        AdvanceFrame();
        ShowTime();
        if (previewOn_) hooks_.RedrawPreview();
    } else {
        StopPlayback();
    }
}

void CTransport::ResetSimulation()
{
    if (recordPushed_) {
        recordPushed_ = false;
        hooks_.EndRecording();
    }
    ResetWorld();
    ShowTime();
    hooks_.RedrawPreview();
}

void CTransport::ResetWorld()
{
    // The random source starts over as in a freshly started program, so every run from the
    // start frame draws the same numbers as the last one (and as the command-line bake).
    SetUnitRandomSeed(kUnitRandomInitialSeed);
    world_.SetTime(static_cast<double>(options_.startFrame) / fps_);
    world_.Advance(0.0);
}

bool CTransport::GoToFrame(int32_t frame)
{
    if (recordPushed_) return false;
    StopPlayback();
    frame = std::max(frame, options_.startFrame);
    if (options_.stopFrame > 0) frame = std::min(frame, std::max(options_.stopFrame, options_.startFrame));
    const int32_t current = CurrentFrame();
    if (frame != current) {
        if (snapshotStart_ != options_.startFrame || snapshotFps_ != fps_) snapshots_.Clear();
        const CSnapshotStore::Snapshot* nearest = snapshots_.FindAtOrBefore(frame);
        // On from here when no snapshot lies between here and there.
        const bool onward = frame > current && current >= options_.startFrame && (!nearest || nearest->frame <= current);
        if (!onward) {
            if (!nearest || !CSnapshotStore::Restore(*nearest, world_)) {
                if (nearest) snapshots_.Clear();  // taken of sets or actors that are gone
                ResetWorld();
            }
        }
        // Every frame moves the time on; the bound only guards against one that does not.
        for (int64_t steps = int64_t{frame} - CurrentFrame() + 2; CurrentFrame() < frame && steps > 0; --steps)
            AdvanceFrame();
    }
    ShowTime();
    hooks_.RedrawPreview();
    return true;
}

bool CTransport::StepBack()
{
    if (recordPushed_ || CurrentFrame() <= options_.startFrame) return false;
    return GoToFrame(CurrentFrame() - 1);
}

void CTransport::ShowTime()
{
    char text[64];
    std::snprintf(text, sizeof text, "%3.2f s", world_.Time());
    timeText_ = text;
    std::snprintf(text, sizeof text, "%d", static_cast<int>(CurrentFrame()));
    frameText_ = text;
}

void CTransport::ClickRecord()
{
    recordPushed_ = !recordPushed_;
    if (recordPushed_) {
        if (!hooks_.BeginRecording()) recordPushed_ = false;
    } else {
        hooks_.EndRecording();
    }
}

void CTransport::ClickStep()
{
    stepPushed_ = !stepPushed_;
    if (!stepPushed_) return;
    stepPushed_ = false;
    StopPlayback();
    StepFrame();
}

void CTransport::SetPreviewOn(bool on)
{
    previewOn_ = on;
    ShowTime();
    if (previewOn_) hooks_.RedrawPreview();
}

bool CTransport::OnTimer(unsigned id)
{
    if (id != kFrameTimerId) return false;
    StepFrame();
    return true;
}

}  // namespace nimbrel
