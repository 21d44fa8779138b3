// CUsdPointsWriter: one particle set's motion as a USD text layer (.usda): a Points prim whose
// points, velocities, ids, widths, extent and display colour have one time sample per frame.
//
// What the layer holds, and how it is derived from the records:
// - Only born particles (alive or dying) of a frame are in its arrays; `ids` holds their
//   record indices, so a particle keeps its id from frame to frame.
// - Coordinates are metres with y up (upAxis "Y", metersPerUnit 1). The host's coordinates are
//   left-handed; USD's are right-handed, so (x, y, z) is written as (x, y, -z).
// - A velocity (metres per second) runs from this frame's position to the next frame's, for a
//   particle born in both frames with the same birth time; otherwise (it dies or is recycled
//   and born again before the next frame) it is the particle's own velocity.
// - A width (diameter, metres) is the particle's size times the writer's width for size 1.
// - displayColor is the colour's red, green and blue bytes taken as sRGB and converted to
//   linear values, as USD's colours are; displayOpacity is 1: the colour's fourth byte is not
//   an opacity (the editor's preview does not use it).
//
// Samples arrive frame by frame but the file lists each attribute's samples together, so each
// frame's values go in binary to a spool file in the system's temporary folder, and the layer
// is written from it at Close, beside its target, replacing it only when complete.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

class CParticleSet;

struct UsdPointsOptions {
    // The Points prim's name (made a valid identifier, see UsdPrimName) and the group's name in
    // the layer's documentation.
    std::string groupName;
    // timeCodesPerSecond and framesPerSecond; a time code is a frame number.
    double framesPerSecond = 30.0;
    // Diameter in metres of a particle of size 1.
    double widthPerSize = 0.04;
    // Frames the writer expects, so that its frame table is allocated once.
    uint32_t expectedFrames = 0;
};

class CUsdPointsWriter {
public:
    // The set is not owned and must outlive the writer; its capacity must not change while the
    // writer is open.
    explicit CUsdPointsWriter(const CParticleSet& set);
    ~CUsdPointsWriter();
    CUsdPointsWriter(const CUsdPointsWriter&) = delete;
    CUsdPointsWriter& operator=(const CUsdPointsWriter&) = delete;

    // Starts the layer for `path`: the spool and the buffers for the set's capacity. False,
    // with Reason(), when the spool cannot be made or the memory is not there.
    bool Open(const std::string& path, const UsdPointsOptions& options);
    // Takes the set's records as the sample of time code `frame`. The sample is spooled when
    // the next frame comes (or at Close), since its velocities need the next positions.
    // Allocates nothing beyond the frame table's growth past expectedFrames. False after a
    // failure, for a frame not above the last one, or when the set's capacity changed.
    bool AddFrame(int32_t frame);
    // Spools the last sample, with the set as it is now as the frame after it, writes the
    // layer and puts it in the target's place. False, with Reason() and the old file kept,
    // when anything failed since Open (or the writer is not open).
    bool Close();
    // Ends without a file; an old file stays.
    void Discard();

    const std::string& Path() const { return path_; }
    const std::string& Reason() const { return reason_; }
    uint32_t FrameCount() const { return static_cast<uint32_t>(frames_.size()); }

private:
    struct Spooled {
        int32_t frame;
        uint32_t count;    // born particles
        long long offset;  // of the frame's values in the spool
    };

    bool Fail(std::string reason);
    // Takes the set's records into the pending buffers.
    void Take(int32_t frame);
    // Writes the pending frame to the spool, its velocities from the set's current records
    // (`next` false: there is no next frame).
    bool SpoolPending(bool next);
    bool WriteLayer();

    const CParticleSet& set_;
    UsdPointsOptions options_;
    std::string path_;
    std::string reason_;
    std::FILE* spool_ = nullptr;
    bool open_ = false;
    bool failed_ = false;
    bool pending_ = false;
    int32_t pendingFrame_ = 0;
    uint32_t capacity_ = 0;
    // The pending frame, per record: its position in USD's axes, whether it is born, its birth
    // time, colour, size and own velocity (USD's axes).
    std::unique_ptr<float[]> position_;
    std::unique_ptr<float[]> ownVelocity_;
    std::unique_ptr<unsigned char[]> born_;
    std::unique_ptr<float[]> birth_;
    std::unique_ptr<uint32_t[]> colour_;
    std::unique_ptr<float[]> size_;
    // One frame's spooled values, born particles only: ids, then points, velocities (3 floats
    // each), widths, colours (the 0xAABBGGRR word).
    std::unique_ptr<unsigned char[]> out_;
    std::vector<Spooled> frames_;
};

// The name as a USD identifier: letters, digits and '_', other characters as '_', and a
// leading '_' when it would begin with a digit or be empty.
std::string UsdPrimName(std::string_view name);

// The shortest text that reads back as the same float, in the USD text format's spelling
// (inf, -inf, nan). Returns the characters written to `out` (at most 16).
std::size_t FormatUsdFloat(float value, char* out);

}  // namespace nimbrel
