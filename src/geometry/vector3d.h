// Vector3D: a point, direction or heading/pitch/bank triple in double precision.
#pragma once

#include <cmath>
#include <string>

namespace nimbrel {

struct Vector3D {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Vector3D() = default;
    constexpr Vector3D(double ax, double ay, double az) : x(ax), y(ay), z(az) {}

    Vector3D& operator+=(const Vector3D& b) { x += b.x; y += b.y; z += b.z; return *this; }
    Vector3D& operator-=(const Vector3D& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    Vector3D& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
    Vector3D& operator/=(double s) { x /= s; y /= s; z /= s; return *this; }

    bool operator==(const Vector3D&) const = default;
};

inline Vector3D operator+(const Vector3D& a, const Vector3D& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3D operator-(const Vector3D& a, const Vector3D& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3D operator-(const Vector3D& a) { return {-a.x, -a.y, -a.z}; }
inline Vector3D operator*(const Vector3D& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vector3D operator*(double s, const Vector3D& a) { return {a.x * s, a.y * s, a.z * s}; }
inline Vector3D operator/(const Vector3D& a, double s) { return {a.x / s, a.y / s, a.z / s}; }

inline double Dot(const Vector3D& a, const Vector3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3D Cross(const Vector3D& a, const Vector3D& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const Vector3D& a) { return std::sqrt(Dot(a, a)); }

// In place; a vector of length exactly 0 stays as it is.
inline void Normalize(Vector3D& a)
{
    const double len = Length(a);
    if (len != 0.0) {
        a.x /= len;
        a.y /= len;
        a.z /= len;
    }
}

// Text form "(x y z)" with each number through FormatReal.
std::string VectorToText(const Vector3D& v);

// Reads the text form: skips leading blanks, one delimiter, three numbers, one delimiter
// (delimiters are not checked). Returns false and leaves `out` alone on malformed text.
bool VectorFromText(const char* text, Vector3D& out);

}  // namespace nimbrel
