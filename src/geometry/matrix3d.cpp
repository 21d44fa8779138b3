// Matrix3D products and transpose.
#include "geometry/matrix3d.h"

#include <utility>

namespace nimbrel {

Matrix3D operator*(const Matrix3D& a, const Matrix3D& b)
{
    Matrix3D c;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k) s += a.m[i][k] * b.m[k][j];
            c.m[i][j] = s;
        }
    return c;
}

Vector3D operator*(const Vector3D& v, const Matrix3D& m)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

void Transpose(Matrix3D& m)
{
    std::swap(m.m[0][1], m.m[1][0]);
    std::swap(m.m[0][2], m.m[2][0]);
    std::swap(m.m[1][2], m.m[2][1]);
}

}  // namespace nimbrel
