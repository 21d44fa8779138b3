// Text form of Vector3D.
#include "geometry/vector3d.h"

#include "geometry/real_format.h"

namespace nimbrel {

std::string VectorToText(const Vector3D& v)
{
    std::string s;
    s.reserve(40);
    s += '(';
    AppendReal(s, v.x);
    s += ' ';
    AppendReal(s, v.y);
    s += ' ';
    AppendReal(s, v.z);
    s += ')';
    return s;
}

bool VectorFromText(const char* text, Vector3D& out)
{
    if (!text) return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') return false;
    ++p;  // opening delimiter, not checked
    double c[3];
    for (double& value : c) {
        const char* next = nullptr;
        if (!ParseReal(p, value, &next)) return false;
        p = next;
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') return false;  // closing delimiter missing
    out = Vector3D(c[0], c[1], c[2]);
    return true;
}

}  // namespace nimbrel
