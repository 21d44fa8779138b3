// CPositionedActor: an actor placed in the scene. It keeps a local placement (edited by its
// item) and a world placement recomputed at every Update, optionally riding on an item of the
// host's scene (its parent); ApplyToSet visits the living particles (alive list, then dying
// list) and hands each to ApplyToParticle. Also the program-wide frame rate from which the
// half frame of the parent's velocity estimate is taken.
#pragma once

#include "geometry/matrix4d.h"
#include "geometry/quaternion.h"
#include "geometry/vector3d.h"
#include "host_api/host_interface.h"
#include "simulation/simulation_actor.h"

namespace nimbrel {

// The scene's frame rate, copied from the host at each activation; 30 until then. A rate
// that is not a finite number above 0 is refused (returns false, the rate stays).
bool SetHostFrameRate(double framesPerSecond);
double HostFrameRate();
// Half a frame in seconds, 0.5 / frame rate: the offset of the samples around the evaluated
// time from which a parent's velocity and angular velocity are estimated.
double HostHalfFrame();

// The host clock: the frame (a whole frame number plus the substeps passed, j / substeps) that
// the world's time stands for. The world's time is a running sum of substeps and drifts from
// frame / rate by rounding, so that an item keyed exactly on a frame could be asked about just
// before or after its key; the host is asked at frame / rate instead. The world sets it as it
// moves; ClearHostFrame forgets it.
void SetHostFrame(double worldTime, double frame);
void ClearHostFrame();
// The times at which the host is asked about the world's `time` and half a frame before and
// after: from the host clock's frame when `time` is the time it was set for, else time and
// time -/+ HostHalfFrame().
struct HostQueryTimes {
    double now;
    double before;
    double after;
};
HostQueryTimes HostTimesFor(double time);

// A placement with its motion: scale, then rotation, then translation.
struct KinematicState {
    Vector3D position;
    Vector3D velocity;           // units per second
    Quaternion orientation;      // identity (1, 0, 0, 0)
    Vector3D angularVelocity;    // rotation axis times angle per second
    Vector3D scale{1.0, 1.0, 1.0};
    Matrix4D matrix;             // identity, = ComposeTransform of the above
};

class CPositionedActor : public CSimulationActor {
public:
    // Stores the time, then recomputes the world placement at that time.
    void Update(double time) override;
    // The same as Update.
    void Reset(double time) override;
    // Alive list first, then dying list, each in list order.
    void ApplyToSet(CParticleSet& set) override;
    void ApplyToParticle(Particle& particle) override = 0;

    // World placement as of the last Update or Reset.
    const KinematicState& World() const { return world_; }
    const Vector3D& WorldPosition() const { return world_.position; }
    const Vector3D& WorldVelocity() const { return world_.velocity; }
    const Vector3D& WorldAngularVelocity() const { return world_.angularVelocity; }
    const Quaternion& WorldRotation() const { return world_.orientation; }
    const Matrix4D& WorldMatrix() const { return world_.matrix; }

    // Local placement; takes effect at the next Update. With a parent it is relative to the
    // parent's axes and origin.
    const KinematicState& Local() const { return local_; }
    const Vector3D& LocalPosition() const { return local_.position; }
    const Vector3D& LocalSize() const { return local_.scale; }
    const Quaternion& LocalRotation() const { return local_.orientation; }
    void SetLocalPosition(const Vector3D& position) { local_.position = position; }
    void SetLocalSize(const Vector3D& size) { local_.scale = size; }
    void SetLocalRotation(const Quaternion& rotation) { local_.orientation = rotation; }

    // The host scene item the actor rides on, or none (nullptr). Valid for one activation.
    HostItemID Parent() const { return parent_; }
    void SetParent(HostItemID parent) { parent_ = parent; }

protected:
    // Computes the world placement at `time` from the local one. Without a parent (or
    // without the host's item service) the world placement equals the local one. With a
    // parent it asks the host where the parent is and how it is turned at time - h, time
    // and time + h, and adds the parent's motion to the world state.
    virtual void EvaluatePlacement(double time);

    KinematicState& MutableLocal() { return local_; }
    KinematicState& MutableWorld() { return world_; }

private:
    KinematicState world_;
    HostItemID parent_ = nullptr;
    KinematicState local_;
};

}  // namespace nimbrel
