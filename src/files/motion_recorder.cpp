// Motion recorder: the motion file's header, frames and end.
#include "files/motion_recorder.h"

#include <bit>
#include <new>

#include "particles/particle_set.h"

namespace nimbrel {

namespace {

// Bytes per record of the five channel arrays: position, flag, colour, size, link.
constexpr std::size_t kBytesPerRecord = 12 + 1 + 4 + 4 + 4;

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
    return 0;
}

int CMotionRecorder::WriteFrame()
{
    if (!open_ || failed_) return kWriteFailed;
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
    const Particle* const records = set_.Records();
    for (uint32_t i = 0; i < n; ++i) {
        const Particle& p = records[i];
        flags_[i] = p.birthTime != kTimeNotSet ? 1 : 0;
        unsigned char* pos = position_ + 12 * static_cast<std::size_t>(i);
        StoreBigEndian32(pos, std::bit_cast<uint32_t>(static_cast<float>(p.position.x)));
        StoreBigEndian32(pos + 4, std::bit_cast<uint32_t>(static_cast<float>(p.position.y)));
        StoreBigEndian32(pos + 8, std::bit_cast<uint32_t>(static_cast<float>(p.position.z)));
        StoreBigEndian32(colour_ + 4 * static_cast<std::size_t>(i), p.colour);
        if (withSize) StoreBigEndian32(size_ + 4 * static_cast<std::size_t>(i), std::bit_cast<uint32_t>(p.size));
        if (withLinks) {
            // The record's index follows from its address; no search over the records.
            const long k = set_.IndexOf(p.link);
            StoreBigEndian32(links_ + 4 * static_cast<std::size_t>(i), static_cast<uint32_t>(static_cast<int32_t>(k)));
        }
    }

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
    if (!writer_.Good()) {
        Fail();
        return kWriteFailed;
    }
    return 0;
}

int CMotionRecorder::Close()
{
    if (open_) {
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
