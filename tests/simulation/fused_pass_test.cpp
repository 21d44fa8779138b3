// The world's fused, threaded substep against the actors run one by one: a whole stack of
// 10^5 particles (births, deaths with a probability and a dying time, turbulent winds, a
// turned box with friction and avoidance, both shaders, links, a second set, and an actor of
// unknown kind that draws random numbers in the middle of the list) must leave every record,
// every list, the random seed and the time bit for bit as the plain run does, on any number
// of threads. A second stack has a single stage that draws, which the walk seeds range by
// range as it goes instead of counting beforehand; in a third, the first set's stages come
// once each, so its walk and the count of its wind's draws take their straight forms.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "geometry/rotation.h"
#include "particles/particle_set.h"
#include "particles/unit_random.h"
#include "simulation/collision.h"
#include "simulation/death_wish.h"
#include "simulation/fountain_emitter.h"
#include "simulation/gravity.h"
#include "simulation/parallel_for.h"
#include "simulation/particle_shader.h"
#include "simulation/positioned_actor.h"
#include "simulation/simulation_world.h"
#include "simulation/wind.h"

using namespace nimbrel;

namespace {

constexpr uint32_t kSeed = 12345u;
constexpr double kFrame = 1.0 / 30.0;

// An actor the world knows nothing about: it draws from the program-wide generator for
// every alive particle, so the draws before and after it must be handed on exactly.
class CJitter : public CPlainActor {
public:
    int8_t Priority() const override { return 45; }
    void ApplyToSet(CParticleSet& set) override
    {
        for (Particle& p : set.AliveList()) p.acceleration.x += UnitRandom() - 0.5;
    }
};

// Everything a run needs, built the same way each time.
struct Scene {
    CSimulationWorld world;
    CParticleSet a, b;
    CFountainEmitter fountain, sprinkler;
    CDeathActor old, slow;
    CGravityActor gravity;
    CWindField gust, breeze;
    CJitter jitter;
    CCollisionBox box;
    CColorByVariable bySpeed, byAge;
    CCollisionShading fade;
    bool single;

    // With `oneDrawingStage` only one wind draws: no chances, no deaths by speed, no second
    // turbulent wind, nothing dying. With `straight` as well, set a has one death wish and one
    // wind. With `unturned` the box is not turned and set a is coloured by age.
    Scene(bool oneDrawingStage, bool straight, bool unturned) : single(oneDrawingStage)
    {
        world.SetSubsteps(2);
        a.SetCapacity(100000);
        b.SetCapacity(9000);
        b.SetRecycle(false);
        world.AddSet(a);
        world.AddSet(b);

        fountain.SetLocalRotation(QuaternionFromHPB({0.0, -1.2, 0.0}));
        fountain.SetLocalSize({0.5, 0.2, 0.5});
        fountain.Parameters().birthRate = 60000.0;
        fountain.Parameters().minSpeed = 2.0;
        fountain.Parameters().maxSpeed = 6.0;
        fountain.Parameters().maxSpread = 1.3;
        sprinkler.SetLocalPosition({1.0, 2.0, 0.0});
        sprinkler.Parameters().birthRate = 9000.0;
        sprinkler.Parameters().maxSpread = 6.0;

        old.SetDeathValue(0.25);
        old.SetPreDeathDuration(0.05);
        old.SetProbability(0.6);
        slow.SetMethod(kDeathBySlowness);
        slow.SetDeathValue(0.3);
        slow.SetProbability(0.5);

        gravity.SetLocalRotation(QuaternionFromHPB({0.0, 1.5707963, 0.0}));
        gust.SetLocalPosition({0.0, 1.0, 0.0});
        gust.SetLocalRotation(QuaternionFromHPB({1.1, 0.3, 0.0}));
        gust.SetBoundingRadius(3.0);
        gust.SetFalloffFraction(0.3);
        gust.SetTurbulence(1.5);
        gust.SetSwirlStrength(0.8);
        gust.SetInwardStrength(0.6);
        breeze.SetForwardStrength(0.3);
        breeze.SetTurbulence(0.7);

        box.SetLocalPosition({0.0, -0.3, 0.0});
        if (!unturned) box.SetLocalRotation(QuaternionFromHPB({0.2, 0.1, 0.05}));
        box.SetLocalSize({4.0, 0.4, 4.0});
        box.SetRoughness(0.4);
        box.SetStickiness(0.2);
        box.SetAvoidTime(0.05);
        box.SetMarkEveryCollision(true);

        bySpeed.SetVariable(kShadeBySpeed);
        bySpeed.Path().Insert(4.0, PackColour(0, 0, 255, 128));
        bySpeed.Path().RecomputeSegments();
        byAge.Path().Insert(0.5, PackColour(10, 200, 30, 255));
        byAge.Path().RecomputeSegments();
        fade.SetDuration(0.2);
        if (single) {
            // The wind over the whole space draws for every living particle whatever its
            // place, so its draws are counted without moving the particles.
            old.SetProbability(1.0);
            old.SetPreDeathDuration(0.0);
            slow.SetMethod(kDeathByCollisionAge);
            slow.SetDeathValue(0.1);
            gust.SetBoundingRadius(0.0);
            breeze.SetTurbulence(0.0);
        }

        std::vector<CParticleSet*> slowSets{&b, &a}, breezeSets{&b, &a};
        CColorByVariable& colourOfA = unturned ? byAge : bySpeed;
        CColorByVariable& colourOfB = unturned ? bySpeed : byAge;
        if (straight) {
            slowSets.pop_back();
            breezeSets.pop_back();
        }
        std::vector<std::pair<CSimulationActor*, std::vector<CParticleSet*>>> connections = {
            {&fountain, {&a, &b}}, {&sprinkler, {&b}},      {&old, {&a}},        {&slow, slowSets},
            {&gravity, {&a, &b}},  {&gust, {&a}},           {&breeze, breezeSets}, {&jitter, {&b}},
            {&box, {&a, &b}},      {&colourOfA, {&a}},      {&colourOfB, {&b}},  {&fade, {&a, &b}},
        };
        // Gravity and wind share a priority: here set b meets its wind before its gravity.
        if (single) std::swap(connections[4], connections[6]);
        for (const auto& [actor, sets] : connections) {
            for (CParticleSet* set : sets) actor->AddAffectedSet(*set);
            world.AddActor(*actor);
        }
        world.SetTime(0.0);
        Populate();
    }

    // Most of set a alive and moving, some dying, some collided, some linked.
    void Populate()
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        Particle* r = a.Records();
        for (uint32_t i = 0; i < a.Capacity(); ++i) {
            if (i % 7 == 3) continue;  // unborn gaps for the fountain
            Particle& p = r[i];
            p.birthTime = -0.05f * static_cast<float>(i % 5);
            p.position = {3.0 * u(rng), 1.0 + u(rng), 3.0 * u(rng)};
            p.previousPosition = p.position;
            p.velocity = {u(rng), 2.0 * u(rng), u(rng)};
            if (i % 11 == 0 && !single) p.deathTime = -0.01f;
            if (i % 13 == 0) {
                p.collisionTime = -0.02f;
                p.collisionColour = 0x00FF00FFu;
            }
            if (i % 17 == 0) p.link = (i * 7919u) % a.Capacity();
        }
        a.RebuildLists();
    }
};

// One frame as the actor list runs without the fused pass: every actor's Update and
// ApplyToConnected in turn in every substep, then the recycling pass.
void AdvanceOneByOne(CSimulationWorld& world, double frame)
{
    const double h = frame / static_cast<double>(world.Substeps());
    double t = world.Time();
    for (uint32_t step = 0; step < world.Substeps(); ++step) {
        t = t + h;
        for (auto& entry : world.Actors()) {
            entry.object->Update(t);
            entry.object->ApplyToConnected();
        }
    }
    world.SetTimeWithoutReset(t);
    world.RecyclingActor().Update(t);
    world.RecyclingActor().ApplyToConnected();
}

// Every field of every record, as bits, with the lists' counts.
std::vector<uint64_t> Bits(const CParticleSet& set)
{
    std::vector<uint64_t> out;
    const auto add = [&](const Vector3D& v) {
        out.push_back(std::bit_cast<uint64_t>(v.x));
        out.push_back(std::bit_cast<uint64_t>(v.y));
        out.push_back(std::bit_cast<uint64_t>(v.z));
    };
    for (uint32_t i = 0; i < set.Capacity(); ++i) {
        const Particle& p = set.Records()[i];
        add(p.position);
        add(p.velocity);
        add(p.acceleration);
        add(p.previousPosition);
        out.push_back(uint64_t{std::bit_cast<uint32_t>(p.birthTime)} << 32 | std::bit_cast<uint32_t>(p.deathTime));
        out.push_back(uint64_t{p.colour} << 32 | std::bit_cast<uint32_t>(p.collisionTime));
        out.push_back(uint64_t{p.collisionColour} << 32 | std::bit_cast<uint32_t>(p.size));
        out.push_back(uint64_t{p.link} << 32 | static_cast<uint32_t>(p.list));
    }
    for (const ParticleList* list : {&set.UnbornList(), &set.AliveList(), &set.DyingList(), &set.DeadList()})
        out.push_back(list->count);
    return out;
}

// Where two runs part, for the failure message.
std::string FirstDifference(const std::vector<uint64_t>& x, const std::vector<uint64_t>& y)
{
    constexpr size_t kPerRecord = 16;
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
        if (x[i] != y[i])
            return "record " + std::to_string(i / kPerRecord) + ", word " + std::to_string(i % kPerRecord);
    return "length";
}

// FNV-1a over the bytes of both sets' records, for pinning a run's results as one number.
uint64_t RecordsHash(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b)
{
    uint64_t hash = 14695981039346656037ull;
    for (const std::vector<uint64_t>* words : {&a, &b})
        for (uint64_t word : *words)
            for (int byte = 0; byte < 8; ++byte) {
                hash ^= (word >> (8 * byte)) & 0xffu;
                hash *= 1099511628211ull;
            }
    return hash;
}

std::string Hex(uint64_t value)
{
    char text[19];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(value));
    return text;
}

struct Outcome {
    std::vector<uint64_t> a, b;
    uint32_t seed;
    double time;
    long alive, dying, collided, linked;  // in set a at the end
};

Outcome RunFrames(bool oneDrawingStage, bool straight, bool unturned, int frames, unsigned threads)
{
    auto scene = std::make_unique<Scene>(oneDrawingStage, straight, unturned);
    SetUnitRandomSeed(kSeed);
    if (threads == 0) {
        for (int f = 0; f < frames; ++f) AdvanceOneByOne(scene->world, kFrame);
    } else {
        EXPECT_EQ(scene->world.SetThreadCount(threads), threads);
        for (int f = 0; f < frames; ++f) scene->world.Advance(kFrame);
    }
    Outcome out{Bits(scene->a), Bits(scene->b), UnitRandomSeed(), scene->world.Time(), 0, 0, 0, 0};
    for (const Particle& p : scene->a.AliveList()) {
        ++out.alive;
        out.collided += p.collisionTime != kTimeNotSet;
        out.linked += p.link != kNoLink;
    }
    out.dying = scene->a.DyingList().count;
    return out;
}

}  // namespace

TEST(FusedPass, EveryThreadCountGivesTheBitsOfTheActorsRunOneByOne)
{
    constexpr int kFrames = 6;
    std::vector<unsigned> counts{1, 2, 4};
    if (MachineThreadCount() > 4) counts.push_back(MachineThreadCount());
    // The widest stack's records are pinned by their hash as well: a change of results that
    // moves both paths alike (so every thread count still agrees) is caught there. A change
    // meant to alter the results updates the constant with the hash the failure prints.
    constexpr uint64_t kNotPinned = 0;
    const struct {
        const char* name;
        bool single, straight, unturned;
        uint64_t pinnedHash;
    } stacks[] = {
        {"many drawing stages", false, false, false, 0x90d4fda4dfda1f94ull},
        {"one drawing stage", true, false, false, kNotPinned},
        {"one drawing stage, straight walk", true, true, false, kNotPinned},
        {"straight walk, unturned box, colour by age", true, true, true, kNotPinned},
    };
    for (const auto& [name, single, straight, unturned, pinnedHash] : stacks) {
        SCOPED_TRACE(name);
        const Outcome reference = RunFrames(single, straight, unturned, kFrames, 0);
        if (pinnedHash != kNotPinned) {
            const uint64_t hash = RecordsHash(reference.a, reference.b);
            EXPECT_EQ(hash, pinnedHash) << "the records now hash to " << Hex(hash);
        }
        // The run does what it is meant to test: many living particles in many ranges.
        EXPECT_GT(reference.alive, 20000);
        EXPECT_GT(reference.dying, single ? -1 : 1000);
        EXPECT_GT(reference.collided, 1000);
        EXPECT_GT(reference.linked, 100);
        for (unsigned threads : counts) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            const Outcome fused = RunFrames(single, straight, unturned, kFrames, threads);
            EXPECT_TRUE(fused.a == reference.a) << FirstDifference(fused.a, reference.a);
            EXPECT_TRUE(fused.b == reference.b) << FirstDifference(fused.b, reference.b);
            EXPECT_EQ(fused.seed, reference.seed);
            EXPECT_EQ(std::bit_cast<uint64_t>(fused.time), std::bit_cast<uint64_t>(reference.time));
        }
    }
}

namespace {

// An actor that touches no particle, as a camera is: its Update only places it.
class CLookout : public CPositionedActor {
public:
    void Update(double time) override
    {
        CPositionedActor::Update(time);
        ++updates;
    }
    void ApplyToSet(CParticleSet&) final {}
    void ApplyToParticle(Particle&) final {}
    PassKind Kind() const override { return PassKind::kNoParticles; }
    int updates = 0;
};

// A fountain, a death wish, the lookout and a turbulent wind inside a sphere, on one set.
struct LookoutScene {
    CSimulationWorld world;
    CParticleSet set;
    CFountainEmitter fountain;
    CDeathActor death;
    CLookout lookout;
    CWindField wind;

    LookoutScene()
    {
        set.SetCapacity(30000);
        world.AddSet(set);
        world.SetSubsteps(2);
        fountain.Parameters().birthRate = 300000.0;
        fountain.Parameters().maxSpread = 1.0;
        death.SetDeathValue(0.1);
        wind.SetBoundingRadius(1.5);
        wind.SetTurbulence(2.0);
        for (CSimulationActor* actor : std::initializer_list<CSimulationActor*>{&fountain, &death, &lookout, &wind}) {
            actor->AddAffectedSet(set);
            world.AddActor(*actor);
        }
        world.SetTime(0.0);
    }
};

}  // namespace

TEST(FusedPass, AnActorThatTouchesNoParticleDoesNotPartTheWalk)
{
    constexpr int kFrames = 5;
    std::vector<unsigned> counts{1, 4};
    if (MachineThreadCount() > 4) counts.push_back(MachineThreadCount());
    auto reference = std::make_unique<LookoutScene>();
    SetUnitRandomSeed(kSeed);
    for (int f = 0; f < kFrames; ++f) AdvanceOneByOne(reference->world, kFrame);
    const uint32_t seed = UnitRandomSeed();
    ASSERT_GT(reference->set.AliveList().count, 10000u);
    for (unsigned threads : counts) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        auto fused = std::make_unique<LookoutScene>();
        ASSERT_EQ(fused->world.SetThreadCount(threads), threads);
        SetUnitRandomSeed(kSeed);
        for (int f = 0; f < kFrames; ++f) {
            fused->world.Advance(kFrame);
            // The whole list is one group: one walk, its wind's draws seeded as it goes.
            EXPECT_EQ(fused->world.LastPassCounts().walks, 1u);
        }
        EXPECT_EQ(fused->lookout.updates, reference->lookout.updates);
        EXPECT_EQ(std::bit_cast<uint64_t>(fused->lookout.Time()), std::bit_cast<uint64_t>(reference->lookout.Time()));
        const std::vector<uint64_t> got = Bits(fused->set), want = Bits(reference->set);
        EXPECT_TRUE(got == want) << FirstDifference(got, want);
        EXPECT_EQ(UnitRandomSeed(), seed);
    }
}

namespace {

// Births shared among threads: on set a, a fountain with many births a substep and a rate
// emitter after it, into unborn records in scattered gaps and a tail, until none is left; on
// set b, a plain emitter that gives birth to every unborn record at once; a turbulent wind
// draws after them.
struct BirthScene {
    CSimulationWorld world;
    CParticleSet a, b;
    CFountainEmitter fountain;
    CRateEmitter rate;
    CEmitter plain;
    CWindField wind;

    BirthScene()
    {
        a.SetCapacity(120000);
        b.SetCapacity(30000);
        world.AddSet(a);
        world.AddSet(b);
        world.SetSubsteps(2);
        fountain.Parameters().birthRate = 540000.0;  // 9,000 a substep
        fountain.Parameters().maxSpread = 1.0;
        rate.Parameters().birthRate = 60000.0;
        rate.Parameters().minSpread = 0.2;
        wind.SetTurbulence(1.0);
        const std::pair<CSimulationActor*, std::vector<CParticleSet*>> connections[] = {
            {&fountain, {&a}}, {&rate, {&a}}, {&plain, {&b}}, {&wind, {&a, &b}}};
        for (const auto& [actor, sets] : connections) {
            for (CParticleSet* set : sets) actor->AddAffectedSet(*set);
            world.AddActor(*actor);
        }
        world.SetTime(0.0);
        for (uint32_t i = 0; i < 80000; ++i)
            if (i % 5 != 2) a.Records()[i].birthTime = 0.0f;
        for (uint32_t i = 0; i < b.Capacity(); i += 3) b.Records()[i].birthTime = 0.0f;
        a.RebuildLists();
        b.RebuildLists();
    }
};

}  // namespace

TEST(FusedPass, BirthsSharedAmongThreadsGiveTheBitsOfSerialOnes)
{
    constexpr int kFrames = 4;  // 80,000 births due on set a, where 56,000 records are unborn
    std::vector<unsigned> counts{1, 2, 4};
    if (MachineThreadCount() > 4) counts.push_back(MachineThreadCount());
    auto reference = std::make_unique<BirthScene>();
    SetUnitRandomSeed(kSeed);
    for (int f = 0; f < kFrames; ++f) AdvanceOneByOne(reference->world, kFrame);
    const uint32_t seed = UnitRandomSeed();
    EXPECT_EQ(reference->a.AliveList().count, reference->a.Capacity());
    EXPECT_EQ(reference->b.AliveList().count, reference->b.Capacity());
    for (unsigned threads : counts) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        auto fused = std::make_unique<BirthScene>();
        ASSERT_EQ(fused->world.SetThreadCount(threads), threads);
        SetUnitRandomSeed(kSeed);
        for (int f = 0; f < kFrames; ++f) fused->world.Advance(kFrame);
        for (const auto& [got, want] : {std::pair{&fused->a, &reference->a}, std::pair{&fused->b, &reference->b}}) {
            const std::vector<uint64_t> x = Bits(*got), y = Bits(*want);
            EXPECT_TRUE(x == y) << FirstDifference(x, y);
        }
        EXPECT_EQ(UnitRandomSeed(), seed);
        EXPECT_EQ(fused->rate.EmittedCount(), reference->rate.EmittedCount());
    }
}

namespace {

// A wind inside a sphere with a falloff, the only stage that draws, with gravity before or
// after it or none, a floor that may steer particles away, and colour by age or by
// acceleration: when nothing after the forces reads the acceleration, the walk leaves the
// wind's numbers to be drawn after it.
struct WindOptions {
    const char* name;
    int gravity;  // 0 none, 1 before the wind, 2 after it
    bool box, avoids, byAcceleration;
};

struct WindScene {
    CSimulationWorld world;
    CParticleSet set;
    CFountainEmitter fountain;
    CDeathActor death;
    CGravityActor gravity;
    CWindField wind;
    CCollisionBox box;
    CColorByVariable colour;

    explicit WindScene(const WindOptions& o)
    {
        set.SetCapacity(60000);
        world.AddSet(set);
        world.SetSubsteps(2);
        fountain.Parameters().birthRate = 120000.0;
        fountain.Parameters().maxSpread = 1.0;
        death.SetDeathValue(0.3);
        gravity.SetLocalRotation(QuaternionFromHPB({0.0, 1.5707963, 0.0}));
        wind.SetLocalPosition({0.0, 0.5, 0.0});
        wind.SetLocalRotation(QuaternionFromHPB({0.4, 0.2, 0.0}));
        wind.SetBoundingRadius(2.0);
        wind.SetFalloffFraction(0.4);
        wind.SetTurbulence(1.5);
        box.SetLocalPosition({0.0, -0.3, 0.0});
        box.SetLocalSize({4.0, 0.4, 4.0});
        if (o.avoids) box.SetAvoidTime(0.05);
        if (o.byAcceleration) colour.SetVariable(kShadeByAcceleration);
        colour.Path().Insert(3.0, PackColour(200, 20, 30, 255));
        colour.Path().RecomputeSegments();
        std::vector<CSimulationActor*> actors{&fountain, &death};
        if (o.gravity == 1) actors.push_back(&gravity);
        actors.push_back(&wind);
        if (o.gravity == 2) actors.push_back(&gravity);
        if (o.box) actors.push_back(&box);
        actors.push_back(&colour);
        for (CSimulationActor* actor : actors) {
            actor->AddAffectedSet(set);
            world.AddActor(*actor);
        }
        world.SetTime(0.0);
        // Half the records alive from the start, in and out of the sphere, moving.
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        for (uint32_t i = 0; i < set.Capacity(); i += 2) {
            Particle& p = set.Records()[i];
            p.birthTime = -0.1f * static_cast<float>(i % 3);
            p.position = {3.0 * u(rng), 0.5 + u(rng), 3.0 * u(rng)};
            p.previousPosition = p.position;
            p.velocity = {u(rng), 2.0 * u(rng), u(rng)};
        }
        set.RebuildLists();
    }
};

}  // namespace

TEST(FusedPass, AWindDrawingAfterTheWalkGivesTheBitsOfTheActorsRunOneByOne)
{
    constexpr int kFrames = 4;
    std::vector<unsigned> counts{1, 2, 4};
    if (MachineThreadCount() > 4) counts.push_back(MachineThreadCount());
    const WindOptions options[] = {
        {"wind, then gravity, a floor", 2, true, false, false},
        {"gravity, then wind, a floor", 1, true, false, false},
        {"the wind alone", 0, false, false, false},
        {"a floor that steers away", 2, true, true, false},
        {"colour by acceleration", 1, true, false, true},
    };
    for (const WindOptions& o : options) {
        SCOPED_TRACE(o.name);
        auto reference = std::make_unique<WindScene>(o);
        SetUnitRandomSeed(kSeed);
        for (int f = 0; f < kFrames; ++f) AdvanceOneByOne(reference->world, kFrame);
        const uint32_t seed = UnitRandomSeed();
        ASSERT_GT(reference->set.AliveList().count, 20000u);
        for (unsigned threads : counts) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            auto fused = std::make_unique<WindScene>(o);
            ASSERT_EQ(fused->world.SetThreadCount(threads), threads);
            SetUnitRandomSeed(kSeed);
            for (int f = 0; f < kFrames; ++f) fused->world.Advance(kFrame);
            const std::vector<uint64_t> got = Bits(fused->set), want = Bits(reference->set);
            EXPECT_TRUE(got == want) << FirstDifference(got, want);
            EXPECT_EQ(UnitRandomSeed(), seed);
        }
    }
}
