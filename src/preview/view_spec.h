// CViewSpec: from where and how a view source sees the scene (view reference point, plane
// normal, up vector, projection reference point, a window and the projection), and the
// shared default view that the preview uses when no view source is chosen.
#pragma once

#include <cstdint>

#include "geometry/matrix4d.h"
#include "geometry/quaternion.h"
#include "geometry/vector3d.h"
#include "preview/view_volume.h"

namespace nimbrel {

class CViewSpec {
public:
    Vector3D VRP{0.0, 0.0, 0.0};      // view reference point, world space
    Vector3D VUP{0.0, 0.707, 0.707};  // up vector; must not be parallel to VPN
    Vector3D VPN{0.0, 0.0, 1.0};      // view-plane normal: the viewing direction
    Vector3D PRP{0.0, 0.0, -1.0};     // centre of projection, as an offset from VRP
    CViewVolume* window = nullptr;    // not owned
    int16_t projection = kProjectionPerspective;

    CViewSpec() = default;
    CViewSpec(const CViewSpec&) = default;
    CViewSpec& operator=(const CViewSpec&) = default;
    virtual ~CViewSpec() = default;

    virtual void SetPosition(double x, double y, double z);
    // Heading, pitch, bank in radians turn the default PRP, VPN and VUP.
    virtual void SetOrientation(double h, double p, double b);
    // Sets the window's half height to 1/z about its centre, keeping its aspect. Ignored
    // unless z is a finite number above 0, and without a window.
    virtual void SetZoom(double z);
    // Centre of projection at `position`, view plane one unit ahead along q's +z.
    virtual void SetFromPositionQuaternion(const Vector3D& position, const Quaternion& q, double zoom);
    // Takes the frame of M: origin, +z as the viewing direction, and the length of M's z
    // axis as the zoom.
    virtual void SetFromMatrix(const Matrix4D& m);
};

// The view used whenever no view source is chosen: VRP (0, 1, -3), looking along +z,
// perspective, window u, v from -1 to 1, F -1, B 1, every plane but the far one.
CViewSpec& SharedDefaultView();

}  // namespace nimbrel
