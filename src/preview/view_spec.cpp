// CViewSpec set-up operations and the shared default view.
#include "preview/view_spec.h"

#include <cmath>

#include "geometry/rotation.h"

namespace nimbrel {

namespace {

constexpr Vector3D kDefaultPRP{0.0, 0.0, -1.0};
constexpr Vector3D kDefaultVPN{0.0, 0.0, 1.0};
constexpr Vector3D kDefaultVUP{0.0, 0.707, 0.707};

}  // namespace

void CViewSpec::SetPosition(double x, double y, double z)
{
    VRP = {x, y, z};
}

void CViewSpec::SetOrientation(double h, double p, double b)
{
    const Matrix3D m = MatrixFromHPB({h, p, b});
    PRP = kDefaultPRP * m;
    VPN = kDefaultVPN * m;
    VUP = kDefaultVUP * m;
}

void CViewSpec::SetZoom(double z)
{
    if (!(z > 0.0) || !std::isfinite(z) || !window) return;
    CViewVolume& w = *window;
    const double cu = (w.min.x + w.max.x) / 2.0;
    const double cv = (w.min.y + w.max.y) / 2.0;
    double aspect = (w.max.x - cu) / (w.max.y - cv);
    // A window of no height has no aspect to keep; it becomes square.
    if (!std::isfinite(aspect)) aspect = 1.0;
    w.max.y = cv + 1.0 / z;
    w.min.y = cv - 1.0 / z;
    w.max.x = cu + aspect / z;
    w.min.x = cu - aspect / z;
}

void CViewSpec::SetFromPositionQuaternion(const Vector3D& position, const Quaternion& q, double zoom)
{
    PRP = RotateByQuaternion(kDefaultPRP, q);
    VPN = RotateByQuaternion(kDefaultVPN, q);
    VUP = RotateByQuaternion(kDefaultVUP, q);
    VRP = position - PRP;
    SetZoom(zoom);
}

void CViewSpec::SetFromMatrix(const Matrix4D& m)
{
    const Vector3D o = TransformPoint({0.0, 0.0, 0.0}, m);
    PRP = TransformPoint(kDefaultPRP, m) - o;
    VPN = TransformPoint(kDefaultVPN, m) - o;
    VUP = TransformPoint(kDefaultVUP, m) - o;
    Normalize(PRP);
    const double k = Length(VPN);
    Normalize(VPN);
    Normalize(VUP);
    VRP = o - PRP;
    SetZoom(k);
}

CViewSpec& SharedDefaultView()
{
    static CPerspectiveViewVolume window({-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0}, kClipAll & ~kClipFar);
    static CViewSpec view = [] {
        CViewSpec v;
        v.VRP = {0.0, 1.0, -3.0};
        v.window = &window;
        v.projection = kProjectionPerspective;
        return v;
    }();
    return view;
}

}  // namespace nimbrel
