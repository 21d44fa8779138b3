// Quaternion (w, x, y, z) with the Hamilton product; w is the scalar part.
#pragma once

#include "geometry/vector3d.h"

namespace nimbrel {

struct Quaternion {
    double w = 1.0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Quaternion() = default;
    constexpr Quaternion(double aw, double ax, double ay, double az) : w(aw), x(ax), y(ay), z(az) {}
    bool operator==(const Quaternion&) const = default;
};

// Hamilton product a ⊗ b.
Quaternion operator*(const Quaternion& a, const Quaternion& b);
Quaternion operator/(const Quaternion& q, double s);
double Norm(const Quaternion& q);
// (w, -x, -y, -z) divided by the squared norm.
Quaternion Inverse(const Quaternion& q);
// Vector part of q ⊗ (0, v) ⊗ Inverse(q); equals v · MatrixFromQuaternion(q).
Vector3D RotateByQuaternion(const Vector3D& v, const Quaternion& q);

}  // namespace nimbrel
