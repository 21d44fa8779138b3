// CViewVolume: a box with six plane flags. As a view's window it holds the u, v extent and
// the front and back distances; as the renderer's clip volume it tests points and clips
// segments against the canonical parallel or perspective volume.
#pragma once

#include <cstdint>
#include <memory>

#include "geometry/vector3d.h"

namespace nimbrel {

// Plane bits: which plane a point violates (see the outcode of each kind).
enum ClipPlane : unsigned {
    kClipTop = 1,     // parallel y > 1, perspective y > z
    kClipBottom = 2,  // parallel y < 0, perspective y < -z
    kClipRight = 4,   // parallel x > 1, perspective x > z
    kClipLeft = 8,    // parallel x < 0, perspective x < -z
    kClipFar = 16,    // z > 1
    kClipNear = 32,   // parallel z < 0, perspective z < min z
    kClipAll = 63,
};
// The four side planes: the window of an item's own view (fountain, wind, collision shape)
// clips only these, as a camera's does.
inline constexpr unsigned kClipSides = kClipTop | kClipBottom | kClipRight | kClipLeft;

// ClipSegment result bits.
enum ClipResult : unsigned {
    kClipVisible = 1,
    kClipStartMoved = 2,
    kClipEndMoved = 4,
};

enum ProjectionKind : int16_t {
    kProjectionPerspective = 1,
    kProjectionParallel = 2,
};

class CViewVolume {
public:
    // As a window: min.x, max.x are u, min.y, max.y are v, min.z is F and max.z is B.
    Vector3D min{-1.0, -1.0, -1.0};
    Vector3D max{1.0, 1.0, 1.0};
    unsigned planeFlags = kClipAll;

    CViewVolume() = default;
    CViewVolume(const Vector3D& lo, const Vector3D& hi, unsigned flags) : min(lo), max(hi), planeFlags(flags) {}
    virtual ~CViewVolume() = default;

    virtual ProjectionKind Kind() const = 0;
    virtual std::unique_ptr<CViewVolume> Clone() const = 0;

    // Every plane the point is outside of, whether or not the plane is enabled. A comparison
    // that cannot be decided (NaN) counts as outside.
    virtual unsigned Outcode(const Vector3D& p) const = 0;

    // True when the point is inside every enabled plane.
    virtual bool PointTest(const Vector3D& p) const { return (Outcode(p) & planeFlags) == 0; }

    // Three-dimensional Cohen–Sutherland against the enabled planes. Moves p0 and/or p1 onto
    // the volume and returns kClipVisible with kClipStartMoved / kClipEndMoved, or 0 when
    // nothing is visible. A segment whose clipped ends are not finite is rejected.
    virtual unsigned ClipSegment(Vector3D& p0, Vector3D& p1) const;

protected:
    CViewVolume(const CViewVolume&) = default;
    CViewVolume& operator=(const CViewVolume&) = default;

    // Parameter t along p0 → p1 where the segment meets the plane of `bit`.
    virtual double PlaneParameter(unsigned bit, const Vector3D& p0, const Vector3D& p1) const = 0;
};

// The unit cube 0 ≤ x, y, z ≤ 1.
class CParallelViewVolume final : public CViewVolume {
public:
    CParallelViewVolume() = default;
    CParallelViewVolume(const Vector3D& lo, const Vector3D& hi, unsigned flags) : CViewVolume(lo, hi, flags) {}
    CParallelViewVolume(const CParallelViewVolume&) = default;
    CParallelViewVolume& operator=(const CParallelViewVolume&) = default;

    ProjectionKind Kind() const override { return kProjectionParallel; }
    std::unique_ptr<CViewVolume> Clone() const override { return std::make_unique<CParallelViewVolume>(*this); }
    unsigned Outcode(const Vector3D& p) const override { return Code(p); }

    // The outcode without a call, for loops over many points.
    static unsigned Code(const Vector3D& p)
    {
        unsigned code = 0;
        if (!(p.y <= 1.0)) code |= kClipTop;
        if (!(p.y >= 0.0)) code |= kClipBottom;
        if (!(p.x <= 1.0)) code |= kClipRight;
        if (!(p.x >= 0.0)) code |= kClipLeft;
        if (!(p.z <= 1.0)) code |= kClipFar;
        if (!(p.z >= 0.0)) code |= kClipNear;
        return code;
    }

protected:
    double PlaneParameter(unsigned bit, const Vector3D& p0, const Vector3D& p1) const override;
};

// The truncated pyramid -z ≤ x ≤ z, -z ≤ y ≤ z, min.z ≤ z ≤ 1 (min.z is the near plane).
class CPerspectiveViewVolume final : public CViewVolume {
public:
    CPerspectiveViewVolume() = default;
    CPerspectiveViewVolume(const Vector3D& lo, const Vector3D& hi, unsigned flags) : CViewVolume(lo, hi, flags) {}
    CPerspectiveViewVolume(const CPerspectiveViewVolume&) = default;
    CPerspectiveViewVolume& operator=(const CPerspectiveViewVolume&) = default;

    ProjectionKind Kind() const override { return kProjectionPerspective; }
    std::unique_ptr<CViewVolume> Clone() const override { return std::make_unique<CPerspectiveViewVolume>(*this); }
    unsigned Outcode(const Vector3D& p) const override { return Code(p, min.z); }

    // The outcode of a volume whose near plane is z = nearZ, without a call.
    static unsigned Code(const Vector3D& p, double nearZ)
    {
        unsigned code = 0;
        if (!(p.y <= p.z)) code |= kClipTop;
        if (!(p.y >= -p.z)) code |= kClipBottom;
        if (!(p.x <= p.z)) code |= kClipRight;
        if (!(p.x >= -p.z)) code |= kClipLeft;
        if (!(p.z <= 1.0)) code |= kClipFar;
        if (!(p.z >= nearZ)) code |= kClipNear;
        return code;
    }

protected:
    double PlaneParameter(unsigned bit, const Vector3D& p0, const Vector3D& p1) const override;
};

}  // namespace nimbrel
