// WritePng: a picture as a PNG file that replaces an old one only when it is complete; and
// CPngSequenceWriter, which writes the numbered pictures of a sequence on threads of its own.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gfx/image.h"
#include "platform/gfx/png_io.h"

namespace nimbrel {

// Writes the image (which must not be empty) to `path` through CAtomicFile: a failure leaves
// an old file as it was. False on any failure, with the reason in `error` when given.
bool WritePng(const std::string& path, const CImage& image, PngChannels channels = PngChannels::kRgb,
              std::string* error = nullptr, PngCompression compression = PngCompression::kSmall);

// Writes the pictures handed to it (opaque, as WritePng with kRgb) on a few threads of its own
// while the caller draws the next ones, or at once when no thread can be started, and keeps
// each picture's outcome by its number. Written pictures are kept as spares, so that the
// caller can draw into their storage instead of allocating a picture per frame.
class CPngSequenceWriter {
public:
    // With fast compression a picture of a full scene takes about as long as a frame's step
    // and drawing, so three threads keep well ahead of the drawing.
    static constexpr unsigned kDefaultThreads = 3;

    CPngSequenceWriter(size_t pictures, unsigned threads, PngCompression compression = PngCompression::kFast);
    ~CPngSequenceWriter() { Finish(); }
    CPngSequenceWriter(const CPngSequenceWriter&) = delete;
    CPngSequenceWriter& operator=(const CPngSequenceWriter&) = delete;

    unsigned Threads() const { return static_cast<unsigned>(threads_.size()); }
    // A written picture's image to fill again, or an empty image when there is none.
    CImage Spare();
    // Hands picture `index` over (one below the count given at construction; any other is
    // not written), waiting while as many pictures as there are threads wait. Returns how
    // long it waited, in seconds.
    double Write(size_t index, std::string path, CImage image);
    // Waits for every picture. Each file and its outcome, in order: an empty error for success.
    const std::vector<std::pair<std::string, std::string>>& Finish();

private:
    struct Picture {
        size_t index;
        std::string path;
        CImage image;
    };

    void Run();
    // Each picture's outcome has its own place, so the threads need no lock for it.
    void Store(size_t index, const std::string& path, const CImage& image);

    PngCompression compression_;
    // As many spares as pictures can be on their way at once are enough.
    const size_t maxSpares_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Picture> queue_;
    std::vector<CImage> spares_;
    bool stopping_ = false;
    std::vector<std::pair<std::string, std::string>> results_;
};

}  // namespace nimbrel
