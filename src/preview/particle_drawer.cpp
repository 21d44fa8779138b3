// Particle drawing in two steps: the records are mapped to screen lines in runs, then the
// runs are painted in the order the particle calls would paint them. Both steps may run on
// several threads: runs are independent, and painting is split into bands of rows, each
// band painting, in order, every line that reaches it, so that every pixel sees the same
// writes in the same order as on one thread.
#include "preview/particle_drawer.h"

#include <algorithm>

#include "particles/particle_set.h"
#include "preview/preview_renderer.h"
#include "preview/screen_mapper.h"
#include "simulation/parallel_for.h"

namespace nimbrel {

namespace {

constexpr Colour kBlack = 0;
// Records per run.
constexpr uint32_t kRunRecords = 8192;
// Rows per band, at the least, and bands per thread, at the most.
constexpr int kBandRows = 16;
constexpr unsigned kBandsPerThread = 2;

}  // namespace

void CParticleDrawer::Collect(Run& run, const CScreenMapper& mapper, const Bands& bands) const
{
    const size_t records = run.end - run.begin;
    ThinLine* out[kLayers];
    size_t count[kLayers] = {0, 0, 0, 0};
    for (int l = 0; l < kLayers; ++l) {
        if (run.layers[l].lines.size() < records) run.layers[l].lines.resize(records);
        out[l] = run.layers[l].lines.data();
    }
    run.last[0] = run.last[1] = run.lastLinked[0] = run.lastLinked[1] = -1;

    // A line none of whose pixels lies in the clip paints nothing and is left out.
    const Rect& clip = bands.clip;
    const Point origin = bands.origin;
    auto keep = [&](const ThinLine& line) {
        const int x0 = line.x0 + origin.x, x1 = line.x1 + origin.x;
        const int y0 = line.y0 + origin.y, y1 = line.y1 + origin.y;
        return std::max(y0, y1) >= clip.top && std::min(y0, y1) < clip.bottom && std::max(x0, x1) >= clip.left &&
               std::min(x0, x1) < clip.right;
    };

    const Particle* const all = set_->Records();
    for (uint32_t i = run.begin; i < run.end; ++i) {
        const Particle& p = all[i];
        if (!p.InLivingList()) continue;
        const int k = p.list == ParticleState::Alive ? 1 : 0;
        // The top byte is cleared so that a pixel is set, never blended.
        const Colour colour = k ? RGBOf(p.colour) : kBlack;
        const Vector3D at = mapper.Normalise(p.position);
        run.last[k] = i;
        ThinLine line;
        const bool visible = tails_ ? mapper.Segment(at, mapper.Normalise(p.previousPosition), colour, line)
                                    : mapper.Pixel(at, colour, line);
        if (visible && keep(line)) out[k][count[k]++] = line;
        // Links are drawn only to records of the set, so a stale link can never be followed.
        if (const Particle* link = set_->Linked(p.link)) {
            run.lastLinked[k] = i;
            if (mapper.Segment(at, mapper.Normalise(link->position), colour, line) && keep(line))
                out[2 + k][count[2 + k]++] = line;
        }
    }

    for (int l = 0; l < kLayers; ++l) {
        Layer& layer = run.layers[l];
        layer.count = count[l];
        if (bands.count <= 1) continue;
        // The lines again, band by band (a line reaching several bands is in each), in order.
        layer.bandStart.assign(bands.count + 1, 0);
        auto range = [&](const ThinLine& line, unsigned& first, unsigned& last) {
            const int y0 = std::max(std::min(line.y0, line.y1) + origin.y, clip.top);
            const int y1 = std::min(std::max(line.y0, line.y1) + origin.y, clip.bottom - 1);
            first = bands.ofRow[y0 - clip.top];
            last = bands.ofRow[y1 - clip.top];
        };
        for (size_t i = 0; i < layer.count; ++i) {
            unsigned first = 0, last = 0;
            range(layer.lines[i], first, last);
            for (unsigned b = first; b <= last; ++b) ++layer.bandStart[b + 1];
        }
        for (unsigned b = 0; b < bands.count; ++b) layer.bandStart[b + 1] += layer.bandStart[b];
        if (layer.banded.size() < layer.bandStart[bands.count]) layer.banded.resize(layer.bandStart[bands.count]);
        uint32_t* next = layer.bandStart.data();
        for (size_t i = 0; i < layer.count; ++i) {
            unsigned first = 0, last = 0;
            range(layer.lines[i], first, last);
            for (unsigned b = first; b <= last; ++b) layer.banded[next[b]++] = layer.lines[i];
        }
        // The fill moved each start to the next band's: shift them back.
        for (unsigned b = bands.count; b > 0; --b) layer.bandStart[b] = layer.bandStart[b - 1];
        layer.bandStart[0] = 0;
    }
}

void CParticleDrawer::Paint(const CDeviceContext& dc, const Bands& bands, unsigned band) const
{
    const int top = bands.Top(band), bottom = bands.Top(band + 1);
    for (int l = 0; l < kLayers; ++l) {
        for (size_t r = 0; r < runCount_; ++r) {
            const Layer& layer = runs_[r].layers[l];
            if (bands.count <= 1) {
                dc.DrawThinLines(layer.lines.data(), layer.count, top, bottom);
            } else {
                const uint32_t from = layer.bandStart[band], to = layer.bandStart[band + 1];
                dc.DrawThinLines(layer.banded.data() + from, to - from, top, bottom);
            }
        }
    }
}

void CParticleDrawer::Replay(CDeviceContext& dc, CPreviewRenderer& renderer) const
{
    int64_t last[2] = {-1, -1}, lastLinked[2] = {-1, -1};
    for (size_t r = 0; r < runCount_; ++r) {
        for (int k = 0; k < 2; ++k) {
            last[k] = std::max(last[k], runs_[r].last[k]);
            lastLinked[k] = std::max(lastLinked[k], runs_[r].lastLinked[k]);
        }
    }
    const Particle* const records = set_->Records();
    for (int k = 1; k >= 0; --k) {
        if (lastLinked[k] < 0) continue;
        const Particle& p = records[lastLinked[k]];
        renderer.MoveTo3D(dc, p.position);
        renderer.LineTo3D(dc, set_->Linked(p.link)->position, k ? p.colour : kBlack);
        return;
    }
    for (int k = 1; k >= 0; --k) {
        if (last[k] < 0) continue;
        const Particle& p = records[last[k]];
        const Colour colour = k ? RGBOf(p.colour) : kBlack;
        if (tails_) {
            renderer.MoveTo3D(dc, p.position);
            renderer.LineTo3D(dc, p.previousPosition, colour);
        } else {
            renderer.Pixel3D(dc, p.position, colour);
        }
        return;
    }
}

void CParticleDrawer::Draw(CDeviceContext& dc, CPreviewRenderer& renderer)
{
    if (!set_) return;
    renderer.SetModelMatrix(Matrix4D::Identity());
    const uint32_t begin = set_->LivingBegin(), end = set_->LivingEnd();
    if (begin >= end) return;

    unsigned threads = 1;
    if (end - begin >= kThreadedRecords) {
        const unsigned wanted = threads_ ? threads_ : ProgramThreadCount();
        if (wanted > 1) threads = std::min(wanted, CThreadPool::Shared().Reserve(wanted));
    }

    Bands bands;
    bands.clip = dc.Target() ? dc.ClipRect() : Rect{};
    bands.origin = dc.Origin();
    const int rows = std::max(bands.clip.bottom - bands.clip.top, 0);
    bands.count = std::clamp<unsigned>(static_cast<unsigned>(rows / kBandRows), 1u, threads * kBandsPerThread);
    if (bands.count > 1) {
        if (bandOfRow_.size() != static_cast<size_t>(rows) || bandOfRow_.back() != bands.count - 1) {
            bandOfRow_.resize(static_cast<size_t>(rows));
            unsigned band = 0;
            for (int y = 0; y < rows; ++y) {
                while (bands.Top(band + 1) - bands.clip.top <= y) ++band;
                bandOfRow_[static_cast<size_t>(y)] = static_cast<uint16_t>(band);
            }
        }
        bands.ofRow = bandOfRow_.data();
    }

    runCount_ = (end - begin + kRunRecords - 1) / kRunRecords;
    if (runs_.size() < runCount_) runs_.resize(runCount_);
    for (size_t r = 0; r < runCount_; ++r) {
        runs_[r].begin = begin + static_cast<uint32_t>(r) * kRunRecords;
        runs_[r].end = std::min(end, runs_[r].begin + kRunRecords);
    }
    const CScreenMapper mapper(renderer, dc);
    auto collect = [&](unsigned r) { Collect(runs_[r], mapper, bands); };
    ParallelFor(threads, static_cast<unsigned>(runCount_), collect);
    auto paint = [&](unsigned band) { Paint(dc, bands, band); };
    ParallelFor(threads, bands.count, paint);
    Replay(dc, renderer);
}

}  // namespace nimbrel
