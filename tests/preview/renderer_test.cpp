// The preview renderer: clipped 3D lines and their pen positions, pixels, view switching,
// the offscreen image and the draw list.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "preview/drawable.h"
#include "preview/label_drawable.h"
#include "preview/preview_renderer.h"
#include "preview/view_spec.h"

using namespace nimbrel;

namespace {

constexpr Colour kGrey = CPreviewRenderer::kDefaultBackground;
constexpr Colour kInk = MakeRGB(0, 0, 0);

// A 100 x 100 preview looking through the shared default view.
class RendererTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(renderer.CreateOffscreen({0, 0, 100, 100}));
        renderer.SetCurrentView(nullptr);
        renderer.Offscreen().Fill(kGrey);
        dc().SelectPen(CPen(kInk, 0));
    }

    CDeviceContext& dc() { return renderer.OffscreenContext(); }
    Point Project(const Vector3D& world)
    {
        return renderer.ProjectToScreen(TransformPoint(world, renderer.CompositeMatrix()));
    }
    std::vector<Point> Inked()
    {
        std::vector<Point> out;
        const CImage& image = renderer.Offscreen();
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                if (image.GetPixel(x, y) != kGrey) out.push_back({x, y});
        return out;
    }

    CPreviewRenderer renderer;
};

// The pixels form one 8-connected piece.
bool Connected(const std::vector<Point>& pixels)
{
    if (pixels.empty()) return true;
    std::set<std::pair<int, int>> left;
    for (const Point& p : pixels) left.insert({p.x, p.y});
    std::vector<std::pair<int, int>> todo{*left.begin()};
    left.erase(left.begin());
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                auto it = left.find({x + dx, y + dy});
                if (it != left.end()) {
                    todo.push_back(*it);
                    left.erase(it);
                }
            }
    }
    return left.empty();
}

}  // namespace

// The centre of projection of the default view is (0, 1, -4); a segment through it from
// behind is cut where it enters the volume, at its apex on the near plane z = 0.
TEST_F(RendererTest, DefaultViewCutsASegmentFromBehindAtTheNearPlane)
{
    const Vector3D eye{0.0, 1.0, -4.0};
    const Vector3D d{0.2, 0.1, 1.0};
    const Vector3D behind = eye - d, ahead = eye + d * 4.0;

    Vector3D a = TransformPoint(behind, renderer.CompositeMatrix());
    Vector3D b = TransformPoint(ahead, renderer.CompositeMatrix());
    const Vector3D bBefore = b;
    ASSERT_NE(renderer.ClipVolume(), nullptr);
    EXPECT_EQ(renderer.ClipVolume()->min.z, 0.0);
    EXPECT_EQ(renderer.ClipVolume()->ClipSegment(a, b), unsigned{kClipVisible | kClipStartMoved});
    EXPECT_NEAR(a.x, 0.0, 1e-12);
    EXPECT_NEAR(a.y, 0.0, 1e-12);
    EXPECT_NEAR(a.z, 0.0, 1e-12);
    EXPECT_EQ(b, bBefore);

    // Drawn, the line runs from the centre of the viewport to the projection of the far end;
    // nothing of the part behind the eye (which would project mirrored) shows.
    renderer.MoveTo3D(dc(), behind);
    renderer.LineTo3D(dc(), ahead);
    const Point end = Project(ahead);
    EXPECT_EQ(end, (Point{60, 45}));
    const std::vector<Point> inked = Inked();
    EXPECT_EQ(inked.size(), 11u);
    EXPECT_EQ(renderer.Offscreen().GetPixel(50, 50), kInk);
    EXPECT_EQ(renderer.Offscreen().GetPixel(60, 45), kInk);
    for (const Point& p : inked) {
        EXPECT_TRUE(p.x >= 50 && p.x <= 60 && p.y >= 45 && p.y <= 50) << p.x << ", " << p.y;
    }
    EXPECT_TRUE(Connected(inked));
}

TEST_F(RendererTest, SegmentOutsideOnePlaneDrawsNothingAndLeavesThePen)
{
    const struct {
        const char* name;
        Vector3D a, b;
    } cases[] = {
        {"above", {-1.0, 10.0, 2.0}, {1.0, 10.0, 2.0}},
        {"right", {8.0, 0.0, 0.0}, {9.0, 2.0, 1.0}},
        {"behind the eye", {-1.0, 1.0, -6.0}, {1.0, 1.5, -5.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.MoveTo3D(dc(), c.a);
        const Point pen = dc().CurrentPosition();
        renderer.LineTo3D(dc(), c.b);
        renderer.LineTo3D(dc(), c.a, MakeRGB(255, 0, 0));
        EXPECT_EQ(dc().CurrentPosition(), pen);
        EXPECT_TRUE(Inked().empty());
        // The end still becomes the last point.
        EXPECT_EQ(renderer.LastPoint(), TransformPoint(c.a, renderer.CompositeMatrix()));
        EXPECT_FALSE(renderer.IsLastPointVisible());
    }
}

TEST_F(RendererTest, ConsecutiveLinesFormAConnectedPolyline)
{
    const Vector3D a{-1.0, 1.0, 0.0}, b{0.0, 1.5, 1.0}, c{1.0, 0.5, 0.0};
    renderer.MoveTo3D(dc(), a);
    renderer.LineTo3D(dc(), b);
    const Point pb = Project(b);
    // The pen waits one pixel right of the shared point, whose pixel is set.
    EXPECT_EQ(dc().CurrentPosition(), (Point{pb.x + 1, pb.y}));
    EXPECT_EQ(renderer.Offscreen().GetPixel(pb.x, pb.y), kInk);
    EXPECT_TRUE(renderer.IsLastPointVisible());

    // The second stroke in an explicit colour: its top byte is ignored and the pen restored.
    const Colour red = MakeRGBA(255, 0, 0, 0x7F);
    renderer.LineTo3D(dc(), c, red);
    EXPECT_EQ(dc().Pen(), CPen(kInk, 0));
    const Point pa = Project(a), pc = Project(c);
    EXPECT_EQ(renderer.Offscreen().GetPixel(pa.x, pa.y), kInk);
    EXPECT_EQ(renderer.Offscreen().GetPixel(pc.x, pc.y), MakeRGB(255, 0, 0));
    EXPECT_TRUE(Connected(Inked()));
}

TEST_F(RendererTest, PixelBlendsWithATopByteAndSetsWithout)
{
    const Vector3D p{0.0, 1.0, 0.0}, q{0.5, 1.0, 0.0};
    renderer.Pixel3D(dc(), p, MakeRGBA(255, 1, 50, 0x80));
    const Point sp = Project(p);
    EXPECT_EQ(renderer.Offscreen().GetPixel(sp.x, sp.y), MakeRGB((128 + 255) / 2, (128 + 1) / 2, (128 + 50) / 2));
    renderer.Pixel3D(dc(), q, MakeRGB(255, 1, 51));
    const Point sq = Project(q);
    EXPECT_EQ(renderer.Offscreen().GetPixel(sq.x, sq.y), MakeRGB(255, 1, 51));
    EXPECT_EQ(Inked().size(), 2u);
    EXPECT_TRUE(renderer.IsLastPointVisible());

    // Outside the view nothing is drawn, the pen stays, and the point is not visible.
    const Point pen = dc().CurrentPosition();
    renderer.Pixel3D(dc(), {0.0, 1.0, -10.0}, MakeRGB(255, 255, 255));
    EXPECT_FALSE(renderer.IsLastPointVisible());
    EXPECT_EQ(Inked().size(), 2u);
    EXPECT_EQ(dc().CurrentPosition(), pen);
}

TEST_F(RendererTest, ModelMatrixAppliesUntilTheNextView)
{
    renderer.SetModelMatrix(TranslationMatrix(0.0, 0.0, 2.0));
    const Point moved = Project({0.5, 1.5, 0.0});
    renderer.SetView(renderer.CurrentView());
    EXPECT_EQ(moved, Project({0.5, 1.5, 2.0}));
}

TEST(Renderer, CurrentViewRefitsTheWindowToTheViewport)
{
    CPreviewRenderer renderer;
    ASSERT_TRUE(renderer.CreateOffscreen({10, 20, 210, 120}));
    EXPECT_EQ(renderer.Viewport(), (Rect{0, 0, 200, 100}));
    EXPECT_EQ(renderer.Offscreen().Width(), 201);
    EXPECT_EQ(renderer.Offscreen().Height(), 101);

    CPerspectiveViewVolume window({-1, -0.5, -1}, {1, 0.5, 1}, 15);
    CViewSpec camera;
    camera.window = &window;
    renderer.SetCurrentView(&camera);
    EXPECT_EQ(&renderer.CurrentView(), &camera);
    EXPECT_DOUBLE_EQ(window.max.x, 0.5 * 201.0 / 101.0);
    EXPECT_DOUBLE_EQ(window.min.x, -0.5 * 201.0 / 101.0);

    // No refit when the pixel aspect is not above 0.
    window.min.x = -7;
    renderer.SetPixelAspect(0.0);
    renderer.SetCurrentView(&camera);
    EXPECT_EQ(window.min.x, -7);

    // A projection switch replaces the clip volume with one of the other kind.
    EXPECT_EQ(renderer.ClipVolume()->Kind(), kProjectionPerspective);
    camera.projection = kProjectionParallel;
    renderer.SetCurrentView(&camera);
    EXPECT_EQ(renderer.ClipVolume()->Kind(), kProjectionParallel);
    EXPECT_EQ(renderer.Projection(), kProjectionParallel);
    EXPECT_EQ(renderer.ClipVolume()->planeFlags, 15u);

    renderer.SetCurrentView(nullptr);
    EXPECT_EQ(&renderer.CurrentView(), &SharedDefaultView());
    EXPECT_EQ(renderer.ClipVolume()->Kind(), kProjectionPerspective);
}

TEST(Renderer, OffscreenThatCannotBeMadeIsReportedAndHarmless)
{
    CPreviewRenderer renderer;
    EXPECT_FALSE(renderer.CreateOffscreen({0, 0, -5, 10}));
    EXPECT_FALSE(renderer.CreateOffscreen({0, 0, CImage::kMaxSide + 10, 10}));
    renderer.Redraw();
    CImage target(4, 4, 7);
    EXPECT_FALSE(renderer.Present(target));
    EXPECT_EQ(target.GetPixel(1, 1), 7u);
    // Drawing into a context without a target does nothing either.
    renderer.SetCurrentView(nullptr);
    renderer.MoveTo3D(renderer.OffscreenContext(), {0, 1, 0});
    renderer.LineTo3D(renderer.OffscreenContext(), {1, 1, 1});
    renderer.Pixel3D(renderer.OffscreenContext(), {0, 1, 0}, 0);
}

namespace {

class CRecordingDrawable : public CDrawable {
public:
    CRecordingDrawable(std::vector<int>& log, int id) : log_(log), id_(id) {}
    void Draw(CDeviceContext& dc, CPreviewRenderer&) override
    {
        log_.push_back(id_);
        // The viewport was cleared before any drawable runs.
        seen = dc.GetPixel(0, 0);
    }
    Colour seen = 0;

private:
    std::vector<int>& log_;
    int id_;
};

}  // namespace

TEST(Renderer, RedrawClearsThenDrawsTheListHighestPriorityFirst)
{
    CPreviewRenderer renderer;
    ASSERT_TRUE(renderer.CreateOffscreen({0, 0, 8, 6}));
    std::vector<int> log;
    CRecordingDrawable a(log, 1), b(log, 2), c(log, 3), d(log, 4);
    DrawList& list = renderer.DrawList();
    list.Insert(&a, "a", 0);
    list.Insert(&b, "b", 10);
    list.Insert(&c, "c", 5);
    list.Insert(&d, "d", 5);
    list.Insert(&c, "c", 5);  // re-inserting moves c behind its equal
    renderer.Offscreen().Fill(MakeRGB(1, 2, 3));
    const CBrush scheme(MakeRGB(9, 9, 9));
    renderer.SetColourScheme(&scheme);
    renderer.Redraw();
    EXPECT_EQ(log, (std::vector<int>{2, 4, 3, 1}));
    EXPECT_EQ(a.seen, MakeRGB(9, 9, 9));
    // The viewport is cleared, the extra column and row of the image are not.
    EXPECT_EQ(renderer.Offscreen().GetPixel(7, 5), MakeRGB(9, 9, 9));
    EXPECT_EQ(renderer.Offscreen().GetPixel(8, 6), MakeRGB(1, 2, 3));

    // Present copies the viewport into the window's client area at (1, 1).
    CImage window(10, 8, 0);
    ASSERT_TRUE(renderer.Present(window));
    EXPECT_EQ(window.GetPixel(0, 0), 0u);
    EXPECT_EQ(window.GetPixel(1, 1), MakeRGB(9, 9, 9));
    EXPECT_EQ(window.GetPixel(8, 6), MakeRGB(9, 9, 9));
    EXPECT_EQ(window.GetPixel(9, 7), 0u);

    renderer.SetColourScheme(nullptr);
    log.clear();
    list.Remove(&b);
    renderer.Redraw();
    EXPECT_EQ(log, (std::vector<int>{4, 3, 1}));
    EXPECT_EQ(a.seen, kGrey);
}

TEST_F(RendererTest, LabelIsWrittenOnlyWhenItsPointIsVisible)
{
    auto font = std::make_shared<CFont>();
    if (!font->Ready()) GTEST_SKIP() << "the system font is not installed";
    dc().SetFont(font);
    dc().SetTextColour(MakeRGB(255, 255, 0));
    // A model matrix left behind by another drawable does not move the label.
    renderer.SetModelMatrix(TranslationMatrix(100.0, 0.0, 0.0));
    CLabelDrawable label({0.0, 1.0, 0.0}, "Lbl");
    label.Draw(dc(), renderer);
    EXPECT_FALSE(Inked().empty());
    for (const Point& p : Inked()) EXPECT_LT(std::abs(p.x - 50), 30);

    renderer.Offscreen().Fill(kGrey);
    label.SetPoint({0.0, 1.0, -10.0});
    label.Draw(dc(), renderer);
    EXPECT_TRUE(Inked().empty());
}

// Views that cannot be normalised (centre of projection on the view plane, a window without
// width) draw nothing; views that are merely unusual still draw. None of them may crash.
TEST(Renderer, DegenerateViewsAreHarmless)
{
    struct Case {
        const char* name;
        void (*make)(CViewSpec&, CViewVolume&);
        bool drawsNothing;
    };
    const Case cases[] = {
        {"centre on the view plane", [](CViewSpec& v, CViewVolume&) { v.PRP = {0, 0, 0}; }, true},
        {"window without width", [](CViewSpec&, CViewVolume& w) { w.min.x = w.max.x = 0.5; }, true},
        {"back plane at the centre", [](CViewSpec&, CViewVolume& w) { w.max.z = -1.0; }, true},
        {"no viewing direction", [](CViewSpec& v, CViewVolume&) { v.VPN = {0, 0, 0}; }, false},
        {"up along the view", [](CViewSpec& v, CViewVolume&) { v.VUP = v.VPN; }, false},
        {"parallel, projection across the view",
         [](CViewSpec& v, CViewVolume&) {
             v.projection = kProjectionParallel;
             v.PRP = {1, 0, 0};
         },
         false},
        {"unknown projection", [](CViewSpec& v, CViewVolume&) { v.projection = 7; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPerspectiveViewVolume window({-1, -1, -1}, {1, 1, 1}, 47);
        CViewSpec view;
        view.VRP = {0, 1, -3};
        view.window = &window;
        c.make(view, window);
        CPreviewRenderer renderer;
        ASSERT_TRUE(renderer.CreateOffscreen({0, 0, 64, 48}));
        renderer.SetPixelAspect(0.0);
        renderer.SetCurrentView(&view);
        CDeviceContext& dc = renderer.OffscreenContext();
        renderer.Offscreen().Fill(kGrey);
        for (double x = -2; x <= 2; x += 0.5) {
            renderer.MoveTo3D(dc, {x, 0, -2});
            renderer.LineTo3D(dc, {-x, 0.5, 4});
            renderer.LineTo3D(dc, {x, 2, 1}, MakeRGB(255, 0, 0));
            renderer.Pixel3D(dc, {x, 1, 1}, MakeRGBA(0, 0, 255, 1));
        }
        int inked = 0;
        for (Colour p : renderer.Offscreen().Pixels()) inked += p != kGrey;
        if (c.drawsNothing) {
            EXPECT_EQ(inked, 0);
            EXPECT_FALSE(renderer.IsLastPointVisible());
        } else {
            EXPECT_GT(inked, 0);
        }
    }
}
