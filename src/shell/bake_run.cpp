// The bake's steps: the checks before the work, the recording a frame at a time, the objects
// and the scene, and the all-or-nothing replacement of the old files.
#include "shell/bake_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>

#include "editor/particle_group_item.h"
#include "files/iff_writer.h"
#include "files/motion_recorder.h"
#include "files/object_writer.h"
#include "project/item_page.h"
#include "shell/main_dialog.h"
#include "shell/recording.h"

namespace nimbrel {

namespace {

// Whether a file of the bake could not be written (not a group refused before its files).
bool AnyWriteFailed(const ReportList& report)
{
    return std::any_of(report.begin(), report.end(),
                       [](const ReportLine& line) { return line.kind == ReportKind::kFailed; });
}

// A particle group as the bake's checks see it.
struct GroupShape {
    std::string name;
    uint32_t particles = 0;
    uint32_t channels = 0;
};

std::vector<GroupShape> GroupShapes(const CMainDialog& editor)
{
    std::vector<GroupShape> shapes;
    const CItemPage* page = editor.ParticleGroupPage();
    if (!page) return shapes;
    for (const auto& entry : page->Instances()) {
        const CParticleGroup* group = entry.object ? entry.object->AsParticleGroup() : nullptr;
        // A group refused for its name or its memory writes nothing and so clashes with nothing.
        if (!group || !IsPlainFileName(group->Name()) || group->Particles().Capacity() != group->RequestedCount())
            continue;
        shapes.push_back({group->Name(), group->Particles().Capacity(), group->Particles().Channels()});
    }
    return shapes;
}

// The files of earlier bakes that this one no longer writes: the objects (and mapping files)
// a group made when it had more particles.
void FindStaleObjects(const std::string& outDir, const GroupShape& group, const std::set<std::string>& planned,
                      const std::function<std::string(const std::string&)>& shown, std::vector<std::string>& notes)
{
    namespace fs = std::filesystem;
    const std::vector<ParticleObjectPart> parts = ParticleObjectParts(group.particles);
    const std::string base = OutputBasePath(outDir, group.name);
    std::vector<std::string> stale;
    std::error_code ec;
    const auto consider = [&](const std::string& path) {
        if (planned.count(path) == 0 && fs::symlink_status(path, ec).type() != fs::file_type::not_found) stale.push_back(path);
    };
    // The names a group's objects take: NAME (alone or first), NAME_1 (first of a split that
    // leaves more than one object's worth), NAME_2, ...; each with a mapping file when split.
    // Beyond the group's own objects, the numbers go on while an earlier bake's files are there.
    consider(base + ".lwo");
    consider(base + ".nbo");
    for (size_t k = 1;; ++k) {
        const std::string object = base + "_" + std::to_string(k);
        const bool any = fs::symlink_status(object + ".lwo", ec).type() != fs::file_type::not_found ||
                         fs::symlink_status(object + ".nbo", ec).type() != fs::file_type::not_found;
        if (!any && k > parts.size()) break;
        consider(object + ".lwo");
        consider(object + ".nbo");
    }
    if (stale.empty()) return;
    std::string list;
    for (const std::string& path : stale) list += (list.empty() ? "" : ", ") + shown(path);
    notes.push_back(list + (stale.size() == 1 ? " is" : " are") + " left from an earlier bake of group \"" +
                    group.name + "\" (it now makes " + std::to_string(parts.size()) +
                    (parts.size() == 1 ? " object" : " objects") + "); the new scene does not load " +
                    (stale.size() == 1 ? "it" : "them"));
}

}  // namespace

CBakeRun::CBakeRun(CMainDialog& editor, BakeOptions options) : editor_(editor), options_(std::move(options)) {}

CBakeRun::~CBakeRun()
{
    // A run left before its end keeps every old file: the batch removes what waits.
    if (timerSwitched_) editor_.SetFrameTimer(savedTimer_);
}

std::string CBakeRun::Shown(const std::string& path) const
{
    return options_.shownPath ? options_.shownPath(path) : path;
}

void CBakeRun::Say(BakeMessageKind kind, const std::string& text) const
{
    if (options_.say) options_.say({kind, text});
}

int32_t CBakeRun::CurrentFrame() const { return editor_.Transport().CurrentFrame(); }

int32_t CBakeRun::StopFrame() const { return editor_.Transport().StopFrame(); }

bool CBakeRun::Prepare()
{
    const CTransport& transport = editor_.Transport();
    if (transport.StopFrame() <= transport.StartFrame()) {
        Say(BakeMessageKind::kError, "the stop frame (" + std::to_string(transport.StopFrame()) +
                                         ") is not above the start frame (" + std::to_string(transport.StartFrame()) +
                                         ")" + options_.stopFrameHint);
        return false;
    }
    return CheckBeforeTheWork();
}

// Everything that can be known to fail before the simulation runs: outputs that clash with one
// another or with an input, motion files too large for their sizes, folders that take no file,
// another bake in the folder. False after saying what is wrong (nothing has been written then).
bool CBakeRun::CheckBeforeTheWork()
{
    namespace fs = std::filesystem;
    const CTransport& transport = editor_.Transport();
    const std::vector<GroupShape> groups = GroupShapes(editor_);
    const std::string outDir = editor_.ProjectOptions().outputDirectory;
    const std::string& scenePath = options_.sceneFile;

    std::vector<PlannedFile> plan;
    for (const GroupShape& g : groups) PlanGroupFiles(plan, outDir, g.name, g.particles, true, options_.objects);
    if (options_.scene) plan.push_back({scenePath, "the scene"});

    bool refused = false;
    for (const FileClash& c : FindClashes(plan)) {
        Say(BakeMessageKind::kError,
            c.firstOwner + " and " + c.secondOwner + " would both write " + Shown(c.path) +
                (c.firstOwner.starts_with("group") && c.secondOwner.starts_with("group") ? ": rename one of the groups"
                                                                                          : ": choose another name"));
        refused = true;
    }

    // Inputs that an output would replace.
    for (const PlannedFile& f : plan)
        for (const auto& [input, what] : options_.inputs)
            if (WritesOver(f.path, input)) {
                Say(BakeMessageKind::kError,
                    f.owner + " would write " + Shown(f.path) + ", which is " + what + ": choose another name");
                refused = true;
            }

    // Motion files whose sizes would outgrow their 32-bit size fields.
    const int64_t frames = int64_t{transport.StopFrame()} - transport.StartFrame();
    for (const GroupShape& g : groups) {
        const uint64_t size = MotionFileSize(g.particles, g.channels, static_cast<uint64_t>(std::max<int64_t>(frames, 0)));
        if (size <= kMaxMotionFileSize) continue;
        const uint64_t perFrame = MotionFileSize(g.particles, g.channels, 1) - 26;
        const uint64_t mostFrames = (kMaxMotionFileSize - 26) / perFrame;
        Say(BakeMessageKind::kError,
            "the motion file of group \"" + g.name + "\" would hold " + std::to_string(frames) + " frames of " +
                std::to_string(g.particles) + " particles, " + std::to_string(perFrame) + " bytes a frame: " +
                std::to_string(size) + " bytes, more than its 32-bit sizes hold (" + std::to_string(kMaxMotionFileSize) +
                "); record at most " + std::to_string(mostFrames) + " frames of it");
        refused = true;
    }
    if (refused) return false;

    // The folders must take files before hours of simulation go into them. The scene's folder
    // (unless it is the output folder, which is made when missing) must exist already.
    const auto absolute = [](const std::string& folder) {
        std::error_code ec;
        fs::path full = fs::absolute(folder.empty() ? "." : folder, ec).lexically_normal();
        return full.has_filename() ? full : full.parent_path();
    };
    struct stat st {};
    const bool specialScene =
        options_.scene && ::stat(scenePath.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
    const std::string sceneFolder = fs::path(scenePath).parent_path().string();
    const bool sceneApart = options_.scene && !specialScene && absolute(sceneFolder) != absolute(outDir);
    if (sceneApart) {
        std::error_code ec;
        if (!fs::is_directory(sceneFolder.empty() ? "." : sceneFolder, ec)) {
            Say(BakeMessageKind::kError, "cannot write the scene " + Shown(scenePath) + ": its folder " +
                                             (fs::exists(sceneFolder, ec) ? "is not a folder" : "does not exist"));
            return false;
        }
    }
    if (const std::string why = ProbeFolder(outDir); !why.empty()) {
        Say(BakeMessageKind::kError, "cannot write in the output folder " + Shown(outDir.empty() ? "." : outDir) + ": " + why);
        return false;
    }
    if (const std::string why = sceneApart ? ProbeFolder(sceneFolder) : std::string(); !why.empty()) {
        Say(BakeMessageKind::kError, "cannot write the scene " + Shown(scenePath) + ": " + why);
        return false;
    }

    std::string reason;
    long holder = 0;
    switch (lock_.Lock(outDir, reason, holder)) {
    case CFolderLock::Result::kLocked: break;
    case CFolderLock::Result::kBusy:
        Say(BakeMessageKind::kError, "another bake" +
                                         (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()) +
                                         " is writing into " + Shown(outDir.empty() ? "." : outDir) +
                                         ": wait for it to end, or bake into another folder");
        return false;
    case CFolderLock::Result::kFailed:
        Say(BakeMessageKind::kError, "cannot lock the output folder " + Shown(outDir.empty() ? "." : outDir) + " (" +
                                         CFolderLock::kFileName + "): " + reason);
        return false;
    }

    // With the folder held, what ended bakes left there can go.
    for (const std::string& name : RemoveStaleTemporaries(outDir))
        if (!options_.quiet)
            Say(BakeMessageKind::kNote, "removed " + Shown(OutputBasePath(outDir, name)) + ", left by a bake that did not end");

    // A link at an output's name is replaced, never written through; the user hears of it.
    for (const PlannedFile& f : plan) {
        std::error_code ec;
        if (!fs::is_symlink(f.path, ec)) continue;
        const fs::file_status target = fs::status(f.path, ec);
        const bool special = !ec && fs::exists(target) && !fs::is_regular_file(target) && !fs::is_directory(target);
        if (special) continue;
        Say(BakeMessageKind::kNote, Shown(f.path) + " is a symbolic link (to " + fs::read_symlink(f.path, ec).string() +
                                        "): the link itself is replaced; what it points to is left alone");
    }

    if (options_.objects) {
        std::set<std::string> planned;
        for (const PlannedFile& f : plan) planned.insert(f.path);
        const auto shown = [this](const std::string& path) { return Shown(path); };
        for (const GroupShape& g : groups) FindStaleObjects(outDir, g, planned, shown, staleNotes_);
    }
    return true;
}

void CBakeRun::Start()
{
    // Every file waits beside its old one until the whole bake is done, so a stopped bake
    // replaces none of them.
    batch_ = std::make_unique<CCommitBatch>();
    CTransport& transport = editor_.Transport();
    // The frames go as fast as they are made: the manual clock times them.
    transport.StopPlayback();
    if (transport.Timer() != &editor_.ManualClock()) {
        savedTimer_ = transport.Timer();
        timerSwitched_ = true;
        editor_.SetFrameTimer(nullptr);
    }
    editor_.ClearOutput();
    editor_.ClickReset();
    editor_.ClickRecord();
    first_ = transport.CurrentFrame();
    recordingBegan_ = transport.RecordPushed();
    if (!recordingBegan_) return;
    if (transport.StopFrame() <= 0 || transport.CurrentFrame() >= transport.StopFrame()) return;
    editor_.ClickPlay();
    playing_ = true;
    // Every tick moves a frame on; the bound only guards against a time that stops growing.
    ticksLeft_ = int64_t{transport.StopFrame()} - transport.CurrentFrame() + 2;
}

bool CBakeRun::Step()
{
    if (!playing_) return false;
    CTransport& transport = editor_.Transport();
    if (transport.Playing() && ticksLeft_ > 0) {
        --ticksLeft_;
        if (editor_.TickPlayback()) return true;
    }
    transport.StopPlayback();
    playing_ = false;
    return false;
}

bool CBakeRun::StepFor(double seconds)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Step())
        if (Clock::now() >= until) return true;
    return false;
}

void CBakeRun::Cancel()
{
    cancelled_ = true;
    // The frame in hand is complete; playing stops before the next one.
    if (playing_) editor_.ClickPause();
}

void CBakeRun::Finish()
{
    if (playing_) {
        editor_.Transport().StopPlayback();
        playing_ = false;
    }
    last_ = CurrentFrame();
    if (cancelled_ && editor_.ParticleGroupPage()) DiscardRecordingAllGroups(*editor_.ParticleGroupPage());
    if (editor_.Transport().RecordPushed()) editor_.ClickRecord();

    if (options_.objects && !cancelled_) editor_.CreateObjectsForAllGroups();
    if (options_.scene && !cancelled_) editor_.CreateScene(options_.sceneFile);
    if (timerSwitched_) {
        editor_.SetFrameTimer(savedTimer_);
        timerSwitched_ = false;
    }
}

void CBakeRun::Discard()
{
    if (batch_) batch_->DiscardAll();
    batch_.reset();
}

void CBakeRun::Commit()
{
    // The bake's files belong together: when one of them could not be written, none replaces
    // its old file, so the folder keeps the previous bake whole.
    report_.assign(editor_.Output().begin(), editor_.Output().end());
    writeFailed_ = AnyWriteFailed(report_);
    if (!batch_) return;
    if (writeFailed_) batch_->DiscardAll();
    else committed_ = batch_->CommitAll(report_);
    batch_.reset();
}

bool CBakeRun::Report()
{
    const bool replaced = !writeFailed_ && committed_;
    // The bake's one report as it is listed: every file written (none when the bake's files
    // were not replaced), every failure with its reason once; the editor's own summary lines
    // are not the bake's.
    std::set<std::string> told;
    bool failed = false;
    for (const ReportLine& line : report_) {
        std::string text;
        switch (line.kind) {
        case ReportKind::kCreated:
            if (!options_.quiet && replaced) Say(BakeMessageKind::kCreated, "Created " + Shown(line.file));
            continue;
        case ReportKind::kFailed: text = "cannot write " + Shown(line.file) + ": " + line.reason; break;
        case ReportKind::kRefused: text = line.reason; break;
        case ReportKind::kNote:
        case ReportKind::kError: continue;
        }
        failed = true;
        if (told.insert(text).second) Say(BakeMessageKind::kError, text);
    }
    // A failure that only the editor's own lines tell is told in their words.
    if (!failed)
        for (const ReportLine& line : report_)
            if (line.kind == ReportKind::kError) {
                failed = true;
                Say(BakeMessageKind::kError, line.text);
            }

    if (!replaced) Say(BakeMessageKind::kNote, "no file of the bake replaced its previous one; the previous files were kept");
    if (replaced && !options_.quiet)
        for (const std::string& note : staleNotes_) Say(BakeMessageKind::kNote, note);
    const size_t groups = editor_.ParticleGroupNames().size();
    const int32_t last = last_;
    if (!options_.quiet)
        Say(BakeMessageKind::kSummary, "Recorded frames " + std::to_string(first_) + " to " + std::to_string(last - 1) +
                                           " (" + std::to_string(last - first_) + " frames) of " +
                                           std::to_string(groups) + (groups == 1 ? " particle group" : " particle groups"));
    return failed;
}

}  // namespace nimbrel
