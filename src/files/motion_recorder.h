// CMotionRecorder: writes the motion file of one particle set, one frame form per recorded
// frame.
//
// File: "FORM" "NBM2", a "HEAD" chunk with the particle count and two zero bytes, then per
// frame a "FORM" "FRAM" holding, for each channel that is on, "POSN" (x, y, z floats),
// "FLAG" (1 byte: born), "COLR" (the 0xAABBGGRR word), "PSIZ" (float) and "PLNK" (index of
// the linked record or -1), one entry per record in index order; everything big-endian.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "files/atomic_file.h"
#include "files/group_recorder.h"
#include "files/iff_writer.h"
#include "files/report.h"

namespace nimbrel {

class CParticleSet;

class CMotionRecorder final : public CGroupRecorder {
public:
    // The set is not owned and must outlive the recorder.
    explicit CMotionRecorder(const CParticleSet& set);
    ~CMotionRecorder() override;
    CMotionRecorder(const CMotionRecorder&) = delete;
    CMotionRecorder& operator=(const CMotionRecorder&) = delete;

    // Starts the file for `path` with its header, leaving the outer form open, and sizes the
    // frame buffers for the set's capacity. The file is written beside `path` and takes its
    // place only when closed complete; until then an old file stays. Returns 0, or
    // kWriteFailed when the file cannot be created or written, the buffers cannot be
    // allocated, or the recorder is already open.
    int Open(const std::string& path);
    // Takes the set's records as one frame, for the channels on at this moment, and writes it
    // to the file on the recorder's writer thread, so that the simulation of the next frame
    // need not wait for the disk; it waits only while the writer still holds every frame
    // buffer. Allocates nothing. Returns kWriteFailed when the file is not open, a write of
    // an earlier frame failed, or the set's capacity is no longer the one in the file's header
    // (nothing is written then).
    int WriteFrame();
    // Waits for the frames being written, writes the outer form's size, closes the file and
    // puts it in place of an old one. Returns 0 only when the whole file was written; after a
    // failure the old file is kept. Closing again returns the same result.
    int Close();
    void Finish() override { Close(); }
    // Ends the recording without a file: what was written is removed and an old file stays.
    void Discard();

    bool IsOpen() const { return open_; }
    // A write has failed: the file is incomplete.
    bool Failed() const { return failed_; }
    const std::string& Path() const { return path_; }
    // Why the file failed: the system's reason; empty without a failure.
    const std::string& Reason() const { return reason_; }
    // The particle count of the file's header.
    uint32_t ParticleCount() const { return count_; }

private:
    // The five channel arrays of one frame, in file byte order.
    struct Frame {
        unsigned char* position;  // 12 bytes per record
        unsigned char* flags;     // 1
        unsigned char* colour;    // 4
        unsigned char* size;      // 4
        unsigned char* links;     // 4
        uint32_t channels;        // the channels the frame holds
    };
    static constexpr unsigned kMaxFrames = 2;

    void Fail();
    void Encode(Frame& frame, uint32_t channels);
    // The frame's chunks, then a flush.
    void WriteChunks(const Frame& frame);
    // The writer thread: writes each frame handed to it, in order.
    void RunWriter();
    // Waits until the writer has written every frame handed to it.
    void WaitForWriter();
    void StopWriter();
    void ReleaseFrames();

    const CParticleSet& set_;
    CAtomicFile file_;
    CIffWriter writer_;
    std::string path_;
    std::string reason_;
    bool open_ = false;
    bool failed_ = false;
    uint32_t count_ = 0;
    // One block for every frame buffer: two, so the next frame is taken while the writer
    // writes the last one; one when the memory for two is not there.
    std::unique_ptr<unsigned char[]> buffer_;
    Frame frames_[kMaxFrames] = {};
    unsigned frameCount_ = 0;
    unsigned nextFill_ = 0;   // the buffer the next frame is taken into (caller's)
    unsigned nextWrite_ = 0;  // the buffer the writer writes next (writer's)
    // The writer thread and the frames handed to it; the file and the chunk writer belong to
    // the writer while a frame is queued, and a buffer from its hand-over until written.
    std::thread writerThread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    unsigned queued_ = 0;
    bool stopping_ = false;
    bool writeFailed_ = false;  // the writer found a failed write; it writes no more frames
};

// The bytes of a motion file of `frames` frames of `particles` records with `channels` on.
uint64_t MotionFileSize(uint32_t particles, uint32_t channels, uint64_t frames);
// The largest motion file whose outer size fits its 32-bit size field.
inline constexpr uint64_t kMaxMotionFileSize = 8ull + 0xFFFFFFFEull;

// "Unable to create Nimbrel Motion (.NBM) file '%1'." for `path`, followed by the reason when
// given: the line for a motion file that could not be created or written.
std::string MotionFileFailureText(std::string_view path, std::string_view reason = {});

}  // namespace nimbrel
