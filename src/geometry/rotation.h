// Conversions between heading/pitch/bank triples, quaternions and rotation matrices.
// Bank acts first, then pitch, then heading: M(h, p, b) = Rb · Rp · Rh.
#pragma once

#include "geometry/matrix3d.h"
#include "geometry/quaternion.h"
#include "geometry/vector3d.h"

namespace nimbrel {

// Angles: heading in x, pitch in y, bank in z, radians.
Matrix3D MatrixFromHPB(const Vector3D& hpb);
Vector3D HPBFromMatrix(const Matrix3D& m);
Quaternion QuaternionFromHPB(const Vector3D& hpb);
Vector3D HPBFromQuaternion(const Quaternion& q);
// Normalises q first.
Matrix3D MatrixFromQuaternion(const Quaternion& q);
Quaternion QuaternionFromMatrix(const Matrix3D& m);

}  // namespace nimbrel
