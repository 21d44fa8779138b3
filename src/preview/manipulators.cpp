// The manipulator kinds. Every change goes through the boxes' GetValue and SetValue, so a
// drag obeys the same range rules as typing; a locked or missing box is left alone.
#include "preview/manipulators.h"

#include "controls/unit_edit_box.h"
#include "geometry/vector3d.h"
#include "preview/view_spec.h"

namespace nimbrel {

namespace {

constexpr int kLeft = 1;
constexpr int kRight = 2;

const CViewSpec* g_previewView = nullptr;

// value += change, unless the box is missing or its lock bit is set.
void Add(CUnitEditBox* box, uint32_t locks, uint32_t lock, double change)
{
    if (!box || (locks & lock)) return;
    box->SetValue(box->GetValue() + change);
}

}  // namespace

void SetPreviewView(const CViewSpec* view) { g_previewView = view; }

const CViewSpec& PreviewView() { return g_previewView ? *g_previewView : SharedDefaultView(); }

void CMoveManipulator::Drag(int buttons, int dx, int dy)
{
    const CViewSpec& view = PreviewView();
    if (view.projection != kProjectionPerspective && view.projection != kProjectionParallel) return;
    if (buttons == kRight) {
        Add(value2, locks, kLockSecond, step * dy);
        return;
    }
    if (buttons != kLeft) return;
    if (view.projection == kProjectionParallel) {
        Add(value1, locks, kLockFirst, step * dx);
        Add(value3, locks, kLockThird, step * dy);
        return;
    }
    // The viewing direction flattened onto the ground; looking straight down or up it has
    // none, and the up vector says which way is "away".
    Vector3D forward(view.VPN.x, 0.0, view.VPN.z);
    if (Length(forward) < 1e-10) forward = Vector3D(view.VUP.x, 0.0, view.VUP.z);
    Normalize(forward);
    Vector3D right = Cross(Vector3D(0.0, 1.0, 0.0), forward);
    Normalize(right);
    const Vector3D move = forward * (dy * step) + right * (dx * step);
    Add(value1, locks, kLockFirst, move.x);
    Add(value3, locks, kLockThird, move.z);
}

void CRotateManipulator::Drag(int buttons, int dx, int dy)
{
    if (buttons == kLeft) {
        Add(value1, locks, kLockFirst, step * dx);
        Add(value2, locks, kLockSecond, -step * dy);
    } else if (buttons == kRight) {
        Add(value3, locks, kLockThird, -step * dx);
    }
}

void CValueManipulator::Drag(int buttons, int dx, int)
{
    if (buttons == kLeft) Add(value1, locks, kLockFirst, step * dx);
}

void CRangeManipulator::Drag(int buttons, int dx, int)
{
    if (buttons == kLeft)
        Add(value1, locks, kLockFirst, step * dx);
    else if (buttons == kRight)
        Add(value2, locks, kLockSecond, step * dx);
}

void CSizeManipulator::Drag(int buttons, int dx, int)
{
    if (buttons != kLeft || !value1 || (locks & kLockFirst)) return;
    const double old = value1->GetValue();
    const double now = value1->SetValue(old + step * dx);
    // The other two follow the first; their locks do not hold them back, so the proportions
    // stay. From a first size of 0 there is no ratio: they take its value instead.
    for (CUnitEditBox* box : {value2, value3}) {
        if (!box) continue;
        box->SetValue(old > 1e-10 ? box->GetValue() * (now / old) : now);
    }
}

void CStretchManipulator::Drag(int buttons, int dx, int dy)
{
    if (buttons == kLeft) {
        Add(value1, locks, kLockFirst, step * dx);
        Add(value3, locks, kLockThird, step * dy);
    } else if (buttons == kRight) {
        Add(value2, locks, kLockSecond, step * dy);
    }
}

}  // namespace nimbrel
