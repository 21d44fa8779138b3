// Plane intersections and the Cohen–Sutherland segment clip of both volume kinds.
#include "preview/view_volume.h"

#include <cmath>

namespace nimbrel {

namespace {

bool Finite(const Vector3D& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

unsigned CViewVolume::ClipSegment(Vector3D& p0, Vector3D& p1) const
{
    const unsigned enabled = planeFlags & kClipAll;
    unsigned c0 = Outcode(p0) & enabled;
    unsigned c1 = Outcode(p1) & enabled;
    // Each plane is used at most once, so the loop ends after six rounds even when rounding
    // leaves a moved point a hair outside a plane it was just put on.
    unsigned remaining = c0 | c1;
    unsigned result = kClipVisible;
    while (c0 | c1) {
        if (c0 & c1) return 0;
        const bool moveStart = c0 != 0;
        const unsigned k = moveStart ? c0 : c1;
        const unsigned bit = k & (~k + 1u);
        const double t = PlaneParameter(bit, p0, p1);
        remaining &= ~bit;
        const Vector3D p = p0 + (p1 - p0) * t;
        if (moveStart) {
            p0 = p;
            c0 = Outcode(p0) & remaining;
            result |= kClipStartMoved;
        } else {
            p1 = p;
            c1 = Outcode(p1) & remaining;
            result |= kClipEndMoved;
        }
    }
    // NaN or infinite input gets through the outcodes only as a point that cannot be drawn.
    if (!Finite(p0) || !Finite(p1)) return 0;
    return result;
}

double CParallelViewVolume::PlaneParameter(unsigned bit, const Vector3D& p0, const Vector3D& p1) const
{
    switch (bit) {
    case kClipTop: return (1.0 - p0.y) / (p1.y - p0.y);
    case kClipBottom: return -p0.y / (p1.y - p0.y);
    case kClipRight: return (1.0 - p0.x) / (p1.x - p0.x);
    case kClipLeft: return -p0.x / (p1.x - p0.x);
    case kClipFar: return (1.0 - p0.z) / (p1.z - p0.z);
    default: return -p0.z / (p1.z - p0.z);
    }
}

double CPerspectiveViewVolume::PlaneParameter(unsigned bit, const Vector3D& p0, const Vector3D& p1) const
{
    const double dx = p1.x - p0.x, dy = p1.y - p0.y, dz = p1.z - p0.z;
    switch (bit) {
    case kClipTop: return (p0.z - p0.y) / (dy - dz);
    case kClipBottom: return -(p0.z + p0.y) / (dy + dz);
    case kClipRight: return (p0.z - p0.x) / (dx - dz);
    case kClipLeft: return -(p0.z + p0.x) / (dx + dz);
    case kClipFar: return (1.0 - p0.z) / dz;
    default: return (min.z - p0.z) / dz;
    }
}

}  // namespace nimbrel
