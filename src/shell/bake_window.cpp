// "Bake..." in the editor: the progress window, its bar, and the bake from start to outcome.
#include "shell/bake_window.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "editor/messages_dialog.h"
#include "files/iff_writer.h"
#include "platform/gfx/device_context.h"
#include "platform/ui/classic_look.h"
#include "platform/ui/messages.h"
#include "resources/bake_progress.h"
#include "shell/bake_run.h"
#include "shell/editor_history.h"
#include "shell/main_dialog.h"

namespace nimbrel {

// A bar filled as far as the work has gone.
class CProgressBar : public CWnd {
public:
    void SetDone(double done)
    {
        done = std::clamp(done, 0.0, 1.0);
        if (done == done_) return;
        done_ = done;
        Invalidate();
    }
    double Done() const { return done_; }
    bool IsHitTestable() const override { return false; }

protected:
    void OnPaint(CDeviceContext& dc) override
    {
        const Rect r = GetClientRect();
        dc.FillRect(r, CBrush(classic::kFace));
        classic::DrawThinSunken(dc, r);
        const int inset = DialogScale() + 1;
        const Rect inside{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
        const int filled = static_cast<int>(done_ * inside.Width() + 0.5);
        if (filled > 0)
            dc.FillRect({inside.left, inside.top, inside.left + filled, inside.bottom}, CBrush(MakeRGB(0, 0, 128)));
    }

private:
    double done_ = 0.0;
};

namespace {

constexpr unsigned kSliceTimer = 1;
// Asks the window to start its timer again once the tick in hand has been handled, so every
// slice of work is followed by painting and input.
constexpr Msg kMsgNextSlice = NM_USER + 900;

}  // namespace

CBakeProgressWindow::CBakeProgressWindow(CBakeRun& run, CWnd* owner, double sliceSeconds)
    : CDialog(resources::kBakeProgress, owner), run_(run), slice_(sliceSeconds)
{
}

CBakeProgressWindow::~CBakeProgressWindow() { DestroyWindow(); }

double CBakeProgressWindow::Done() const
{
    const double all = double(run_.StopFrame()) - run_.FirstFrame();
    return all > 0 ? (double(run_.CurrentFrame()) - run_.FirstFrame()) / all : 1.0;
}

std::string CBakeProgressWindow::Line() const
{
    return "Recording frame " + std::to_string(run_.CurrentFrame()) + " of " + std::to_string(run_.StopFrame());
}

bool CBakeProgressWindow::OnInitDialog()
{
    bar_ = std::make_unique<CProgressBar>();
    bar_->SubclassDlgItem(resources::kBakeProgressBar, *this);
    Show();
    SetTimer(kSliceTimer, 1);
    return true;
}

void CBakeProgressWindow::Show()
{
    SetDlgItemText(resources::kBakeProgressText, Line());
    if (bar_) bar_->SetDone(Done());
}

void CBakeProgressWindow::OnTimer(unsigned id)
{
    if (id != kSliceTimer || HasEnded()) return;
    // No tick waits behind this one: the next is asked for after it.
    KillTimer(kSliceTimer);
    const bool more = run_.StepFor(slice_);
    Show();
    if (!more) {
        EndDialog(kIdOk);
        return;
    }
    PostMessage(kMsgNextSlice);
}

LResult CBakeProgressWindow::WindowProc(Msg msg, WParam w, LParam l)
{
    if (msg == kMsgNextSlice) {
        if (!HasEnded()) SetTimer(kSliceTimer, 1);
        return 0;
    }
    return CDialog::WindowProc(msg, w, l);
}

void CBakeProgressWindow::OnCancel()
{
    KillTimer(kSliceTimer);
    run_.Cancel();
    EndDialog(kIdCancel);
}

bool BakeInWindow(CMainDialog& editor, CWnd& owner, const CEditorHistory* history, double sliceSeconds)
{
    ReportList lines;
    BakeOptions options;
    const std::string outDir = editor.ProjectOptions().outputDirectory;
    const std::string project = history ? history->FileName() : std::string();
    const std::string name = project.empty() ? "default" : std::filesystem::path(project).stem().string();
    options.sceneFile = OutputBasePath(outDir, name + ".lws");
    if (!project.empty()) options.inputs.push_back({project, "the project file"});
    options.stopFrameHint = ": set the stop frame under Project...";
    options.say = [&lines](const BakeMessage& message) {
        AddReportLine(lines, message.kind == BakeMessageKind::kError ? "Error: " + message.text : message.text);
    };

    editor.Transport().StopPlayback();
    // A recording of the user's own ends first, its files complete: the bake's Cancel keeps
    // them as it keeps every other file.
    if (editor.Transport().RecordPushed()) editor.ClickRecord();
    CBakeRun run(editor, std::move(options));
    bool replaced = false;
    if (run.Prepare()) {
        run.Start();
        // The overwrite question answered No: nothing is baked.
        if (!run.Recording()) {
            run.Cancel();
            run.Finish();
            run.Discard();
            return false;
        }
        CBakeProgressWindow progress(run, &owner, sliceSeconds);
        progress.DoModal();
        const int32_t last = run.CurrentFrame();
        if (!run.Cancelled() && progress.Result() != kIdOk) run.Cancel();
        run.Finish();
        if (run.Cancelled()) {
            run.Discard();
            AddReportLine(lines, "The bake was cancelled at frame " + std::to_string(last) + " of " +
                                     std::to_string(run.StopFrame()) +
                                     ": no file was written; the output folder keeps the files it had.");
        } else {
            run.Commit();
            replaced = !run.Report();
        }
    }
    ShowMessages(lines, owner);
    return replaced;
}

}  // namespace nimbrel
