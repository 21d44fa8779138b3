// The particle drawer's pixels from the default view: pixels or tails, links, dying
// particles in black, unborn and dead ones not at all.
#include <gtest/gtest.h>

#include "particles/particle_set.h"
#include "preview/particle_drawer.h"
#include "preview/preview_renderer.h"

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
