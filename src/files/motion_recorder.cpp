// Motion recorder: the motion file's header, frames and end.
#include "files/motion_recorder.h"

#include <algorithm>
#include <bit>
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

int CMotionRecorder::Open(const std::string& path)
{
    if (open_) return kWriteFailed;
    path_ = path;
    failed_ = false;
    reason_.clear();
    count_ = set_.Capacity();
    buffer_.reset(new (std::nothrow) unsigned char[kBytesPerRecord * static_cast<std::size_t>(count_)]);
    if (!buffer_) {
        failed_ = true;
        reason_ = "Not enough memory for the frame buffers";
        return kWriteFailed;
    }
    position_ = buffer_.get();
    flags_ = position_ + 12 * static_cast<std::size_t>(count_);
    colour_ = flags_ + count_;
    size_ = colour_ + 4 * static_cast<std::size_t>(count_);
    links_ = size_ + 4 * static_cast<std::size_t>(count_);

    if (!file_.Open(path)) {
        Fail();
        buffer_.reset();
        return kWriteFailed;
    }
    open_ = true;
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

int CMotionRecorder::WriteFrame()
{
    if (!open_ || failed_) return kWriteFailed;
    // The buffer is free, and the file has taken the previous frame, once the writer is done.
    WaitForWriter();
    if (!writer_.Good()) {
        Fail();
        return kWriteFailed;
    }
    const uint32_t n = count_;
    if (set_.Capacity() != n) {
        // The buffers and the header describe another count; such a frame cannot be stored.
        if (reason_.empty()) reason_ = "The group's particle count changed during the recording";
        Fail();
        return kWriteFailed;
    }
    const uint32_t channels = set_.Channels();
    const bool withSize = (channels & kChannelSize) != 0;
    const bool withLinks = (channels & kChannelLinks) != 0;
    // The records are read here, before the simulation goes on; in parallel parts when the
    // frame is large.
    const Particle* const records = set_.Records();
    const auto encode = [&](unsigned part, unsigned parts) {
        const uint32_t end = static_cast<uint32_t>(uint64_t{n} * (part + 1) / parts);
        for (uint32_t i = static_cast<uint32_t>(uint64_t{n} * part / parts); i < end; ++i) {
            const Particle& p = records[i];
            flags_[i] = p.birthTime != kTimeNotSet ? 1 : 0;
            unsigned char* pos = position_ + 12 * static_cast<std::size_t>(i);
            StoreBigEndian32(pos, std::bit_cast<uint32_t>(static_cast<float>(p.position.x)));
            StoreBigEndian32(pos + 4, std::bit_cast<uint32_t>(static_cast<float>(p.position.y)));
            StoreBigEndian32(pos + 8, std::bit_cast<uint32_t>(static_cast<float>(p.position.z)));
            StoreBigEndian32(colour_ + 4 * static_cast<std::size_t>(i), p.colour);
            if (withSize) StoreBigEndian32(size_ + 4 * static_cast<std::size_t>(i), std::bit_cast<uint32_t>(p.size));
            if (withLinks) {
                // A link that names no record of the set is stored as none (-1).
                const uint32_t k = p.link < n ? p.link : 0xFFFFFFFFu;
                StoreBigEndian32(links_ + 4 * static_cast<std::size_t>(i), k);
            }
        }
    };
    const unsigned parts = std::clamp<unsigned>(n / kRecordsPerPart, 1, 64);
    auto part = [&](unsigned k) { encode(k, parts); };
    ParallelFor(std::min(parts, ProgramThreadCount()), parts, part);

    if (writerThread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pendingChannels_ = channels;
            pending_ = true;
        }
        wake_.notify_all();
        return 0;
    }
    WriteChunks(channels);
    if (!writer_.Good()) {
        Fail();
        return kWriteFailed;
    }
    return 0;
}

void CMotionRecorder::WriteChunks(uint32_t channels)
{
    const uint32_t n = count_;
    struct Channel {
        uint32_t bit;
        ChunkId id;
        const unsigned char* data;
        std::size_t elementSize;
    };
    // File order; size comes before links although its bit is the higher one.
    const Channel order[] = {
        {kChannelPosition, "POSN", position_, 12}, {kChannelFlags, "FLAG", flags_, 1},
        {kChannelColour, "COLR", colour_, 4},      {kChannelSize, "PSIZ", size_, 4},
        {kChannelLinks, "PLNK", links_, 4},
    };
    writer_.OpenChunk("FRAM", "FORM", CIffWriter::kUnknownSize);
    for (const Channel& c : order) {
        if ((channels & c.bit) == 0) continue;
        writer_.OpenChunk("FRAM", c.id, CIffWriter::kUnknownSize);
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
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        if (!pending_) return;
        const uint32_t channels = pendingChannels_;
        lock.unlock();
        WriteChunks(channels);
        lock.lock();
        pending_ = false;
        wake_.notify_all();
    }
}

void CMotionRecorder::WaitForWriter()
{
    if (!writerThread_.joinable()) return;
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return !pending_; });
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
        if (failed_ || !writer_.Good() || !file_.Commit()) Fail();
        file_.Discard();
        buffer_.reset();
    }
    // A recorder that was never opened has no file to call complete.
    return failed_ || path_.empty() ? kWriteFailed : 0;
}

void CMotionRecorder::Discard()
{
    if (!open_) return;
    WaitForWriter();
    StopWriter();
    open_ = false;
    file_.Discard();
    buffer_.reset();
}

std::string MotionFileFailureText(std::string_view path, std::string_view reason)
{
    std::string text = "Unable to create Nimbrel Motion (.NBM) file '" + std::string(path) + "'.";
    if (!reason.empty()) text += " " + std::string(reason) + ".";
    return text;
}

}  // namespace nimbrel
