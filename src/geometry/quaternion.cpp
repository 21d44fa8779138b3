// Quaternion arithmetic.
#include "geometry/quaternion.h"

#include <cmath>

namespace nimbrel {

Quaternion operator*(const Quaternion& a, const Quaternion& b)
{
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
            a.w * b.x + b.w * a.x + a.y * b.z - a.z * b.y,
            a.w * b.y + b.w * a.y + a.z * b.x - a.x * b.z,
            a.w * b.z + b.w * a.z + a.x * b.y - a.y * b.x};
}

Quaternion operator/(const Quaternion& q, double s) { return {q.w / s, q.x / s, q.y / s, q.z / s}; }

double Norm(const Quaternion& q) { return std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z); }

Quaternion Inverse(const Quaternion& q)
{
    const double n2 = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    return Quaternion(q.w, -q.x, -q.y, -q.z) / n2;
}

Vector3D RotateByQuaternion(const Vector3D& v, const Quaternion& q)
{
    const Quaternion r = q * Quaternion(0.0, v.x, v.y, v.z) * Inverse(q);
    return {r.x, r.y, r.z};
}

}  // namespace nimbrel
