// Motion recorder: the motion file's header, frames and end.
#include "files/motion_recorder.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <new>
#include <system_error>

#include "particles/particle_set.h"
#include "simulation/parallel_for.h"

namespace nimbrel {

namespace {

// Bytes per record of the five channel arrays: position, flag, colour, size, link.
constexpr std::size_t kBytesPerRecord = 12 + 1 + 4 + 4 + 4;
// Records per part of a frame's encoding on several threads.
constexpr uint32_t kRecordsPerPart = 16384;

}  // namespace


CMotionRecorder::CMotionRecorder(const CParticleSet& set) : set_(set) {}

CMotionRecorder::~CMotionRecorder() { Close(); }

void CMotionRecorder::Fail()
{
    failed_ = true;
    if (reason_.empty()) reason_ = IffFailureReason(file_.Reason());
}

void CMotionRecorder::ReleaseFrames()
{
    buffer_.reset();
    for (Frame& f : frames_) f = Frame{};
    frameCount_ = 0;
}

int CMotionRecorder::Open(const std::string& path)
{
    if (open_) return kWriteFailed;
    path_ = path;
    failed_ = false;
    reason_.clear();
    count_ = set_.Capacity();
    const std::size_t n = count_;
    const std::size_t frameBytes = kBytesPerRecord * n;
    frameCount_ = kMaxFrames;
    buffer_.reset(new (std::nothrow) unsigned char[frameBytes * kMaxFrames]);
    if (!buffer_) {
        // One buffer will do: the next frame then waits for the writer.
        frameCount_ = 1;
        buffer_.reset(new (std::nothrow) unsigned char[frameBytes]);
    }
    if (!buffer_) {
        frameCount_ = 0;
        failed_ = true;
        reason_ = "Not enough memory for the frame buffers";
        return kWriteFailed;
    }
    for (unsigned k = 0; k < frameCount_; ++k) {
        unsigned char* base = buffer_.get() + k * frameBytes;
        frames_[k] = {base, base + 12 * n, base + 13 * n, base + 17 * n, base + 21 * n, 0};
    }
    nextFill_ = nextWrite_ = 0;
    queued_ = 0;
    stopping_ = false;
    writeFailed_ = false;

    if (!file_.Open(path)) {
        Fail();
        ReleaseFrames();
        return kWriteFailed;
    }
    open_ = true;
    // Gigabytes for a long recording: on the disk by the time the recording ends.
    file_.StreamToDisk();
    writer_.Begin(file_.Stream());
    writer_.OpenChunk("NBM2", "FORM", CIffWriter::kUnknownSize);
    writer_.OpenChunk("NBM2", "HEAD", CIffWriter::kUnknownSize);
    writer_.WriteInts(&count_, 1);
    const unsigned char zeros[2] = {0, 0};
    writer_.WriteBytes(zeros, 1);
    writer_.WriteBytes(zeros + 1, 1);
    writer_.CloseChunk();
    // Flushed so that a file that cannot take even its header fails here, not frames later.
    file_.Stream().flush();
    if (!writer_.Good()) {
        Fail();
        Close();
        return kWriteFailed;
    }
    // Frames are written to the file by a thread of the recorder's own while the simulation
    // goes on; without one they are written at once.
    try {
        writerThread_ = std::thread([this] { RunWriter(); });
    } catch (const std::system_error&) {
    }
    return 0;
}

void CMotionRecorder::Encode(Frame& frame, uint32_t channels)
{
    const uint32_t n = count_;
    const bool withSize = (channels & kChannelSize) != 0;
    const bool withLinks = (channels & kChannelLinks) != 0;
    const Particle* const records = set_.Records();
    const auto encode = [&](unsigned part, unsigned parts) {
        const uint32_t end = static_cast<uint32_t>(uint64_t{n} * (part + 1) / parts);
        for (uint32_t i = static_cast<uint32_t>(uint64_t{n} * part / parts); i < end; ++i) {
            const Particle& p = records[i];
            frame.flags[i] = p.birthTime != kTimeNotSet ? 1 : 0;
            unsigned char* pos = frame.position + 12 * static_cast<std::size_t>(i);
            StoreBigEndian32(pos, std::bit_cast<uint32_t>(static_cast<float>(p.position.x)));
            StoreBigEndian32(pos + 4, std::bit_cast<uint32_t>(static_cast<float>(p.position.y)));
            StoreBigEndian32(pos + 8, std::bit_cast<uint32_t>(static_cast<float>(p.position.z)));
            StoreBigEndian32(frame.colour + 4 * static_cast<std::size_t>(i), p.colour);
            if (withSize)
                StoreBigEndian32(frame.size + 4 * static_cast<std::size_t>(i), std::bit_cast<uint32_t>(p.size));
            if (withLinks) {
                // A link that names no record of the set is stored as none (-1).
                const uint32_t k = p.link < n ? p.link : 0xFFFFFFFFu;
                StoreBigEndian32(frame.links + 4 * static_cast<std::size_t>(i), k);
            }
        }
    };
    const unsigned parts = std::clamp<unsigned>(n / kRecordsPerPart, 1, 64);
    auto part = [&](unsigned k) { encode(k, parts); };
    ParallelFor(std::min(parts, ProgramThreadCount()), parts, part);
    frame.channels = channels;
}

int CMotionRecorder::WriteFrame()
{
    if (!open_ || failed_) return kWriteFailed;
    const bool threaded = writerThread_.joinable();
    bool writerFailed = false;
    if (threaded) {
        // A buffer is free once the writer holds fewer than all of them.
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return queued_ < frameCount_; });
        writerFailed = writeFailed_;
    } else {
        writerFailed = !writer_.Good();
    }
    if (writerFailed || set_.Capacity() != count_) {
        // The reason is read from the file once the writer has let go of it.
        WaitForWriter();
        if (!writerFailed && reason_.empty()) {
            // The buffers and the header describe another count; such a frame cannot be stored.
            reason_ = "The group's particle count changed during the recording";
        }
        Fail();
        return kWriteFailed;
    }
    // The records are read here, before the simulation goes on; in parallel parts when the
    // frame is large.
    Frame& frame = frames_[nextFill_];
    Encode(frame, set_.Channels());
    nextFill_ = (nextFill_ + 1) % frameCount_;
    if (threaded) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++queued_;
        }
        wake_.notify_all();
        return 0;
    }
    WriteChunks(frame);
    if (!writer_.Good()) {
        Fail();
        return kWriteFailed;
    }
    return 0;
}

uint64_t MotionFileSize(uint32_t particles, uint32_t channels, uint64_t frames)
{
    // FORM, its size and NBM2; HEAD with its six bytes; then per frame FORM, size, FRAM and
    // each channel's chunk, padded to an even size.
    const uint64_t n = particles;
    const struct {
        uint32_t bit;
        uint64_t elementSize;
    } order[] = {{kChannelPosition, 12}, {kChannelFlags, 1}, {kChannelColour, 4}, {kChannelSize, 4}, {kChannelLinks, 4}};
    uint64_t frame = 12;
    for (const auto& c : order)
        if ((channels & c.bit) != 0) frame += 8 + (n * c.elementSize + 1) / 2 * 2;
    if (frames > (UINT64_MAX - 26) / frame) return UINT64_MAX;
    return 26 + frames * frame;
}

void CMotionRecorder::WriteChunks(const Frame& frame)
{
    const uint64_t n = count_;
    struct Channel {
        uint32_t bit;
        ChunkId id;
        const unsigned char* data;
        std::size_t elementSize;
    };
    // File order; size comes before links although its bit is the higher one.
    const Channel order[] = {
        {kChannelPosition, "POSN", frame.position, 12}, {kChannelFlags, "FLAG", frame.flags, 1},
        {kChannelColour, "COLR", frame.colour, 4},      {kChannelSize, "PSIZ", frame.size, 4},
        {kChannelLinks, "PLNK", frame.links, 4},
    };
    // The sizes are known ahead, so they are written as the chunks start and the file is
    // written straight through; a frame too large for the size fields goes the way of
    // unknown sizes, which fails it.
    uint64_t formSize = 4;
    for (const Channel& c : order)
        if ((frame.channels & c.bit) != 0) formSize += 8 + (n * c.elementSize + 1) / 2 * 2;
    const bool known = formSize <= static_cast<uint64_t>(INT32_MAX);
    const auto sizeField = [&](uint64_t size) { return known ? static_cast<int32_t>(size) : CIffWriter::kUnknownSize; };
    writer_.OpenChunk("FRAM", "FORM", sizeField(formSize));
    for (const Channel& c : order) {
        if ((frame.channels & c.bit) == 0) continue;
        writer_.OpenChunk("FRAM", c.id, sizeField(n * c.elementSize));
        writer_.WriteArray(c.data, c.elementSize, n);
        writer_.CloseChunk();
    }
    writer_.CloseChunk();
    file_.Stream().flush();
}

void CMotionRecorder::RunWriter()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return queued_ > 0 || stopping_; });
        if (queued_ == 0) return;
        // After a failure, or when the recording is dropped, the frames left are not written.
        const bool skip = writeFailed_ || stopping_;
        const Frame& frame = frames_[nextWrite_];
        lock.unlock();
        bool good = true;
        if (!skip) {
            WriteChunks(frame);
            good = writer_.Good();
        }
        lock.lock();
        if (!good) writeFailed_ = true;
        nextWrite_ = (nextWrite_ + 1) % frameCount_;
        --queued_;
        wake_.notify_all();
    }
}

void CMotionRecorder::WaitForWriter()
{
    if (!writerThread_.joinable()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return queued_ == 0; });
}

void CMotionRecorder::StopWriter()
{
    if (!writerThread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    writerThread_.join();
    stopping_ = false;
}

int CMotionRecorder::Close()
{
    if (open_) {
        WaitForWriter();
        StopWriter();
        open_ = false;
        writer_.CloseAll();
        if (failed_ || writeFailed_ || !writer_.Good() || !file_.Commit()) Fail();
        file_.Discard();
        ReleaseFrames();
    }
    // A recorder that was never opened has no file to call complete.
    return failed_ || path_.empty() ? kWriteFailed : 0;
}

void CMotionRecorder::Discard()
{
    if (!open_) return;
    // The frames still queued are dropped, not written.
    StopWriter();
    open_ = false;
    file_.Discard();
    ReleaseFrames();
}

std::string MotionFileFailureText(std::string_view path, std::string_view reason)
{
    std::string text = "Unable to create Nimbrel Motion (.NBM) file '" + std::string(path) + "'.";
    if (!reason.empty()) text += " " + std::string(reason) + ".";
    return text;
}

}  // namespace nimbrel
