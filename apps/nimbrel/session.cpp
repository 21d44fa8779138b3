// What the commands share: argument reading, messages, and the editor session that runs
// through the module's activation on a stand-in host.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "commands.h"
#include "files/output_plan.h"
#include "shell/main_dialog.h"
#include "shell/module.h"
#include "shell/project_setup.h"
#include "platform/layout/scene_reader.h"
#include "platform/layout/stand_in_host.h"
#include "platform/ui/fixed_prompts.h"
#include "platform/ui/ui_types.h"

namespace nimbrel {
namespace tool {

std::string Escaped(const std::string& text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    const auto escape = [&](unsigned char c) {
        switch (c) {
        case '\t': out += "\\t"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case 0x1b: out += "\\e"; return;
        default: out += "\\x"; out += kHex[c >> 4]; out += kHex[c & 15];
        }
    };
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            escape(c);
            ++i;
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A whole UTF-8 sequence passes, unless it encodes a C1 control (U+0080 to U+009F).
        const size_t length = c >= 0xf0 && c < 0xf5 ? 4 : c >= 0xe0 && c < 0xf0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
        bool whole = length > 0 && i + length <= text.size();
        for (size_t k = 1; whole && k < length; ++k) whole = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
        if (whole && length == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0) whole = false;
        if (!whole) {
            escape(c);
            ++i;
            continue;
        }
        out.append(text, i, length);
        i += length;
    }
    return out;
}

void Error(const std::string& text) { std::cerr << "nimbrel: error: " << Escaped(text) << '\n'; }
void Note(const std::string& text) { std::cerr << "nimbrel: " << Escaped(text) << '\n'; }

std::string ShownPath(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    if (ec || path.empty()) return path;
    const fs::path full = fs::absolute(path, ec).lexically_normal();
    if (ec) return path;
    const fs::path relative = full.lexically_relative(here);
    if (!relative.empty() && *relative.begin() != "..") return relative.string();
    return full.string();
}

bool ArgReader::Is(const char* name) const
{
    if (Done()) return false;
    const std::string& a = args_[at_];
    const std::string n(name);
    return a == n || (a.size() > n.size() && a.compare(0, n.size(), n) == 0 && a[n.size()] == '=');
}

bool ArgReader::Value(std::string& out)
{
    const std::string a = args_[at_++];
    const size_t eq = a.find('=');
    if (eq != std::string::npos && a.rfind("--", 0) == 0) {
        out = a.substr(eq + 1);
        return true;
    }
    // An option in the value's place means the value was left out ("--name=--x" passes one).
    if (at_ >= args_.size() || args_[at_].rfind("--", 0) == 0) {
        Error("option " + a + " needs a value");
        return false;
    }
    out = args_[at_++];
    return true;
}

bool ParseInt32(const std::string& text, int32_t& out)
{
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool ParseUnsigned(const std::string& text, uint32_t& out)
{
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v > UINT32_MAX) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

bool ParsePositiveReal(const std::string& text, double& out)
{
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v <= 0.0) return false;
    out = v;
    return true;
}

bool ReadOutFolder(ArgReader& reader, std::optional<std::string>& out)
{
    std::string value;
    if (!reader.Value(value)) return false;
    if (value.empty()) {
        Error("--out wants a folder");
        return false;
    }
    out = value;
    return true;
}

int ReadProjectArg(ArgReader& reader, ProjectArgs& args)
{
    std::string value;
    if (reader.Is("--start") || reader.Is("--stop")) {
        const bool start = reader.Is("--start");
        if (!reader.Value(value)) return -1;
        int32_t frame = 0;
        if (!ParseInt32(value, frame)) {
            Error(std::string(start ? "--start" : "--stop") + " wants a whole frame number, not '" + value + "'");
            return -1;
        }
        (start ? args.start : args.stop) = frame;
        return 1;
    }
    if (reader.Is("--oversampling")) {
        if (!reader.Value(value)) return -1;
        uint32_t n = 0;
        if (!ParseUnsigned(value, n) || n < 1 || n > kMaxOversampling) {
            Error("--oversampling wants a whole number from 1 to " + std::to_string(kMaxOversampling) + ", not '" +
                  value + "'");
            return -1;
        }
        args.oversampling = n;
        return 1;
    }
    if (reader.Is("--threads")) {
        if (!reader.Value(value)) return -1;
        uint32_t n = 0;
        if (!ParseUnsigned(value, n) || n < 1) {
            Error("--threads wants a whole number of at least 1, not '" + value + "'");
            return -1;
        }
        args.threads = n;
        return 1;
    }
    if (reader.Is("--fps")) {
        if (!reader.Value(value)) return -1;
        double fps = 0.0;
        if (!ParsePositiveReal(value, fps) || fps < kMinFramesPerSecond || fps > kMaxFramesPerSecond) {
            Error("--fps wants a frame rate from 0.001 to " + std::to_string(int(kMaxFramesPerSecond)) +
                  ", not '" + value + "'");
            return -1;
        }
        args.fps = fps;
        args.fpsGiven = true;
        return 1;
    }
    if (reader.Is("--host-scene")) {
        if (!reader.Value(value)) return -1;
        if (value.empty()) {
            Error("--host-scene wants a scene file");
            return -1;
        }
        args.hostScene = value;
        return 1;
    }
    if (reader.Is("--content") || reader.Is("--settings")) {
        std::string& target = reader.Is("--content") ? args.content : args.settings;
        const std::string name = reader.Is("--content") ? "--content" : "--settings";
        if (!reader.Value(value)) return -1;
        if (value.empty()) {
            Error(name + " wants a folder");
            return -1;
        }
        // The content folder is read, never made: a name that is no folder is a mistake.
        std::error_code ec;
        if (name == "--content" && !std::filesystem::is_directory(value, ec)) {
            Error("--content wants an existing folder; '" + value + "' is " +
                  (std::filesystem::exists(value, ec) ? "not a folder" : "missing"));
            return -1;
        }
        target = value;
        return 1;
    }
    if (reader.Is("--quiet") || reader.Is("-q")) {
        reader.Take();
        args.quiet = true;
        return 1;
    }
    const std::string& a = reader.Peek();
    if (!a.empty() && a[0] != '-') {
        if (args.project) {
            Error("more than one project given ('" + *args.project + "' and '" + a + "')");
            return -1;
        }
        args.project = reader.Take();
        return 1;
    }
    return 0;
}

SessionArgs SessionOf(const ProjectArgs& args)
{
    SessionArgs session;
    session.fps = args.fps;
    session.content = args.content;
    session.settings = args.settings;
    session.hostScene = args.hostScene;
    session.fpsGiven = args.fpsGiven;
    return session;
}

std::filesystem::path SettingsFolderOf(const SessionArgs& session)
{
    // An empty folder keeps the settings in memory: nothing of the user's is read or written.
    std::filesystem::path folder = session.settings;
    if (folder.empty() && session.userSettings) folder = SettingsStore::DefaultFolder();
    return folder;
}

int PrepareHost(const SessionArgs& session, CStandInHost& host)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string content = session.content;
    if (content.empty()) content = fs::current_path(ec).string();
    // A relative folder is taken from the current one, so the scene's paths come out the same
    // whichever way the folder was given.
    else if (fs::path(content).is_relative())
        content = (fs::current_path(ec) / content).lexically_normal().string();
    if (ec) {
        Error("the current directory cannot be read: " + ec.message());
        return kExitUsage;
    }
    if (!host.SetFrameRate(session.fps)) {
        Error("the frame rate must be above 0");
        return kExitUsage;
    }
    // The animator's scene, read before anything is made, so that a malformed one stops the
    // run with nothing written.
    if (!session.hostScene.empty()) {
        SceneDescription scene;
        std::string error;
        if (!ReadSceneFile(session.hostScene, scene, error)) {
            Error(error);
            return kExitUsage;
        }
        for (const std::string& warning : scene.warnings) Note("warning: " + warning);
        FillStandInHost(scene, host);
        if (!session.fpsGiven && scene.framesPerSecond) host.SetFrameRate(*scene.framesPerSecond);
    }
    host.SetContentDirectory(content);
    host.Install();
    return kExitOk;
}

int RunEditorSession(const SessionArgs& session, const std::function<int(CMainDialog&)>& body)
{
    const std::filesystem::path settingsFolder = SettingsFolderOf(session);
    CStandInHost host;
    if (const int status = PrepareHost(session, host); status != kExitOk) return status;

    // Questions are answered Yes (recording over old motion files); the editor's messages are
    // not printed: the commands report from the editor's output and results.
    FixedPrompts prompts(nullptr, kIdYes);
    ModuleData data(settingsFolder);
    data.prompts = &prompts;
    int status = kExitUsage;
    data.modalRun = [&](CMainDialog& editor) {
        editor.SetUp();
        status = body(editor);
        return editor.Close();
    };
    Activate(3, &CStandInHost::Global, nullptr, data);
    return status;
}

ProjectSetup SetupOf(const ProjectArgs& args)
{
    ProjectSetup setup;
    setup.project = args.project;
    setup.start = args.start;
    setup.stop = args.stop;
    setup.oversampling = args.oversampling;
    setup.threads = args.threads;
    setup.quiet = args.quiet;
    return setup;
}

bool RefuseOutputsOverInputs(const std::vector<std::string>& outputs, const ProjectArgs& args)
{
    std::vector<std::pair<std::string, std::string>> inputs;
    if (args.project) inputs.push_back({*args.project, "the project file"});
    if (!args.hostScene.empty()) inputs.push_back({args.hostScene, "the host scene"});
    bool refused = false;
    for (const std::string& output : outputs)
        for (const auto& [input, what] : inputs)
            if (WritesOver(output, input)) {
                Error(ShownPath(output) + " is " + what + ": choose another name for the output");
                refused = true;
            }
    return refused;
}

int PrepareProject(CMainDialog& editor, const ProjectArgs& args)
{
    const bool ok = SetUpProject(editor, SetupOf(args), [](SetupMessage kind, const std::string& text) {
        if (kind == SetupMessage::kError) Error(text);
        else if (kind == SetupMessage::kNote) Note(text);
        else std::cerr << Escaped(text) << '\n';
    });
    return ok ? kExitOk : kExitUsage;
}

}  // namespace tool
}  // namespace nimbrel
