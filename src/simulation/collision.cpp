// Collision actors: shape tests, the shape's update, the response to a hit, and the box's
// per-particle collision and avoidance.
#include "simulation/collision.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "particles/particle_set.h"

namespace nimbrel {

namespace {

constexpr double kEps = kCollisionEpsilon;
constexpr double kMaxFinite = std::numeric_limits<double>::max();

// Whether every bit of the vector is zero: +0 on every axis.
bool IsPositiveZero(const Vector3D& v)
{
    return std::signbit(v.x) == 0 && std::signbit(v.y) == 0 && std::signbit(v.z) == 0 && v == Vector3D();
}

bool StrictlyInsideCube(const Vector3D& p)
{
    constexpr double hi = 1.0 - kEps;
    return std::fabs(p.x) < hi && std::fabs(p.y) < hi && std::fabs(p.z) < hi;
}

// The faces' outward normals in the order they are tried.
struct Face {
    Vector3D normal;
};
constexpr Face kFaces[kBoxFaceCount] = {
    {{0, 1, 0}}, {{0, -1, 0}}, {{1, 0, 0}}, {{-1, 0, 0}}, {{0, 0, 1}}, {{0, 0, -1}},
};

double Determinant3(const Matrix4D& m)
{
    const auto& a = m.m;
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// The face of a move that ended inside the cube (see CBoxTest::Test). Inlined into its
// callers: a hit record handed between functions through memory costs more than the test.
[[gnu::always_inline]] inline bool FindBoxFace(const Vector3D& end, const Vector3D& start, HitRecord& hit)
{
    const Vector3D d = start - end;
    if (Dot(d, d) <= kCollisionEpsilonSquaredBound) return false;  // |d| <= epsilon
    const bool startInside = StrictlyInsideCube(start);

    int chosen = -1;
    double best = 0.0;
    // A face's parameter t runs from the end (0) back towards the start (1).
    const auto consider = [&](int face, double t) {
        const bool nearer = startInside ? chosen < 0 || std::fabs(t) < std::fabs(best)
                                        : t > -kEps && (chosen < 0 || t < best);
        if (nearer) {
            chosen = face;
            best = t;
        }
    };
    // The + and the - face of an axis (faces `plus` and `plus` + 1), unless the move keeps
    // that coordinate; both parameters in one division of a pair.
    const auto axis = [&](int plus, double a, double e) {
        if (a == 0.0) return;
        using Pair = double __attribute__((vector_size(16)));
        const Pair t = Pair{1.0 - e, -(1.0 + e)} / Pair{a, a};
        consider(plus, t[0]);
        consider(plus + 1, t[1]);
    };
    axis(0, d.y, end.y);
    axis(2, d.x, end.x);
    axis(4, d.z, end.z);
    if (chosen < 0) return false;
    hit.normal = kFaces[chosen].normal;
    hit.face = chosen;
    hit.point = end + d * best;
    hit.fraction = startInside ? std::fmax(best, 0.0) : best;
    return true;
}

}  // namespace

bool CSphereTest::Test(const Vector3D& end, const Vector3D&, HitRecord* hit) const
{
    const double length = Length(end);
    if (!(length - radius_ <= 0.0)) return false;
    if (hit) {
        hit->normal = length == 0.0 ? Vector3D() : end / length;
        hit->point = hit->normal * radius_;
        hit->fraction = 0.0;
    }
    return true;
}

CBoxTest::CBoxTest() : CSphereTest(std::numbers::sqrt3) {}

bool CBoxTest::Test(const Vector3D& end, const Vector3D& start, HitRecord* hit) const
{
    if (!Contains(end)) return false;
    return !hit || FindBoxFace(end, start, *hit);
}

int8_t CCollisionShape::Priority() const { return kCollisionPriority; }

void CCollisionShape::Update(double time)
{
    dt_ = time - Time();
    CPositionedActor::Update(time);
    // A box with no volume collides with nothing. The volume is the determinant of the
    // world matrix, so a box turned by a right angle keeps colliding; a matrix that cannot
    // be decided (not a number) counts as flat as well.
    const Matrix4D& m = WorldMatrix();
    Matrix4D& inverse = space_.inverse;
    flat_ = !(std::fabs(Determinant3(m)) >= kEps) || !Inverse(m, inverse);
    if (flat_) inverse = Matrix4D::Identity();
    const auto& a = inverse.m;
    space_.aligned = a[0][1] == 0.0 && a[0][2] == 0.0 && a[1][0] == 0.0 && a[1][2] == 0.0 && a[2][0] == 0.0 && a[2][1] == 0.0;
    // The surface's velocity at a point is v + w x r: with w zero (of either sign) and v +0,
    // it is +0 wherever r is finite.
    still_ = WorldAngularVelocity() == Vector3D() && IsPositiveZero(WorldVelocity());
}

void CCollisionShape::Reset(double time)
{
    Update(time);
    dt_ = 0.0;
}

void CCollisionShape::Mark(Particle& p) const
{
    if (markEveryCollision_ || p.collisionTime == kTimeNotSet) {
        p.collisionTime = ParticleTime(Time());  // never the "not set" mark
        p.collisionColour = collisionColour_;
    }
}

void CCollisionShape::Respond(Particle& p, const HitRecord& h) const { RespondInline(p, h); }

void CCollisionShape::RespondInline(Particle& p, const HitRecord& h) const
{
    p.position = h.point;
    const Vector3D& n = h.normal;
    // Velocity of the surface point, and the particle's velocity relative to it. A shape at
    // rest gives the surface a velocity of exactly +0 at any finite point, and subtracting +0
    // changes no number, so it skips that work.
    const bool still = still_ && std::fabs(h.point.x) <= kMaxFinite && std::fabs(h.point.y) <= kMaxFinite &&
                       std::fabs(h.point.z) <= kMaxFinite;
    Vector3D w;
    Vector3D u = p.velocity;
    if (!still) {
        w = WorldVelocity() + Cross(WorldAngularVelocity(), h.point - WorldPosition());
        u = p.velocity - w;
    }
    const double vn = Dot(u, n);

    if (vn < kEps) {
        Vector3D tangential;
        if (roughness_ > 0.0) {
            const Vector3D ut = u - n * vn;
            const double slide = Length(ut);
            if (slide > kEps) {
                if (-(roughness_ * vn) >= slide) {
                    tangential = -ut;  // the friction stops the sliding
                } else {
                    Vector3D a = Cross(n, {1.0, 0.0, 0.0});
                    if (Length(a) < kEps) a = Cross(n, {0.0, 0.0, 1.0});
                    Normalize(a);
                    Vector3D b = Cross(n, a);
                    Normalize(b);
                    const Vector3D dir = ut / slide;
                    const double push = roughness_ * vn;
                    tangential = a * (Dot(dir, a) * push) + b * (Dot(dir, b) * push);
                }
            }
        }
        p.velocity = p.velocity + (tangential - n * vn) * ((elasticity_ - stickiness_) + 1.0);
        const double vn2 = still ? Dot(p.velocity, n) : Dot(p.velocity - w, n);
        if (vn2 >= -kEps)
            p.position = h.point + p.velocity * (h.fraction * dt_);  // the rest of the step
        else
            p.velocity = w;  // sticks to the surface at the hit point
    }
    Mark(p);
}

CCollisionBox::CCollisionBox()
{
    for (int f = 0; f < kBoxFaceCount; ++f) faceNormals_[f] = RotateByQuaternion(kFaces[f].normal, WorldRotation());
}

void CCollisionBox::Update(double time)
{
    CCollisionShape::Update(time);
    // The box's rotation only, no scale: turned once here instead of at every hit.
    for (int f = 0; f < kBoxFaceCount; ++f) faceNormals_[f] = RotateByQuaternion(kFaces[f].normal, WorldRotation());
}

void CCollisionBox::ApplyToSet(CParticleSet& set)
{
    if (IsFlat()) return;
    for (Particle& p : set.AliveList()) Collide(p);
    for (Particle& p : set.DyingList()) Collide(p);
}

void CCollisionBox::Bounce(Particle& p, const Vector3D& cur) const
{
    // `cur` is inside: the caller has tested it.
    HitRecord hit;
    if (!FindBoxFace(cur, TransformPoint(p.previousPosition, InverseMatrix()), hit)) return;
    hit.normal = faceNormals_[hit.face];
    hit.point = TransformPoint(hit.point, WorldMatrix());
    RespondInline(p, hit);
}

void CCollisionBox::Avoid(Particle& p, const Vector3D& ahead, const Vector3D& cur) const
{
    // `ahead` is inside: the caller has tested it.
    HitRecord hit;
    if (!FindBoxFace(ahead, cur, hit)) return;
    const Vector3D& n = faceNormals_[hit.face];
    p.acceleration += n * (-Dot(p.velocity, n) * (1.0 - hit.fraction) * AvoidStrength());
}

}  // namespace nimbrel
