// CParticleDrawer: the preview drawable of one particle set: every dying and alive particle
// as a pixel or, with tails, as a line back to its previous position, then the links between
// particles. Dying particles are drawn in black, alive ones in their own colour.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/device_context.h"
#include "platform/ui/ui_types.h"
#include "preview/drawable.h"

namespace nimbrel {

class CParticleSet;
class CScreenMapper;

class CParticleDrawer : public CDrawable {
public:
    // Sets with fewer living records than this are drawn on the calling thread alone.
    static constexpr uint32_t kThreadedRecords = 16384;

    CParticleDrawer() = default;

    // The set is not owned; none draws nothing.
    void SetSet(const CParticleSet* set) { set_ = set; }
    const CParticleSet* Set() const { return set_; }
    void SetTails(bool on) { tails_ = on; }
    bool Tails() const { return tails_; }
    // At most this many threads draw (1: the calling thread alone; 0: the program's count).
    // The picture is the same whatever the count.
    void SetThreads(unsigned threads) { threads_ = threads; }

    // Particles are in world space: the model matrix becomes the identity. Draws the same
    // pixels, and leaves the renderer and the context as, MoveTo3D and LineTo3D (or Pixel3D)
    // for every dying particle, then every alive one, then the links of each would.
    void Draw(CDeviceContext& dc, CPreviewRenderer& renderer) override;

private:
    // Dying tails (or pixels), alive tails (or pixels), dying links, alive links: the order
    // in which the particle calls paint them.
    static constexpr int kLayers = 4;
    // The lines (a pixel is a line of no length) of one layer of a run, in record order,
    // and, when several bands are painted, the same lines again band by band.
    struct Layer {
        std::vector<ThinLine> lines;
        size_t count = 0;
        std::vector<ThinLine> banded;
        std::vector<uint32_t> bandStart;
    };
    // A run of consecutive records, and the last record of each kind (dying 0, alive 1)
    // and of each kind with a link (-1 for none).
    struct Run {
        uint32_t begin = 0, end = 0;
        Layer layers[kLayers];
        int64_t last[2] = {-1, -1};
        int64_t lastLinked[2] = {-1, -1};
    };
    // The device rectangle painted and its bands of rows.
    struct Bands {
        Rect clip;
        Point origin;
        unsigned count = 1;
        const uint16_t* ofRow = nullptr;  // band of each row of the clip
        int Top(unsigned band) const
        {
            return clip.top + static_cast<int>(static_cast<long long>(clip.bottom - clip.top) * band / count);
        }
    };

    void Collect(Run& run, const CScreenMapper& mapper, const Bands& bands) const;
    void Paint(const CDeviceContext& dc, const Bands& bands, unsigned band) const;
    // Draws the last of the particle calls again through the renderer: it sets only pixels
    // it set last anyway, and leaves the renderer's last point and the context's position
    // as the calls leave them.
    void Replay(CDeviceContext& dc, CPreviewRenderer& renderer) const;

    const CParticleSet* set_ = nullptr;
    bool tails_ = true;
    unsigned threads_ = 0;
    // Kept from frame to frame so that drawing allocates nothing once they have grown.
    std::vector<Run> runs_;
    size_t runCount_ = 0;
    std::vector<uint16_t> bandOfRow_;
};

}  // namespace nimbrel
