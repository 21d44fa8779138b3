// Matrix3D: a 3x3 rotation used with row vectors (v · M); rows are the images of +x, +y, +z.
#pragma once

#include "geometry/vector3d.h"

namespace nimbrel {

struct Matrix3D {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    static Matrix3D Identity() { return Matrix3D(); }
    bool operator==(const Matrix3D&) const = default;
};

Matrix3D operator*(const Matrix3D& a, const Matrix3D& b);
Vector3D operator*(const Vector3D& v, const Matrix3D& m);
// In place.
void Transpose(Matrix3D& m);

}  // namespace nimbrel
