// Matrix4D products, builders and the LU inverse.
#include "geometry/matrix4d.h"

#include <cmath>

#include "geometry/rotation.h"

namespace nimbrel {

Matrix4D operator*(const Matrix4D& a, const Matrix4D& b)
{
    Matrix4D c;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            c.m[i][j] = s;
        }
    return c;
}

Vector4D TransformHomogeneous(const Vector4D& r, const Matrix4D& m)
{
    Vector4D out;
    for (int j = 0; j < 4; ++j) {
        double s = 0.0;
        for (int i = 0; i < 4; ++i) s += r.v[i] * m.m[i][j];
        out.v[j] = s;
    }
    return out;
}

Matrix4D ScaleMatrix(double sx, double sy, double sz)
{
    Matrix4D r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    return r;
}

Matrix4D TranslationMatrix(double tx, double ty, double tz)
{
    Matrix4D r;
    r.m[3][0] = tx;
    r.m[3][1] = ty;
    r.m[3][2] = tz;
    return r;
}

Matrix4D ToMatrix4D(const Matrix3D& rot)
{
    Matrix4D r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = rot.m[i][j];
    return r;
}

bool Inverse(const Matrix4D& m, Matrix4D& result)
{
    constexpr int n = 4;
    double a[n][n];
    double scale[n];
    int perm[n];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) a[i][j] = m.m[i][j];

    for (int i = 0; i < n; ++i) {
        double big = 0.0;
        for (int j = 0; j < n; ++j) big = std::fmax(big, std::fabs(a[i][j]));
        if (big == 0.0) return false;
        scale[i] = 1.0 / big;
    }

    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < i; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double big = 0.0;
        int imax = j;
        for (int i = j; i < n; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < j; ++k) sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const double merit = scale[i] * std::fabs(sum);
            if (merit >= big) {
                big = merit;
                imax = i;
            }
        }
        if (j != imax) {
            for (int k = 0; k < n; ++k) {
                const double t = a[imax][k];
                a[imax][k] = a[j][k];
                a[j][k] = t;
            }
            scale[imax] = scale[j];
        }
        perm[j] = imax;
        if (a[j][j] == 0.0) a[j][j] = 1e-20;
        if (j != n - 1) {
            const double inv = 1.0 / a[j][j];
            for (int i = j + 1; i < n; ++i) a[i][j] *= inv;
        }
    }

    Matrix4D out;
    for (int col = 0; col < n; ++col) {
        double b[n] = {0, 0, 0, 0};
        b[col] = 1.0;
        int first = -1;
        for (int i = 0; i < n; ++i) {
            const int ip = perm[i];
            double sum = b[ip];
            b[ip] = b[i];
            if (first >= 0) {
                for (int k = first; k < i; ++k) sum -= a[i][k] * b[k];
            } else if (sum != 0.0) {
                first = i;
            }
            b[i] = sum;
        }
        for (int i = n - 1; i >= 0; --i) {
            double sum = b[i];
            for (int k = i + 1; k < n; ++k) sum -= a[i][k] * b[k];
            b[i] = sum / a[i][i];
        }
        for (int i = 0; i < n; ++i) out.m[i][col] = b[i];
    }
    result = out;
    return true;
}

Matrix4D ComposeTransform(const Vector3D& t, const Quaternion& q, const Vector3D& s)
{
    return ScaleMatrix(s.x, s.y, s.z) * ToMatrix4D(MatrixFromQuaternion(q)) * TranslationMatrix(t.x, t.y, t.z);
}

}  // namespace nimbrel
