// Mouse manipulators: which boxes each button changes and by how much, locks, both buttons,
// the size proportions with a clamping box, and moves relative to the preview's view.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "controls/unit_edit_box.h"
#include "preview/manipulators.h"
#include "preview/view_spec.h"

using namespace nimbrel;

namespace {

// Three plain-number boxes attached to (1, 2, 3), and a manipulator of the kind on them.
struct Rig {
    explicit Rig(std::unique_ptr<CManipulator> kind, double step = 0.5) : m(std::move(kind))
    {
        for (int i = 0; i < 3; ++i) {
            values[i] = i + 1.0;
            boxes[i].AttachValue(&values[i]);
        }
        m->value1 = &boxes[0];
        m->value2 = &boxes[1];
        m->value3 = &boxes[2];
        m->step = step;
    }
    Vector3D Values() const { return {values[0], values[1], values[2]}; }

    double values[3];
    CUnitEditBox boxes[3];
    std::unique_ptr<CManipulator> m;
};

using Factory = std::function<std::unique_ptr<CManipulator>()>;
template <typename T>
Factory Make()
{
    return [] { return std::make_unique<T>(); };
}

struct DragCase {
    const char* name;
    Factory kind;
    int buttons, dx, dy;
    Vector3D expected;  // from (1, 2, 3) with step 0.5
};

class ManipulatorTest : public ::testing::Test {
protected:
    void TearDown() override { SetPreviewView(nullptr); }
};

}  // namespace

TEST_F(ManipulatorTest, ButtonsChangeTheirBoxes)
{
    const DragCase cases[] = {
        // Mouse up (dy > 0) lowers the pitch: the nose goes up.
        {"rotate left", Make<CRotateManipulator>(), 1, 2, 4, {2, 0, 3}},
        {"rotate right", Make<CRotateManipulator>(), 2, 2, 4, {1, 2, 2}},
        {"value left", Make<CValueManipulator>(), 1, 2, 4, {2, 2, 3}},
        {"value right", Make<CValueManipulator>(), 2, 2, 4, {1, 2, 3}},
        {"range left", Make<CRangeManipulator>(), 1, 2, 4, {2, 2, 3}},
        {"range right", Make<CRangeManipulator>(), 2, 2, 4, {1, 3, 3}},
        {"stretch left", Make<CStretchManipulator>(), 1, 2, 4, {2, 2, 5}},
        {"stretch right", Make<CStretchManipulator>(), 2, 2, 4, {1, 4, 3}},
        {"size left", Make<CSizeManipulator>(), 1, 2, 4, {2, 4, 6}},
        {"size right", Make<CSizeManipulator>(), 2, 2, 4, {1, 2, 3}},
        {"move left", Make<CMoveManipulator>(), 1, 2, 4, {2, 2, 5}},  // default view looks along +z
        {"move right", Make<CMoveManipulator>(), 2, 2, 4, {1, 4, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.kind());
        rig.m->Drag(c.buttons, c.dx, c.dy);
        const Vector3D v = rig.Values();
        EXPECT_NEAR(v.x, c.expected.x, 1e-12);
        EXPECT_NEAR(v.y, c.expected.y, 1e-12);
        EXPECT_NEAR(v.z, c.expected.z, 1e-12);
        EXPECT_EQ(rig.boxes[0].GetValue(), v.x);  // the boxes see what the values hold
    }
}

TEST_F(ManipulatorTest, BothButtonsAndLockedValuesChangeNothing)
{
    const Factory kinds[] = {Make<CMoveManipulator>(),  Make<CRotateManipulator>(), Make<CValueManipulator>(),
                             Make<CRangeManipulator>(), Make<CSizeManipulator>(),   Make<CStretchManipulator>()};
    for (size_t k = 0; k < std::size(kinds); ++k) {
        SCOPED_TRACE(k);
        Rig both(kinds[k]());
        both.m->Drag(3, 7, -9);
        EXPECT_EQ(both.Values(), Vector3D(1, 2, 3));

        Rig locked(kinds[k]());
        locked.m->locks = CManipulator::kLockFirst | CManipulator::kLockSecond | CManipulator::kLockThird;
        for (int buttons : {1, 2}) locked.m->Drag(buttons, 7, -9);
        EXPECT_EQ(locked.Values(), Vector3D(1, 2, 3));
    }

    // Single locks hold only their value; the size's followers ignore theirs.
    Rig rotate(std::make_unique<CRotateManipulator>());
    rotate.m->locks = CManipulator::kLockSecond;
    rotate.m->Drag(1, 2, 4);
    EXPECT_EQ(rotate.Values(), Vector3D(2, 2, 3));

    Rig size(std::make_unique<CSizeManipulator>());
    size.m->locks = CManipulator::kLockSecond | CManipulator::kLockThird;
    size.m->Drag(1, 2, 0);
    EXPECT_EQ(size.Values(), Vector3D(2, 4, 6));
}

TEST_F(ManipulatorTest, SizeStopsAtZeroThenTheOthersFollowTheFirst)
{
    Rig rig(std::make_unique<CSizeManipulator>(), 0.1);
    rig.boxes[0].SetRange(CUnitEditBox::ClampMin, 0.0, 0.0);
    rig.m->Drag(1, -5, 0);  // 1 -> 0.5, the others halve
    EXPECT_NEAR(rig.values[0], 0.5, 1e-12);
    EXPECT_NEAR(rig.values[1], 1.0, 1e-12);
    EXPECT_NEAR(rig.values[2], 1.5, 1e-12);

    rig.m->Drag(1, -20, 0);  // clamped at 0: ratio 0
    EXPECT_EQ(rig.Values(), Vector3D(0, 0, 0));
    rig.m->Drag(1, -20, 0);
    EXPECT_EQ(rig.Values(), Vector3D(0, 0, 0));

    rig.values[1] = 5;  // from 0 there is no ratio: the others take the first's value
    rig.m->Drag(1, 3, 0);
    EXPECT_NEAR(rig.values[0], 0.3, 1e-12);
    EXPECT_EQ(rig.values[1], rig.values[0]);
    EXPECT_EQ(rig.values[2], rig.values[0]);
}

// Left drags of "Move" in different views: right-hand direction for dx, away from the viewer
// for dy, always in the ground plane.
TEST_F(ManipulatorTest, MoveFollowsTheViewOnTheGround)
{
    struct ViewCase {
        const char* name;
        Vector3D vpn, vup;
        int16_t projection;
        Vector3D perDx, perDy;  // change of (x, y, z) per pixel, step 1
    };
    const ViewCase cases[] = {
        {"looking along +x", {1, 0, 0}, {0, 1, 0}, kProjectionPerspective, {0, 0, -1}, {1, 0, 0}},
        {"tilted down towards -z", {0, -0.6, -0.8}, {0, 0.8, -0.6}, kProjectionPerspective, {-1, 0, 0}, {0, 0, -1}},
        // Straight down the ground direction comes from the up vector.
        {"straight down, up is +x", {0, -1, 0}, {1, 0, 0}, kProjectionPerspective, {0, 0, -1}, {1, 0, 0}},
        {"straight down, up is +z", {0, -1, 0}, {0, 0, 1}, kProjectionPerspective, {1, 0, 0}, {0, 0, 1}},
        {"parallel ignores the direction", {1, 0, 0}, {0, 1, 0}, kProjectionParallel, {1, 0, 0}, {0, 0, 1}},
        {"unknown projection", {0, 0, 1}, {0, 1, 0}, 0, {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CViewSpec view;
        view.VPN = c.vpn;
        view.VUP = c.vup;
        view.projection = c.projection;
        SetPreviewView(&view);
        Rig rig(std::make_unique<CMoveManipulator>(), 1.0);
        rig.m->Drag(1, 3, 0);
        rig.m->Drag(1, 0, 2);
        const Vector3D expected = Vector3D(1, 2, 3) + c.perDx * 3 + c.perDy * 2;
        const Vector3D v = rig.Values();
        EXPECT_NEAR(v.x, expected.x, 1e-12);
        EXPECT_EQ(v.y, 2.0);
        EXPECT_NEAR(v.z, expected.z, 1e-12);
    }

    // Locked z: a diagonal move keeps only its x part.
    SetPreviewView(nullptr);
    Rig rig(std::make_unique<CMoveManipulator>(), 1.0);
    rig.m->locks = CManipulator::kLockThird;
    rig.m->Drag(1, 3, 2);
    EXPECT_EQ(rig.Values(), Vector3D(4, 2, 3));
}
