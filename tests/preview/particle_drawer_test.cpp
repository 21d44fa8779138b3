// The particle drawer's pixels from the default view: pixels or tails, links, dying
// particles in black, unborn and dead ones not at all; and, for many particles on several
// threads, exactly the pixels of one particle call after another.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

#include "particles/particle_set.h"
#include "preview/particle_drawer.h"
#include "preview/preview_renderer.h"
#include "preview/view_spec.h"

using namespace nimbrel;

namespace {

constexpr Colour kBackground = MakeRGB(128, 128, 128);
constexpr Colour kRed = MakeRGBA(255, 0, 0, 0xFF);  // alpha set: must not blend
constexpr Colour kBlue = MakeRGB(0, 0, 255);

class DrawerTest : public ::testing::Test {
protected:
    DrawerTest()
    {
        renderer.CreateOffscreen({0, 0, 100, 100});
        renderer.SetCurrentView(nullptr);
        set.SetCapacity(6);
        drawer.SetSet(&set);
        renderer.DrawList().Insert(&drawer, "", 0);
    }

    // The default view looks along +z from z = -4 at height 1; these points are in front.
    Particle& Place(int index, double x, double y, float birth, float death, Colour colour)
    {
        Particle& p = set.Records()[index];
        p.position = {x, y, 0.0};
        p.previousPosition = {x, y - 0.4, 0.0};
        p.birthTime = birth;
        p.deathTime = death;
        p.colour = colour;
        return p;
    }

    Point Screen(const Vector3D& p)
    {
        renderer.SetModelMatrix(Matrix4D::Identity());
        renderer.MoveTo3D(renderer.OffscreenContext(), p);
        return renderer.OffscreenContext().CurrentPosition();
    }
    Colour At(const Vector3D& p)
    {
        const Point s = Screen(p);
        return renderer.Offscreen().GetPixel(s.x, s.y);
    }

    CPreviewRenderer renderer;
    CParticleSet set;
    CParticleDrawer drawer;
};

}  // namespace

TEST_F(DrawerTest, PixelsOrTailsInTheParticlesColoursAndBlackWhileDying)
{
    Place(0, -0.5, 1.2, 0.1f, kTimeNotSet, kRed);   // alive
    Place(1, 0.5, 1.2, 0.1f, 0.2f, kBlue);          // dying: black, whatever its colour
    Place(2, 0.0, 1.6, kTimeNotSet, kTimeNotSet, kBlue);  // unborn
    Place(3, 0.0, 0.6, kTimeNotSet, 0.2f, kBlue);   // dead
    set.RebuildLists();
    const Vector3D tailMiddle[2] = {{-0.5, 1.0, 0.0}, {0.5, 1.0, 0.0}};

    for (bool tails : {false, true}) {
        SCOPED_TRACE(tails);
        drawer.SetTails(tails);
        renderer.OffscreenContext().SelectPen(CPen(kBlue, 0));
        renderer.Redraw();
        EXPECT_EQ(At({-0.5, 1.2, 0.0}), RGBOf(kRed));
        EXPECT_EQ(At({0.5, 1.2, 0.0}), 0u);
        EXPECT_EQ(At(tailMiddle[0]), tails ? RGBOf(kRed) : kBackground);
        EXPECT_EQ(At(tailMiddle[1]), tails ? 0u : kBackground);
        EXPECT_EQ(At({0.0, 1.6, 0.0}), kBackground);
        EXPECT_EQ(At({0.0, 0.6, 0.0}), kBackground);
        EXPECT_EQ(renderer.OffscreenContext().Pen(), CPen(kBlue, 0));  // the pen is restored
    }
}

TEST_F(DrawerTest, LinksAreDrawnFromAliveAndDyingParticles)
{
    drawer.SetTails(false);
    Particle& alive = Place(0, -0.6, 1.0, 0.1f, kTimeNotSet, kRed);
    Particle& target = Place(1, -0.2, 1.0, 0.1f, kTimeNotSet, kRed);
    Particle& dying = Place(2, 0.2, 1.0, 0.1f, 0.3f, kRed);
    Place(3, 0.6, 1.0, 0.1f, kTimeNotSet, kRed);
    alive.link = 1;
    dying.link = 3;
    target.link = set.Capacity();  // names no record of this set: never followed
    set.RebuildLists();
    renderer.Redraw();

    EXPECT_EQ(At({-0.4, 1.0, 0.0}), RGBOf(kRed));
    EXPECT_EQ(At({0.4, 1.0, 0.0}), 0u);
    EXPECT_EQ(At({0.0, 1.0, 0.0}), kBackground);
}

namespace {

// The particle calls the drawer stands for: every dying particle, every alive one, then the
// links of each, one MoveTo3D and LineTo3D (or Pixel3D) at a time.
void DrawByCalls(const CParticleSet& set, bool tails, CDeviceContext& dc, CPreviewRenderer& renderer)
{
    renderer.SetModelMatrix(Matrix4D::Identity());
    const CPen old = dc.SelectPen(CPen(0, 0));
    for (const Particle& p : set.DyingList()) {
        if (!tails) {
            renderer.Pixel3D(dc, p.position, 0);
            continue;
        }
        renderer.MoveTo3D(dc, p.position);
        renderer.LineTo3D(dc, p.previousPosition);
    }
    for (const Particle& p : set.AliveList()) {
        if (!tails) {
            renderer.Pixel3D(dc, p.position, RGBOf(p.colour));
            continue;
        }
        renderer.MoveTo3D(dc, p.position);
        renderer.LineTo3D(dc, p.previousPosition, p.colour);
    }
    for (const Particle& p : set.DyingList()) {
        if (const Particle* link = set.Linked(p.link)) {
            renderer.MoveTo3D(dc, p.position);
            renderer.LineTo3D(dc, link->position);
        }
    }
    for (const Particle& p : set.AliveList()) {
        if (const Particle* link = set.Linked(p.link)) {
            renderer.MoveTo3D(dc, p.position);
            renderer.LineTo3D(dc, link->position, p.colour);
        }
    }
    dc.SelectPen(old);
}

// Many particles in every state, most in and around the view, some far away, behind the
// centre of projection or not finite, with short and long tails and links that may name
// no record.
void Scatter(CParticleSet& set, uint32_t count, unsigned seed)
{
    set.SetCapacity(count);
    std::mt19937 random(seed);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    auto chance = [&](double p) { return uniform(0.0, 1.0) < p; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (uint32_t i = 0; i < count; ++i) {
        Particle& p = set.Records()[i];
        p.position = {uniform(-3, 3), uniform(-2, 4), uniform(-6, 6)};
        if (chance(0.03)) p.position = {uniform(-1e12, 1e12), uniform(-1e12, 1e12), uniform(-1e12, 1e12)};
        if (chance(0.01)) p.position.y = chance(0.5) ? nan : -inf;
        p.previousPosition = p.position + Vector3D{uniform(-0.3, 0.3), uniform(-0.3, 0.3), uniform(-0.3, 0.3)};
        if (chance(0.05)) p.previousPosition = {uniform(-1e3, 1e3), uniform(-1e3, 1e3), uniform(-1e3, 1e3)};
        if (chance(0.005)) p.previousPosition.z = inf;
        const double state = uniform(0.0, 1.0);
        p.birthTime = state < 0.8 ? 0.1f : kTimeNotSet;
        p.deathTime = state < 0.6 || (state >= 0.8 && state < 0.9) ? kTimeNotSet : 0.5f;
        p.colour = static_cast<Colour>(random());
        p.link = chance(0.15) ? static_cast<uint32_t>(random() % (count + 10)) : kNoLink;
    }
    set.RebuildLists();
}

bool SameBits(const Vector3D& a, const Vector3D& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Threads and the line runs change nothing: for views of either projection, with every plane
// or the sides alone, for one that cannot be normalised, with tails and pixels, through a
// context with an origin and a clip, the picture, the context's position and the renderer's
// last point are those of the particle calls, bit for bit.
TEST(ParticleDrawerPicture, IsThePictureOfTheParticleCallsOnAnyNumberOfThreads)
{
    CParticleSet set;
    Scatter(set, 2 * CParticleDrawer::kThreadedRecords + 1234, 7);
    ASSERT_GE(set.LivingEnd() - set.LivingBegin(), CParticleDrawer::kThreadedRecords);

    struct ViewCase {
        const char* name;
        int16_t projection;
        unsigned planes;
        bool degenerate;
    };
    const ViewCase views[] = {
        {"perspective, every plane", kProjectionPerspective, kClipAll, false},
        {"perspective, the sides", kProjectionPerspective, kClipSides, false},
        {"parallel, every plane", kProjectionParallel, kClipAll, false},
        {"centre on the view plane", kProjectionPerspective, kClipAll, true},
    };
    for (const ViewCase& v : views) {
        for (bool tails : {true, false}) {
            for (bool framed : {false, true}) {
                SCOPED_TRACE(testing::Message() << v.name << (tails ? ", tails" : ", pixels")
                                                << (framed ? ", origin and clip" : ""));
                CPreviewRenderer renderer;
                ASSERT_TRUE(renderer.CreateOffscreen({0, 0, 160, 120}));
                CPerspectiveViewVolume window({-1.0, -1.0, -1.0}, {1.0, 1.0, 3.0}, v.planes);
                CViewSpec view;
                view.SetPosition(0.2, 1.0, -5.0);
                view.SetOrientation(0.1, 0.15, 0.05);
                view.window = &window;
                view.projection = v.projection;
                if (v.projection == kProjectionParallel) view.SetZoom(0.3);
                if (v.degenerate) view.PRP = {0.0, 0.0, 0.0};
                renderer.SetCurrentView(&view);
                CDeviceContext& dc = renderer.OffscreenContext();
                if (framed) {
                    dc.SetOrigin({3, -2});
                    dc.SetClipRect({10, 5, 150, 100});
                }

                renderer.Offscreen().Fill(kBackground);
                dc.MoveTo(1, 1);
                DrawByCalls(set, tails, dc, renderer);
                const CImage expected = renderer.Offscreen();
                const Point position = dc.CurrentPosition();
                const Vector3D last = renderer.LastPoint();
                if (!v.degenerate) {
                    int inked = 0;
                    for (Colour c : expected.Pixels()) inked += c != kBackground;
                    EXPECT_GT(inked, 2000);
                }

                for (unsigned threads : {1u, 3u, 8u}) {
                    SCOPED_TRACE(testing::Message() << threads << " threads");
                    CParticleDrawer drawer;
                    drawer.SetSet(&set);
                    drawer.SetTails(tails);
                    drawer.SetThreads(threads);
                    renderer.Offscreen().Fill(kBackground);
                    renderer.SetCurrentView(&view);
                    dc.MoveTo(1, 1);
                    dc.SelectPen(CPen(kBlue, 3));
                    drawer.Draw(dc, renderer);
                    EXPECT_TRUE(renderer.Offscreen().Pixels() == expected.Pixels());
                    EXPECT_EQ(dc.CurrentPosition(), position);
                    EXPECT_TRUE(SameBits(renderer.LastPoint(), last));
                    EXPECT_EQ(dc.Pen(), CPen(kBlue, 3));
                }
            }
        }
    }
}
