// The commands of the nimbrel tool and what they share: exit statuses, argument reading, the
// editor session through the module's activation on a stand-in host, and message output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/layout/scene_reader.h"
#include "shell/project_setup.h"

namespace nimbrel {

class CMainDialog;
class CStandInHost;

namespace tool {

// Every output was written.
inline constexpr int kExitOk = 0;
// Some file could not be written; the others were.
inline constexpr int kExitWriteFailed = 1;
// Wrong arguments or an unreadable project or input; nothing was written.
inline constexpr int kExitUsage = 2;

int RunBake(const std::vector<std::string>& args);
int RunRender(const std::vector<std::string>& args);
int RunNew(const std::vector<std::string>& args);
int RunDump(const std::vector<std::string>& args);
int RunExport(const std::vector<std::string>& args);

extern const char* const kBakeHelp;
extern const char* const kRenderHelp;
extern const char* const kNewHelp;
extern const char* const kDumpHelp;
extern const char* const kExportHelp;

// "nimbrel: error: " + text on standard error.
void Error(const std::string& text);
// "nimbrel: " + text on standard error.
void Note(const std::string& text);
// The text with every control character shown as an escape ("\\e", "\\x07"), and any
// byte that is not part of UTF-8 text as "\\xNN", so that no name can steer the terminal.
std::string Escaped(const std::string& text);
// The one form in which the commands list a file: relative to the current folder when it lies
// in it, else the whole path.
std::string ShownPath(const std::string& path);

// The largest substep count and frame rate the options take.
inline constexpr uint32_t kMaxOversampling = 1000;
// (The frame rate's range, kMinFramesPerSecond to kMaxFramesPerSecond, is the host scene's.)

// Reads the arguments one by one: "--name value" and "--name=value" forms.
class ArgReader {
public:
    explicit ArgReader(const std::vector<std::string>& args) : args_(args) {}
    bool Done() const { return at_ >= args_.size(); }
    const std::string& Peek() const { return args_[at_]; }
    // The current argument is the option `name` (with or without "=value").
    bool Is(const char* name) const;
    // Takes the option's value (after "=" or the next argument); false, with an error, when
    // there is none.
    bool Value(std::string& out);
    // Takes the current argument.
    std::string Take() { return args_[at_++]; }

private:
    const std::vector<std::string>& args_;
    size_t at_ = 0;
};

bool ParseInt32(const std::string& text, int32_t& out);
bool ParseUnsigned(const std::string& text, uint32_t& out);
bool ParsePositiveReal(const std::string& text, double& out);

// What bake and render share: the project and the host's and the editor's settings.
struct ProjectArgs {
    std::optional<std::string> project;  // none: the built-in default project
    std::optional<int32_t> start;
    std::optional<int32_t> stop;
    std::optional<uint32_t> oversampling;
    std::optional<uint32_t> threads;     // none: the machine's processor count
    double fps = 30.0;
    bool fpsGiven = false;               // --fps was given: it overrides the host scene's rate
    std::string content;                 // empty: the current directory
    std::string settings;                // empty: the user's configuration folder
    std::string hostScene;               // empty: the host's scene is empty
    bool quiet = false;
};

// Reads the value of the output folder option `--out` at the reader's position into `out`.
// False, after saying what is wrong, when it has none or it is empty.
bool ReadOutFolder(ArgReader& reader, std::optional<std::string>& out);

// Reads one of the shared options (or the project) at the reader's position. Returns 1 when
// taken, 0 when the argument is not one of them, -1 after an error (already printed).
int ReadProjectArg(ArgReader& reader, ProjectArgs& args);

// The host and editor settings of a session.
struct SessionArgs {
    double fps = 30.0;
    std::string content;
    std::string settings;  // empty: see userSettings
    // Without `settings`: false keeps the editor's settings in memory only, so the command
    // depends on nothing but its project and arguments; true uses the user's configuration
    // folder (the editor's own remembered folders).
    bool userSettings = false;
    std::string hostScene;  // the animator's scene that fills the host; empty for none
    bool fpsGiven = false;  // without it the host scene's frame rate, where it gives one, holds
};

SessionArgs SessionOf(const ProjectArgs& args);

// Where the session keeps the editor's settings: --settings, else the user's folder when the
// session uses it, else nowhere (empty: in memory).
std::filesystem::path SettingsFolderOf(const SessionArgs& session);
// Makes the stand-in host of a session: frame rate, the animator's scene (its frame rate unless
// --fps was given), content folder; then installs it. Returns kExitOk, or kExitUsage after
// saying what is wrong (nothing has been written then).
int PrepareHost(const SessionArgs& session, CStandInHost& host);

// Runs `body` as the editor's modal run: a stand-in host with the frame rate and content
// directory, filled from the host scene when one is given, is installed, the module's
// activation creates the editor and hands it over; the editor is set up (the default project)
// before `body` and closed with OK after it. Returns the status of `body` (kExitUsage when the
// session could not start, among others for a malformed host scene, with its message).
int RunEditorSession(const SessionArgs& session, const std::function<int(CMainDialog&)>& body);

// The project and its overrides as the editor's set-up takes them.
ProjectSetup SetupOf(const ProjectArgs& args);
// Whether one of `outputs` would replace the project or the host scene of `args`: each such
// output is told as an error and true returned.
bool RefuseOutputsOverInputs(const std::vector<std::string>& outputs, const ProjectArgs& args);

// Loads the project (when one is given) and applies the frame and oversampling overrides.
// Returns kExitOk or kExitUsage (the message is printed).
int PrepareProject(CMainDialog& editor, const ProjectArgs& args);

// "A-B" with whole numbers A <= B (each may have a sign).
bool ParseFrameRange(const std::string& text, std::pair<int32_t, int32_t>& out);
// Whether a file name holds exactly one frame number directive (%d with an optional 0 flag
// and width up to 9) and no other % than %%.
bool IsFramePattern(const std::string& pattern);
// The pattern with the directive replaced by the frame number and %% by %.
std::string FrameFileName(const std::string& pattern, int32_t frame);
// Simulates to `first`, then writes the preview of every frame up to `last` (the editor's
// picture attached, the frames checked) to the files of the pattern. Returns kExitOk, or
// kExitWriteFailed when a picture could not be written (the others are).
int RenderFrames(CMainDialog& editor, int32_t first, int32_t last, const std::string& pattern, bool quiet);

}  // namespace tool
}  // namespace nimbrel
