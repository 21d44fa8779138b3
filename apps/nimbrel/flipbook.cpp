// nimbrel render --frames A-B: the preview of every frame of a range in one simulation pass,
// each picture written to a file named by a %d pattern. Pictures are compressed and written
// on threads of their own while the next frames are simulated and drawn.
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <iostream>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "commands.h"
#include "host/main_dialog.h"
#include "platform/gfx/image.h"
#include "files/png_file.h"
#include "platform/gfx/png_io.h"

namespace nimbrel {
namespace tool {

namespace {

// Threads that compress and write pictures beside the simulation.
constexpr unsigned kWriterThreads = 3;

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

// Writes the pictures handed to it on a few threads of its own (PNG compression takes longer
// than a frame of a small scene), or at once when no thread can be started; keeps each
// picture's outcome by its number.
class CPictureWriter {
public:
    CPictureWriter(size_t pictures, unsigned threads) : results_(pictures)
    {
        for (unsigned i = 0; i < threads; ++i) {
            try {
                threads_.emplace_back([this] { Run(); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }
    ~CPictureWriter() { Finish(); }

    // Hands picture `index` over, waiting while as many pictures as there are threads wait.
    void Write(size_t index, std::string path, CImage image)
    {
        if (threads_.empty()) {
            Store(index, path, image);
            return;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return queue_.size() < threads_.size(); });
        queue_.push_back({index, std::move(path), std::move(image)});
        wake_.notify_one();
    }

    // Waits for every picture. Each file and its outcome, in order: an empty error for success.
    const std::vector<std::pair<std::string, std::string>>& Finish()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
        return results_;
    }

private:
    struct Picture {
        size_t index;
        std::string path;
        CImage image;
    };

    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !queue_.empty() || stopping_; });
            if (queue_.empty()) return;
            Picture picture = std::move(queue_.front());
            queue_.pop_front();
            idle_.notify_all();
            lock.unlock();
            Store(picture.index, picture.path, picture.image);
            lock.lock();
        }
    }

    // Each picture's outcome has its own place, so the threads need no lock for it.
    void Store(size_t index, const std::string& path, const CImage& image)
    {
        std::string error;
        const bool ok = WritePng(path, image, PngChannels::kRgb, &error);
        results_[index] = {path, ok ? std::string() : (error.empty() ? std::string("write failed") : error)};
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Picture> queue_;
    bool stopping_ = false;
    std::vector<std::pair<std::string, std::string>> results_;
};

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
    CPictureWriter writer(static_cast<size_t>(int64_t{last} - first + 1), kWriterThreads);
    for (int32_t frame = first;; ++frame) {
        editor.RefreshPreview();
        writer.Write(static_cast<size_t>(int64_t{frame} - first), FrameFileName(pattern, frame),
                     editor.Preview().AreaImage());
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
            std::cout << "Created " << path << '\n';
        }
    }
    if (!quiet) std::cout << "Rendered frames " << first << " to " << last << '\n';
    return status;
}

}  // namespace tool
}  // namespace nimbrel
