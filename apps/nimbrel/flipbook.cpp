// nimbrel render --frames A-B: the preview of every frame of a range in one simulation pass,
// each picture written to a file named by a %d pattern. Pictures are compressed (for speed
// rather than size) and written on threads of their own while the next frames are simulated
// and drawn.
#include <cstdio>
#include <iostream>
#include <string>
#include <utility>

#include "commands.h"
#include "shell/main_dialog.h"
#include "platform/gfx/image.h"
#include "files/png_file.h"

namespace nimbrel {
namespace tool {

namespace {

// One directive of a pattern: where it stands, how long it is, its flag and width.
struct Directive {
    size_t at = 0;
    size_t length = 0;
    bool zeros = false;
    int width = 0;
};

// Finds the frame directive; false when there is none, more than one, or another % form.
bool FindDirective(const std::string& pattern, Directive& found)
{
    int count = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            ++i;
            continue;
        }
        Directive d;
        d.at = i;
        size_t k = i + 1;
        if (k < pattern.size() && pattern[k] == '0') d.zeros = true, ++k;
        if (k < pattern.size() && pattern[k] >= '1' && pattern[k] <= '9') d.width = pattern[k++] - '0';
        if (k >= pattern.size() || pattern[k] != 'd') return false;
        d.length = k + 1 - i;
        found = d;
        ++count;
        i = k;
    }
    return count == 1;
}

}  // namespace

bool ParseFrameRange(const std::string& text, std::pair<int32_t, int32_t>& out)
{
    // The separating '-' is the first one after the first character (which may be a sign).
    const size_t dash = text.find('-', 1);
    if (dash == std::string::npos) return false;
    int32_t a = 0, b = 0;
    if (!ParseInt32(text.substr(0, dash), a) || !ParseInt32(text.substr(dash + 1), b) || a > b) return false;
    out = {a, b};
    return true;
}

bool IsFramePattern(const std::string& pattern)
{
    Directive d;
    return FindDirective(pattern, d);
}

std::string FrameFileName(const std::string& pattern, int32_t frame)
{
    Directive d;
    if (!FindDirective(pattern, d)) return std::string();
    char number[32];
    std::snprintf(number, sizeof number, d.zeros ? "%0*d" : "%*d", d.width, static_cast<int>(frame));
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (i == d.at) {
            out += number;
            i += d.length - 1;
        } else {
            out += pattern[i];
            if (pattern[i] == '%') ++i;  // %% is one %
        }
    }
    return out;
}

int RenderFrames(CMainDialog& editor, int32_t first, int32_t last, const std::string& pattern, bool quiet)
{
    if (!editor.SimulateToFrame(first)) {
        Error("the simulation did not reach frame " + std::to_string(first));
        return kExitUsage;
    }
    CPngSequenceWriter writer(static_cast<size_t>(int64_t{last} - first + 1), CPngSequenceWriter::kDefaultThreads);
    for (int32_t frame = first;; ++frame) {
        editor.RefreshPreview();
        // The picture goes to the writer; a written one comes back to be filled again.
        CImage picture = writer.Spare();
        editor.Preview().CopyAreaImage(picture);
        writer.Write(static_cast<size_t>(int64_t{frame} - first), FrameFileName(pattern, frame), std::move(picture));
        if (frame == last) break;
        editor.ClickStep();
        if (editor.Transport().CurrentFrame() != frame + 1) {
            writer.Finish();
            Error("the simulation did not reach frame " + std::to_string(frame + 1));
            return kExitUsage;
        }
    }
    int status = kExitOk;
    for (const auto& [path, error] : writer.Finish()) {
        if (!error.empty()) {
            Error("cannot write " + path + ": " + error);
            status = kExitWriteFailed;
        } else if (!quiet) {
            std::cout << Escaped("Created " + path) << '\n';
        }
    }
    if (!quiet) std::cout << "Rendered frames " << first << " to " << last << '\n';
    return status;
}

}  // namespace tool
}  // namespace nimbrel
