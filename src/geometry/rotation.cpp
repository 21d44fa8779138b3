// Rotation conversions in the host's left-handed, y-up axes.
#include "geometry/rotation.h"

#include <cmath>

namespace nimbrel {

Matrix3D MatrixFromHPB(const Vector3D& a)
{
    const double ch = std::cos(a.x), sh = std::sin(a.x);
    const double cp = std::cos(a.y), sp = std::sin(a.y);
    const double cb = std::cos(a.z), sb = std::sin(a.z);
    Matrix3D m;
    m.m[0][0] = cb * ch + sb * sp * sh;
    m.m[0][1] = sb * cp;
    m.m[0][2] = sb * sp * ch - cb * sh;
    m.m[1][0] = cb * sp * sh - sb * ch;
    m.m[1][1] = cb * cp;
    m.m[1][2] = sb * sh + cb * sp * ch;
    m.m[2][0] = cp * sh;
    m.m[2][1] = -sp;
    m.m[2][2] = cp * ch;
    return m;
}

Vector3D HPBFromMatrix(const Matrix3D& m)
{
    double sp = -m.m[2][1];
    // Rounding may push |sp| a hair past 1.
    if (sp > 1.0) sp = 1.0;
    if (sp < -1.0) sp = -1.0;
    const double cp = std::sqrt(1.0 - sp * sp);
    Vector3D r;
    if (cp > 0.0) {
        r.x = std::atan2(m.m[2][0] / cp, m.m[2][2] / cp);
        r.y = std::atan2(sp, cp);
        r.z = std::atan2(m.m[0][1] / cp, m.m[1][1] / cp);
    } else {
        r.z = 0.0;
        r.y = std::atan2(sp, cp);
        r.x = std::atan2(-m.m[0][2], m.m[1][2] / sp);
    }
    return r;
}

Quaternion QuaternionFromHPB(const Vector3D& a)
{
    const Quaternion qh(std::cos(a.x / 2), 0.0, std::sin(a.x / 2), 0.0);
    const Quaternion qp(std::cos(a.y / 2), std::sin(a.y / 2), 0.0, 0.0);
    const Quaternion qb(std::cos(a.z / 2), 0.0, 0.0, std::sin(a.z / 2));
    return qh * qp * qb;
}

Matrix3D MatrixFromQuaternion(const Quaternion& q)
{
    const double n = Norm(q);
    // A zero quaternion has no rotation to give; treat it as the identity.
    if (n == 0.0) return Matrix3D::Identity();
    const double w = q.w / n, x = q.x / n, y = q.y / n, z = q.z / n;
    Matrix3D m;
    m.m[0][0] = 1 - 2 * y * y - 2 * z * z;
    m.m[0][1] = 2 * x * y + 2 * w * z;
    m.m[0][2] = 2 * x * z - 2 * w * y;
    m.m[1][0] = 2 * x * y - 2 * w * z;
    m.m[1][1] = 1 - 2 * x * x - 2 * z * z;
    m.m[1][2] = 2 * y * z + 2 * w * x;
    m.m[2][0] = 2 * x * z + 2 * w * y;
    m.m[2][1] = 2 * y * z - 2 * w * x;
    m.m[2][2] = 1 - 2 * x * x - 2 * y * y;
    return m;
}

Quaternion QuaternionFromMatrix(const Matrix3D& m)
{
    Quaternion q;
    double t = (m.m[0][0] + m.m[1][1] + m.m[2][2] + 1.0) / 4.0;
    if (t > 1e-10) {
        q.w = std::sqrt(t);
        q.x = (m.m[1][2] - m.m[2][1]) / (4 * q.w);
        q.y = (m.m[2][0] - m.m[0][2]) / (4 * q.w);
        q.z = (m.m[0][1] - m.m[1][0]) / (4 * q.w);
        return q;
    }
    q.w = 0.0;
    t = -(m.m[1][1] + m.m[2][2]) / 2.0;
    if (t > 1e-10) {
        q.x = std::sqrt(t);
        q.y = m.m[0][1] / (2 * q.x);
        q.z = m.m[0][2] / (2 * q.x);
        return q;
    }
    q.x = 0.0;
    t = (1.0 - m.m[2][2]) / 2.0;
    if (t > 1e-10) {
        q.y = std::sqrt(t);
        q.z = m.m[1][2] / (2 * q.y);
        return q;
    }
    q.y = 0.0;
    q.z = 1.0;
    return q;
}

Vector3D HPBFromQuaternion(const Quaternion& q) { return HPBFromMatrix(MatrixFromQuaternion(q)); }

}  // namespace nimbrel
