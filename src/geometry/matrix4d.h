// Matrix4D: a 4x4 transform used with row vectors; the translation stands in row 3.
#pragma once

#include "geometry/matrix3d.h"
#include "geometry/quaternion.h"
#include "geometry/vector3d.h"

namespace nimbrel {

struct Vector4D {
    double v[4] = {0, 0, 0, 0};
};

struct Matrix4D {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix4D Identity() { return Matrix4D(); }
    bool operator==(const Matrix4D&) const = default;
};

Matrix4D operator*(const Matrix4D& a, const Matrix4D& b);
// Full product r · M of a four-component row vector.
Vector4D TransformHomogeneous(const Vector4D& r, const Matrix4D& m);
// (p, 1) · M, first three components, no division by w.
inline Vector3D TransformPoint(const Vector3D& p, const Matrix4D& m)
{
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}
Matrix4D ScaleMatrix(double sx, double sy, double sz);
Matrix4D TranslationMatrix(double tx, double ty, double tz);
Matrix4D ToMatrix4D(const Matrix3D& r);
// Crout LU decomposition with implicit partial pivoting. Returns false for a singular
// matrix (a row of zeros) and leaves `result` unchanged then. `m` is never changed.
bool Inverse(const Matrix4D& m, Matrix4D& result);
// Scale, then rotation, then translation.
Matrix4D ComposeTransform(const Vector3D& t, const Quaternion& q, const Vector3D& s);

}  // namespace nimbrel
