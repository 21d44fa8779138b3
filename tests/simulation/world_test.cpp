// Simulation world: actor order, substeps, recycling, time reset, the integrator, and that a
// frame advance allocates nothing.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "geometry/rotation.h"
#include "particles/particle_set.h"
#include "simulation/integrator.h"
#include "simulation/simulation_world.h"

#define NIMBREL_DEFINE_ALLOCATION_COUNTER
#include "support/allocation_counter.h"

using namespace nimbrel;

namespace {

struct Event {
    std::string what;  // "update <name>", "apply <name>", "reset <name>"
    double time;
};

// Logs its calls into a shared journal.
class CLoggingActor : public CPlainActor {
public:
    CLoggingActor(std::string name, int8_t priority, std::vector<Event>& log)
        : name_(std::move(name)), priority_(priority), log_(log) {}
    int8_t Priority() const override { return priority_; }
    void Update(double time) override { CPlainActor::Update(time); log_.push_back({"update " + name_, time}); }
    void Reset(double time) override { CPlainActor::Reset(time); log_.push_back({"reset " + name_, time}); }
    void ApplyToSet(CParticleSet&) override { log_.push_back({"apply " + name_, Time()}); }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    int8_t priority_;
    std::vector<Event>& log_;
};

// Births up to `perStep` unborn particles per step, from the head of the unborn list.
class CTestEmitter : public CPlainActor {
public:
    explicit CTestEmitter(uint32_t perStep) : perStep_(perStep) {}
    int8_t Priority() const override { return 100; }
    void ApplyToSet(CParticleSet& set) override
    {
        if (set.UnbornList().Empty()) return;
        uint32_t n = 0;
        for (Particle& p : set.UnbornList()) {
            if (n++ == perStep_) break;
            p.birthTime = static_cast<float>(Time());
            p.deathTime = kTimeNotSet;
            p.previousPosition = p.position;
            ++births;
        }
        set.RebuildLists();
    }
    long births = 0;

private:
    uint32_t perStep_;
};

// Kills every living particle born before its current time.
class CTestKiller : public CPlainActor {
public:
    int8_t Priority() const override { return 90; }
    void ApplyToSet(CParticleSet& set) override
    {
        bool killed = false;
        for (const ParticleList* list : {&set.AliveList(), &set.DyingList()}) {
            for (Particle& p : *list) {
                if (p.birthTime < static_cast<float>(Time())) {
                    p.birthTime = kTimeNotSet;
                    p.deathTime = static_cast<float>(Time());
                    killed = true;
                }
            }
        }
        if (killed) set.RebuildLists();
    }
};

// Adds a constant acceleration to every living particle, as a force actor does.
class CTestForce : public CPositionedActor {
public:
    void ApplyToParticle(Particle& p) override { p.acceleration += Vector3D(0, -9.81, 0); }
};

std::vector<int> ListedPriorities(const CSimulationWorld& world)
{
    std::vector<int> out;
    for (auto& e : world.Actors()) out.push_back(e.priority);
    return out;
}

std::vector<std::string> ListedNames(const CSimulationWorld& world)
{
    std::vector<std::string> out;
    for (auto& e : world.Actors()) {
        const auto* actor = dynamic_cast<const CLoggingActor*>(e.object);
        out.push_back(actor ? actor->Name() : "integrator");
    }
    return out;
}

}  // namespace

TEST(SimulationWorld, DefaultsListTheIntegratorOnly)
{
    CSimulationWorld world;
    EXPECT_EQ(world.Time(), 0.0);
    EXPECT_EQ(world.Substeps(), 1u);
    EXPECT_EQ(world.GridSpacing(), 1.0);
    EXPECT_EQ(world.GridSize(), 5);
    ASSERT_EQ(world.Actors().Count(), 1u);
    EXPECT_EQ(world.Actors().FirstObject(), &world.Integrator());
    EXPECT_EQ(world.Actors().First()->priority, 110);
    EXPECT_EQ(world.Actors().First()->name, "");
    // The integrator cannot be taken out of the list.
    world.RemoveActor(world.Integrator());
    EXPECT_NE(world.Find(world.Integrator()), nullptr);
}

TEST(SimulationWorld, ActorsRunInDescendingPriorityThenInsertionOrder)
{
    std::vector<Event> log;
    CLoggingActor a("a", 50, log), b("b", 110, log), c("c", 50, log), d("d", 90, log), e("e", 40, log);
    CParticleSet set;
    CSimulationWorld world;
    for (CLoggingActor* actor : {&a, &b, &c, &d, &e}) {
        actor->AddAffectedSet(set);
        world.AddActor(*actor);
    }
    EXPECT_EQ(ListedNames(world), (std::vector<std::string>{"integrator", "b", "d", "a", "c", "e"}));

    world.Advance(0.5);
    std::vector<std::string> run;
    for (const Event& ev : log) run.push_back(ev.what);
    // Each actor is updated and applied before the next one starts.
    EXPECT_EQ(run, (std::vector<std::string>{"update b", "apply b", "update d", "apply d", "update a", "apply a",
                                             "update c", "apply c", "update e", "apply e"}));

    // Re-adding moves an actor behind the others of its priority; removing twice is harmless.
    world.AddActor(a);
    EXPECT_EQ(ListedNames(world), (std::vector<std::string>{"integrator", "b", "d", "c", "a", "e"}));
    world.RemoveActor(d);
    world.RemoveActor(d);
    EXPECT_EQ(world.Find(d), nullptr);
    EXPECT_EQ(ListedNames(world), (std::vector<std::string>{"integrator", "b", "c", "a", "e"}));
}

TEST(SimulationWorld, PrioritiesCompareAsSigned)
{
    std::vector<Event> log;
    CLoggingActor low("low", -100, log), zero("zero", 0, log), high("high", 127, log);
    CSimulationWorld world;
    world.AddActor(low);
    world.AddActor(zero);
    world.AddActor(high);
    EXPECT_EQ(ListedPriorities(world), (std::vector<int>{127, 110, 0, -100}));
}

TEST(SimulationWorld, FrameRunsInSubstepsAndRecyclesAfterTheLast)
{
    std::vector<Event> log;
    CLoggingActor actor("x", 50, log);
    CParticleSet set;
    ASSERT_TRUE(set.SetCapacity(4));
    CSimulationWorld world;
    world.AddSet(set);
    actor.AddAffectedSet(set);
    world.AddActor(actor);
    world.SetSubsteps(4);

    // A dead particle must stay dead through all four substeps and be unborn afterwards.
    set.Records()[2].deathTime = 0.0f;
    set.RebuildLists();
    class CDeadWatch : public CPlainActor {
    public:
        int8_t Priority() const override { return 0; }
        void ApplyToSet(CParticleSet& s) override { deadSeen.push_back(s.DeadList().count); }
        std::vector<uint32_t> deadSeen;
    } watch;
    watch.AddAffectedSet(set);
    world.AddActor(watch);

    world.Advance(1.0 / 30.0);
    ASSERT_EQ(log.size(), 8u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(log[2 * k].what, "update x");
        EXPECT_NEAR(log[2 * k].time, (k + 1) / 120.0, 1e-12);
        EXPECT_EQ(log[2 * k + 1].what, "apply x");
    }
    EXPECT_EQ(watch.deadSeen, (std::vector<uint32_t>{1, 1, 1, 1}));
    EXPECT_TRUE(set.DeadList().Empty());
    EXPECT_NEAR(world.Time(), 1.0 / 30.0, 1e-12);
    EXPECT_EQ(world.RecyclingActor().Time(), world.Time());
    EXPECT_NEAR(world.Integrator().Dt(), 1.0 / 120.0, 1e-12);
}

TEST(SimulationWorld, ZeroSubstepsOnlyRecycles)
{
    std::vector<Event> log;
    CLoggingActor actor("x", 50, log);
    CParticleSet set;
    ASSERT_TRUE(set.SetCapacity(3));
    CSimulationWorld world;
    world.AddSet(set);
    world.AddActor(actor);
    world.SetTime(2.0);
    log.clear();
    world.SetSubsteps(0);
    set.Records()[0].deathTime = 1.0f;
    set.RebuildLists();

    world.Advance(1.0 / 30.0);
    EXPECT_EQ(world.Time(), 2.0);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(set.DeadList().Empty());
    EXPECT_EQ(set.UnbornList().count, 3u);
}

TEST(SimulationWorld, SetTimeResetsSetsThenActorsInOrder)
{
    std::vector<Event> log;
    CLoggingActor a("a", 50, log), b("b", 90, log);
    CParticleSet first, second;
    ASSERT_TRUE(first.SetCapacity(2));
    ASSERT_TRUE(second.SetCapacity(2));
    CSimulationWorld world;
    world.AddSet(first);
    world.AddSet(second);
    world.AddActor(a);
    world.AddActor(b);
    first.Records()[0].birthTime = 0.1f;
    second.Records()[1].birthTime = 0.1f;
    second.Records()[0].deathTime = 0.2f;
    first.RebuildLists();
    second.RebuildLists();

    world.SetTime(3.0);
    EXPECT_EQ(world.Time(), 3.0);
    for (CParticleSet* s : {&first, &second}) EXPECT_EQ(s->UnbornList().count, 2u);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].what, "reset b");
    EXPECT_EQ(log[1].what, "reset a");
    EXPECT_EQ(log[1].time, 3.0);
    EXPECT_EQ(world.Integrator().Time(), 3.0);
    EXPECT_EQ(world.RecyclingActor().Time(), 3.0);
}

TEST(SimulationWorld, IntegratorStepAfterSetTime)
{
    CParticleSet set;
    ASSERT_TRUE(set.SetCapacity(4));
    CSimulationWorld world;
    world.AddSet(set);
    world.SetTime(1.0);

    // After the reset the first update spans one substep; a second reset to the same time
    // gives dt 0 until the next update.
    world.Integrator().Update(1.25);
    EXPECT_EQ(world.Integrator().Dt(), 0.25);
    world.SetTime(1.0);
    EXPECT_EQ(world.Integrator().Dt(), 0.0);
    world.SetTime(1.0);
    EXPECT_EQ(world.Integrator().Dt(), 0.0);

    // One step of 0.1 s from time 0 (so that dt is exactly 0.1).
    world.SetTime(0.0);
    Particle* r = set.Records();
    r[1].position = {1, 2, 3};
    r[1].acceleration = {0, -9.81, 0};
    r[1].birthTime = 1.0f;  // alive
    r[2].position = {1, 2, 3};
    r[2].acceleration = {0, -9.81, 0};
    r[2].birthTime = 1.0f;
    r[2].deathTime = 1.0f;  // dying: still moves
    r[3].position = {1, 2, 3};
    r[3].acceleration = {0, -9.81, 0};
    r[3].deathTime = 1.0f;  // dead: untouched
    set.RebuildLists();

    world.Advance(0.1);
    EXPECT_EQ(world.Integrator().Dt(), 0.1);
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(r[i].velocity.y, -0.981);
        EXPECT_DOUBLE_EQ(r[i].position.y, 2.0 - 0.0981);
        EXPECT_EQ(r[i].position.x, 1.0);
        EXPECT_EQ(r[i].position.z, 3.0);
        EXPECT_EQ(r[i].previousPosition, Vector3D(1, 2, 3));
        EXPECT_EQ(r[i].acceleration, Vector3D());
    }
    EXPECT_EQ(r[3].position, Vector3D(1, 2, 3));
    EXPECT_EQ(r[3].acceleration, Vector3D(0, -9.81, 0));
}

TEST(SimulationWorld, ForcesActInTheNextSubstep)
{
    CParticleSet set;
    ASSERT_TRUE(set.SetCapacity(1));
    CSimulationWorld world;
    world.AddSet(set);
    CTestForce force;
    force.AddAffectedSet(set);
    world.AddActor(force);
    set.Records()[0].birthTime = 0.0f;
    set.RebuildLists();

    world.Advance(0.5);  // integrator first (nothing gathered yet), then the force
    EXPECT_EQ(set.Records()[0].velocity, Vector3D());
    EXPECT_EQ(set.Records()[0].acceleration, Vector3D(0, -9.81, 0));
    world.Advance(0.5);
    EXPECT_DOUBLE_EQ(set.Records()[0].velocity.y, -9.81 * 0.5);
}

TEST(SimulationWorld, AddAndRemoveSetReachEveryActor)
{
    std::vector<Event> log;
    CLoggingActor listed("listed", 50, log);
    CParticleSet set, other;
    CSimulationWorld world;
    EXPECT_TRUE(world.AddSet(set));
    EXPECT_FALSE(world.AddSet(set));  // registered once
    world.AddSet(other);
    EXPECT_EQ(world.Sets(), (std::vector<CParticleSet*>{&set, &other}));
    EXPECT_EQ(world.Integrator().AffectedSets(), (std::vector<CParticleSet*>{&set, &other}));
    EXPECT_EQ(world.RecyclingActor().AffectedSets(), (std::vector<CParticleSet*>{&set, &other}));
    EXPECT_FALSE(listed.Affects(set));  // only the integrator and recycling get it

    listed.AddAffectedSet(set);
    EXPECT_FALSE(listed.AddAffectedSet(set));
    world.AddActor(listed);
    world.RemoveSet(set);
    EXPECT_EQ(world.Sets(), (std::vector<CParticleSet*>{&other}));
    EXPECT_FALSE(world.Integrator().Affects(set));
    EXPECT_FALSE(world.RecyclingActor().Affects(set));
    EXPECT_FALSE(listed.Affects(set));
    EXPECT_TRUE(world.Integrator().Affects(other));
    world.RemoveSet(set);  // not registered: no effect
    EXPECT_EQ(world.Sets().size(), 1u);
}

TEST(SimulationWorld, DeadParticlesReturnOnlyWithRecycling)
{
    for (bool recycle : {true, false}) {
        SCOPED_TRACE(recycle ? "recycle on" : "recycle off");
        CParticleSet set;
        ASSERT_TRUE(set.SetCapacity(10));
        set.SetRecycle(recycle);
        CSimulationWorld world;
        world.AddSet(set);
        CTestEmitter emitter(10);
        CTestKiller killer;
        emitter.AddAffectedSet(set);
        killer.AddAffectedSet(set);
        world.AddActor(emitter);
        world.AddActor(killer);
        world.SetTime(0.0);

        world.Advance(1.0);  // all ten born
        EXPECT_EQ(set.AliveList().count, 10u);
        world.Advance(1.0);  // all ten die; the end of the frame recycles them or not
        EXPECT_EQ(set.AliveList().count, 0u);
        EXPECT_EQ(set.DeadList().count, recycle ? 0u : 10u);
        world.Advance(1.0);  // births resume only from recycled particles
        EXPECT_EQ(set.AliveList().count, recycle ? 10u : 0u);
        EXPECT_EQ(emitter.births, recycle ? 20 : 10);

        world.SetTime(0.0);  // a reset gives every particle back
        world.Advance(1.0);
        EXPECT_EQ(set.AliveList().count, 10u);
    }
}

TEST(SimulationWorld, AdvanceAndSetTimeAllocateNothing)
{
    CParticleSet sets[2];
    CSimulationWorld world;
    CTestEmitter emitter(7);
    CTestKiller killer;
    CTestForce force;
    for (CParticleSet& s : sets) {
        ASSERT_TRUE(s.SetCapacity(1000));
        world.AddSet(s);
        for (CSimulationActor* a : std::initializer_list<CSimulationActor*>{&emitter, &killer, &force})
            a->AddAffectedSet(s);
    }
    sets[1].SetRecycle(false);
    world.AddActor(emitter);
    world.AddActor(killer);
    world.AddActor(force);
    world.SetSubsteps(4);

    const long before = test::AllocationCount();
    test::CountAllocations(true);
    world.SetTime(0.0);
    for (int frame = 0; frame < 20; ++frame) world.Advance(1.0 / 30.0);
    world.SetTime(0.0);
    world.Advance(1.0 / 30.0);
    test::CountAllocations(false);
    EXPECT_EQ(test::AllocationCount(), before);
    EXPECT_GT(emitter.births, 0);

    // The counter does see allocations, so the zero above means something.
    test::CountAllocations(true);
    auto* probe = new std::vector<int>(3);
    test::CountAllocations(false);
    delete probe;
    EXPECT_GT(test::AllocationCount(), before);
}

TEST(PositionedActor, WithoutParentWorldPlacementIsLocal)
{
    CTestForce actor;
    const Quaternion turn = QuaternionFromHPB({1.5707963267948966, 0, 0});
    actor.SetLocalPosition({1, 2, 3});
    actor.SetLocalRotation(turn);
    actor.SetLocalSize({2, 2, 2});
    EXPECT_EQ(actor.WorldMatrix(), Matrix4D::Identity());  // nothing evaluated yet

    actor.Update(0.5);
    EXPECT_EQ(actor.Time(), 0.5);
    EXPECT_EQ(actor.WorldMatrix(), ComposeTransform({1, 2, 3}, turn, {2, 2, 2}));
    EXPECT_EQ(actor.WorldPosition(), Vector3D(1, 2, 3));
    EXPECT_EQ(actor.WorldRotation(), turn);
    EXPECT_EQ(actor.World().scale, Vector3D(2, 2, 2));
    EXPECT_EQ(actor.WorldVelocity(), Vector3D());
    EXPECT_EQ(actor.WorldAngularVelocity(), Vector3D());

    actor.SetLocalPosition({4, 5, 6});
    actor.Reset(0.0);  // evaluates as Update does
    EXPECT_EQ(actor.Time(), 0.0);
    EXPECT_EQ(actor.WorldPosition(), Vector3D(4, 5, 6));
}
