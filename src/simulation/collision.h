// Collision detection actors: CCollisionShape (a positioned actor with the response
// parameters: elasticity, roughness, stickiness, avoidance, marking) and CCollisionBox, the
// box from -1 to 1 on every axis of its own space, scaled by the actor's size. Each substep
// a particle whose move ended inside the box is put back on the surface with a new velocity
// relative to the moving surface, and marked with the collision time and colour; with a
// look-ahead time, particles heading for the box are also steered away from it. Also the
// shape tests (sphere, box) with their hit record.
#pragma once

#include <cmath>
#include <cstdint>

#include "geometry/matrix4d.h"
#include "geometry/vector3d.h"
#include "particles/particle.h"
#include "simulation/positioned_actor.h"

namespace nimbrel {

inline constexpr int8_t kCollisionPriority = 40;
// Tolerance of the geometric tests and of the response.
inline constexpr double kCollisionEpsilon = 1e-10;
// The default collision colour, (255 0 0 0).
inline constexpr uint32_t kDefaultCollisionColour = 255u;
// The largest squared length whose square root is not above kCollisionEpsilon: for a squared
// length s, sqrt(s) > kCollisionEpsilon exactly when s > this, so the test needs no root.
inline constexpr double kCollisionEpsilonSquaredBound = 0x1.79ca10c924224p-67;

static_assert(-1.0 + kCollisionEpsilon == -(1.0 - kCollisionEpsilon), "the box tests compare magnitudes");

// The faces of the box in the order the box test tries them: +y, -y, +x, -x, +z, -z.
inline constexpr int kBoxFaceCount = 6;

// Where a move met a shape (box space until the caller turns it into world space).
struct HitRecord {
    Vector3D point;
    Vector3D normal;        // unit length, out of the shape
    double fraction = 0.0;  // share of the move from its end back to the hit point
    int face = -1;          // the box face hit (the box test's order), -1 for none
};

// Is a point in or on a sphere around the origin.
class CSphereTest {
public:
    explicit CSphereTest(double radius) : radius_(radius) {}
    virtual ~CSphereTest() = default;

    // True when |end| <= radius. With a hit record: normal = end / |end| (zero for the
    // origin), point = normal × radius, fraction 0. `start` is not used.
    virtual bool Test(const Vector3D& end, const Vector3D& start, HitRecord* hit) const;

    double Radius() const { return radius_; }

protected:
    // |end| <= radius, without a square root.
    bool InSphere(const Vector3D& end) const { return Dot(end, end) <= radius_ * radius_; }

private:
    double radius_;
};

// The cube from -1 to 1, with its bounding sphere (radius sqrt 3) as a quick test.
class CBoxTest final : public CSphereTest {
public:
    CBoxTest();

    // True when the move from `start` to `end` ended strictly inside the cube (a coordinate of
    // exactly 1 - epsilon still counts as inside; one on a face does not). With a hit record
    // it also needs a face to put the particle back on: the face through which the move
    // entered (smallest parameter above -epsilon), or, when `start` was already strictly
    // inside, the face nearest along the move (smallest |parameter|, fraction at least 0).
    // The faces are tried in the order +y, -y, +x, -x, +z, -z; a later one replaces the
    // chosen one only when strictly nearer. A move shorter than epsilon has no face.
    bool Test(const Vector3D& end, const Vector3D& start, HitRecord* hit) const override;

    // Whether a move ending at `end` counts as ending inside (Test without a hit record).
    bool Contains(const Vector3D& end) const
    {
        // A coordinate that is not a number fails the comparison. A point within the cube is
        // always within the bounding sphere too (its squared length stays below 3 - 6e-10), so
        // that test would change nothing. The cube is symmetric (-1 + epsilon is exactly
        // -(1 - epsilon)), so one comparison of the magnitude serves both faces of an axis.
        // The tests are combined without branches: which way they go depends on the particle.
        constexpr double hi = 1.0 - kCollisionEpsilon;
        return (std::fabs(end.x) <= hi) & (std::fabs(end.y) <= hi) & (std::fabs(end.z) <= hi);
    }
};

// The world-to-shape transform of the containment tests, as a value: a walk over many
// particles keeps a copy of its own, which no store to a record can change. An aligned shape
// takes a point axis by axis: the full transform also adds the products with the inverse's
// zero terms. They change a coordinate only in the sign of a zero, which the tests ignore, or,
// when another coordinate is infinite or not a number, into no number; that other coordinate
// then fails the test either way. The response and the avoidance get the full transform.
struct ShapeTestSpace {
    Matrix4D inverse;
    bool aligned = true;

    Vector3D Point(const Vector3D& q) const
    {
        if (!aligned) return TransformPoint(q, inverse);
        const auto& m = inverse.m;
        return {q.x * m[0][0] + m[3][0], q.y * m[1][1] + m[3][1], q.z * m[2][2] + m[3][2]};
    }
};

class CCollisionShape : public CPositionedActor {
public:
    int8_t Priority() const override;
    // dt := time - time of the previous update; the placement at `time`; then the flat state
    // and the inverse of the world matrix.
    void Update(double time) override;
    // Update(time), then dt := 0, so a response right after a reset does not move a particle
    // beyond its hit point.
    void Reset(double time) override;

    // Bounce of the normal velocity (0 none, 1 full).
    double Elasticity() const { return elasticity_; }
    double& Elasticity() { return elasticity_; }
    void SetElasticity(double v) { elasticity_ = v; }
    // Friction on the tangential velocity; 0 or below is none.
    double Roughness() const { return roughness_; }
    double& Roughness() { return roughness_; }
    void SetRoughness(double v) { roughness_ = v; }
    // Reduces the bounce factor; when the particle would still move into the surface it
    // sticks to it.
    double Stickiness() const { return stickiness_; }
    double& Stickiness() { return stickiness_; }
    void SetStickiness(double v) { stickiness_ = v; }
    // Look-ahead time of the avoidance, seconds; avoidance is off up to 1e-10.
    double AvoidTime() const { return avoidTime_; }
    double& AvoidTime() { return avoidTime_; }
    void SetAvoidTime(double v) { avoidTime_ = v; }
    // Gain of the avoiding acceleration.
    double AvoidStrength() const { return avoidStrength_; }
    double& AvoidStrength() { return avoidStrength_; }
    void SetAvoidStrength(double v) { avoidStrength_ = v; }
    // "Color Every Collision": every collision marks the particle, not only its first.
    bool MarkEveryCollision() const { return markEveryCollision_; }
    void SetMarkEveryCollision(bool on) { markEveryCollision_ = on; }
    // Written into a marked particle's collisionColour (0xAABBGGRR).
    uint32_t CollisionColour() const { return collisionColour_; }
    void SetCollisionColour(uint32_t colour) { collisionColour_ = colour; }

    double Dt() const { return dt_; }
    // A shape whose world transform has no inverse (a size of 0 on an axis) collides with
    // nothing.
    bool IsFlat() const { return flat_; }
    // World to shape space; the identity while flat.
    const Matrix4D& InverseMatrix() const { return space_.inverse; }
    // The inverse has no terms across axes (a shape that is not turned): each shape-space
    // coordinate comes from the world coordinate of its own axis.
    bool IsAligned() const { return space_.aligned; }
    // The inverse and whether it is aligned, for the containment tests.
    const ShapeTestSpace& TestSpace() const { return space_; }

    // The response to a hit in world space: the particle goes to the hit point, its velocity
    // relative to the surface point changes by elasticity, roughness and stickiness, and it
    // travels the rest of the step away from the surface or sticks to it; then it is marked.
    void Respond(Particle& particle, const HitRecord& hit) const;

protected:
    // Sets the collision time and colour when the particle has none or every collision marks.
    void Mark(Particle& particle) const;
    // Respond's body, for the shapes' own calls to inline.
    [[gnu::always_inline]] inline void RespondInline(Particle& particle, const HitRecord& hit) const;

private:
    double elasticity_ = 0.5;
    double roughness_ = 0.0;
    double stickiness_ = 0.0;
    double avoidTime_ = 0.0;
    double avoidStrength_ = 1.0;
    bool markEveryCollision_ = false;
    uint32_t collisionColour_ = kDefaultCollisionColour;
    double dt_ = 0.0;
    bool flat_ = false;
    bool still_ = false;  // neither moves nor turns: the surface velocity is +0
    ShapeTestSpace space_;
};

class CCollisionBox : public CCollisionShape {
public:
    CCollisionBox();
    // The shape's update, then the face normals turned by the world rotation.
    void Update(double time) override;
    // Nothing while flat; else every living particle, alive list first, then dying list.
    void ApplyToSet(CParticleSet& set) final;
    // Collision with the box, then avoidance.
    void ApplyToParticle(Particle& particle) final
    {
        if (!IsFlat()) Collide(particle);
    }
    PassKind Kind() const override { return PassKind::kCollision; }
    // A collision is a move of its own, and it marks collision times.
    PassProfile Profile() const override
    {
        PassProfile profile;
        profile.idle = IsFlat();
        profile.passesMovesOn = true;
        profile.seesForces = Avoids();
        return profile;
    }
    // ApplyToParticle of a box that is not flat. Most particles are far from the box: they
    // cost two transforms and containment tests; the rest goes out of line.
    [[gnu::always_inline]] void Collide(Particle& p) const
    {
        const Vector3D before = p.position;
        if (EndsInside(p)) BounceInside(p);
        if (Avoids() && HeadsInside(p)) AvoidAhead(p, before);
    }

    // The steps of Collide, for a walk that takes many particles through each step in turn.
    // Whether the particle's move ended inside the box; `space` is TestSpace() or a copy.
    bool EndsInside(const Particle& p, const ShapeTestSpace& space) const { return box_.Contains(space.Point(p.position)); }
    bool EndsInside(const Particle& p) const { return EndsInside(p, TestSpace()); }
    // The response to a move that ended inside.
    void BounceInside(Particle& p) const { Bounce(p, TransformPoint(p.position, InverseMatrix())); }
    // Whether the box steers particles away.
    bool Avoids() const { return AvoidTime() > kCollisionEpsilon; }
    // Whether the particle, moving on as it does, is inside within the look-ahead time.
    bool HeadsInside(const Particle& p, const ShapeTestSpace& space) const
    {
        return (Dot(p.velocity, p.velocity) > kCollisionEpsilonSquaredBound) & box_.Contains(space.Point(Ahead(p)));
    }
    bool HeadsInside(const Particle& p) const { return HeadsInside(p, TestSpace()); }
    // The avoiding push on a particle that heads inside, from where it was before its bounce.
    void AvoidAhead(Particle& p, const Vector3D& before) const
    {
        const Matrix4D& inverse = InverseMatrix();
        Avoid(p, TransformPoint(Ahead(p), inverse), TransformPoint(before, inverse));
    }

    const CBoxTest& Box() const { return box_; }
    // The outward normal of a face (the box test's order) in world axes.
    const Vector3D& FaceNormal(int face) const { return faceNormals_[face]; }

private:
    Vector3D Ahead(const Particle& p) const { return p.position + p.velocity * AvoidTime(); }

    // The response to a move that ended inside at `cur` (box space), when the box test finds
    // the face it entered by.
    void Bounce(Particle& p, const Vector3D& cur) const;
    // The avoiding push for a look-ahead point inside the box, from the box-space position
    // `cur` before any response.
    void Avoid(Particle& p, const Vector3D& ahead, const Vector3D& cur) const;

    CBoxTest box_;
    Vector3D faceNormals_[kBoxFaceCount];
};

}  // namespace nimbrel
