// Positioned actor: placement evaluation (with the host parent's motion) and the walk over a
// set's living particles.
#include "simulation/positioned_actor.h"

#include <cmath>

#include "geometry/matrix3d.h"
#include "geometry/rotation.h"
#include "particles/particle_set.h"

namespace nimbrel {

namespace {

double g_framesPerSecond = 30.0;

// The host clock: valid while the world's time is the one it was set for.
struct HostClock {
    bool valid = false;
    double worldTime = 0.0;
    double frame = 0.0;
} g_hostClock;

// Where the host says a parent is at one time: origin and the three (possibly scaled) axes.
struct ParentSample {
    Vector3D position;
    Vector3D right;
    Vector3D up;
    Vector3D forward;
};

Vector3D Query(const HostItemInfo& info, HostItemID item, int code, double time)
{
    double out[3] = {0.0, 0.0, 0.0};
    info.param(item, code, time, out);
    return {out[0], out[1], out[2]};
}

// Four queries, always in the order position, right, up, forward.
ParentSample Sample(const HostItemInfo& info, HostItemID item, double time)
{
    ParentSample s;
    s.position = Query(info, item, NB_PARAM_WORLD_POSITION, time);
    s.right = Query(info, item, NB_PARAM_RIGHT, time);
    s.up = Query(info, item, NB_PARAM_UP, time);
    s.forward = Query(info, item, NB_PARAM_FORWARD, time);
    return s;
}

Matrix3D RowsOf(Vector3D a, Vector3D b, Vector3D c, bool normalise)
{
    if (normalise) {
        Normalize(a);
        Normalize(b);
        Normalize(c);
    }
    Matrix3D m;
    const Vector3D rows[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        m.m[i][0] = rows[i].x;
        m.m[i][1] = rows[i].y;
        m.m[i][2] = rows[i].z;
    }
    return m;
}

// The rotation part of a sample, rows normalised so that a scaled parent still gives a
// rotation.
Quaternion OrientationOf(const ParentSample& s)
{
    return QuaternionFromMatrix(RowsOf(s.right, s.up, s.forward, true));
}

Vector3D RowOf(const Matrix4D& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

}  // namespace

bool SetHostFrameRate(double framesPerSecond)
{
    if (!(framesPerSecond > 0.0) || !std::isfinite(framesPerSecond)) return false;
    // The clock's frame stands for another time at another rate.
    if (framesPerSecond != g_framesPerSecond) g_hostClock.valid = false;
    g_framesPerSecond = framesPerSecond;
    return true;
}

double HostFrameRate() { return g_framesPerSecond; }

double HostHalfFrame() { return 0.5 / g_framesPerSecond; }

void SetHostFrame(double worldTime, double frame)
{
    g_hostClock.valid = std::isfinite(worldTime) && std::isfinite(frame);
    g_hostClock.worldTime = worldTime;
    g_hostClock.frame = frame;
}

void ClearHostFrame() { g_hostClock.valid = false; }

HostQueryTimes HostTimesFor(double time)
{
    if (g_hostClock.valid && time == g_hostClock.worldTime) {
        const double f = g_hostClock.frame;
        return {f / g_framesPerSecond, (f - 0.5) / g_framesPerSecond, (f + 0.5) / g_framesPerSecond};
    }
    const double h = HostHalfFrame();
    return {time, time - h, time + h};
}

void CPositionedActor::Update(double time)
{
    StoreTime(time);
    EvaluatePlacement(time);
}

void CPositionedActor::Reset(double time) { Update(time); }

void CPositionedActor::ApplyToSet(CParticleSet& set)
{
    for (Particle& p : set.AliveList()) ApplyToParticle(p);
    for (Particle& p : set.DyingList()) ApplyToParticle(p);
}

void CPositionedActor::EvaluatePlacement(double time)
{
    local_.matrix = ComposeTransform(local_.position, local_.orientation, local_.scale);
    world_.scale = local_.scale;

    const auto* info = parent_ ? static_cast<const HostItemInfo*>(LookUpHostGlobal(NB_GLOBAL_ITEM_INFO)) : nullptr;
    if (!info || !info->param) {
        world_.position = local_.position;
        world_.velocity = local_.velocity;
        world_.orientation = local_.orientation;
        world_.angularVelocity = local_.angularVelocity;
        world_.matrix = local_.matrix;
        return;
    }

    const double h = HostHalfFrame();
    const HostQueryTimes at = HostTimesFor(time);
    const ParentSample now = Sample(*info, parent_, at.now);
    const ParentSample before = Sample(*info, parent_, at.before);
    const ParentSample after = Sample(*info, parent_, at.after);

    // The parent's transform at the time: its axes as given (they carry its scale), then
    // its origin.
    const Matrix3D rotation = RowsOf(now.right, now.up, now.forward, false);
    Matrix4D parentMatrix = ToMatrix4D(rotation);
    parentMatrix.m[3][0] = now.position.x;
    parentMatrix.m[3][1] = now.position.y;
    parentMatrix.m[3][2] = now.position.z;

    // Central differences over one frame. The turn from the earlier to the later sample is
    // q+ (q-)^-1; its vector part over h is the angular velocity, in world axes. q and -q
    // are the same rotation: when the two samples lie in opposite hemispheres the product
    // describes the long way round, so the sign is turned back.
    const Vector3D parentVelocity = (after.position - before.position) / (2.0 * h);
    const Quaternion qBefore = OrientationOf(before);
    const Quaternion qAfter = OrientationOf(after);
    const Quaternion turn = qAfter * Inverse(qBefore);
    Vector3D parentSpin(turn.x / h, turn.y / h, turn.z / h);
    const double hemisphere = qBefore.w * qAfter.w + qBefore.x * qAfter.x + qBefore.y * qAfter.y + qBefore.z * qAfter.z;
    if (hemisphere < 0.0) parentSpin = -parentSpin;

    world_.matrix = local_.matrix * parentMatrix;
    world_.position = RowOf(world_.matrix, 3);
    world_.orientation =
        QuaternionFromMatrix(RowsOf(RowOf(world_.matrix, 0), RowOf(world_.matrix, 1), RowOf(world_.matrix, 2), true));

    // The parent's velocity and spin are already in world axes; the spin moves the actor's
    // origin with the lever from the parent's origin to it. The actor's own motion, in the
    // parent's axes, is turned into world axes.
    const Vector3D lever = world_.position - now.position;
    world_.velocity = parentVelocity + Cross(parentSpin, lever) + local_.velocity * rotation;
    world_.angularVelocity = parentSpin + local_.angularVelocity * rotation;
}

}  // namespace nimbrel
