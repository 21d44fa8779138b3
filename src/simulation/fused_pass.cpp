// Fused pass: planning a group of actors per set, the births, counting the random draws of
// each range, and the walks.
#include "simulation/fused_pass.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

#include "particles/particle_set.h"
#include "particles/unit_random.h"
#include "simulation/collision.h"
#include "simulation/death_wish.h"
#include "simulation/fountain_emitter.h"
#include "simulation/gravity.h"
#include "simulation/integrator.h"
#include "simulation/parallel_for.h"
#include "simulation/particle_shader.h"
#include "simulation/wind.h"

namespace nimbrel {

namespace {

// Fixed limits keep the planning free of allocation; a group beyond them runs actor by
// actor instead, with the same result.
constexpr int kMaxRanges = 1024;
constexpr int kMaxStages = 24;
constexpr int kMaxSets = 16;
constexpr int kMaxDraws = 16;    // drawing stages of a group, over all its sets
constexpr int kMaxSetDraws = 8;  // drawing stages of one set's walk
// Records per range: 256 KB, within a core's second-level cache.
constexpr uint32_t kRangeRecords = 2048;
// A range's published draw count: the count of the range alone, or the total up to and
// including it, in the low bits.
constexpr uint64_t kPublishedCount = 1ull << 62;
constexpr uint64_t kPublishedTotal = 1ull << 63;
constexpr uint64_t kPublishedValue = kPublishedCount - 1;
// Ranges a look-back walk's thread keeps counted or walked ahead of its seeds: 768 KB of
// records.
constexpr int kLookAhead = 3;

enum class Step : uint8_t { kIntegrate, kRebuild, kDeath, kGravity, kWind, kCollision, kColour, kShading };

// One actor's step in a set's walk.
struct Stage {
    Step step;
    CSimulationActor* actor;
    double dt;      // the integrator's step
    int draw;       // the stage's slot among the set's drawing stages, or -1
    PassProfile profile;  // the actor's answers as of its Update
};

// A set's stages when each kind comes at most once, in the order the actors' priorities give
// them (integrator, emitters' rebuild, death wish, gravity and wind either way round,
// collision, colour, fade): the walk then runs them as straight code, without a dispatch per
// stage, and keeps a particle's fields in registers from one to the next. Null for a kind
// that is not there.
struct Straight {
    bool usable;
    bool integrate;
    double dt;
    bool rebuild;
    const CDeathActor* death;
    int deathDraw;
    const CGravityActor* gravity;
    const CWindField* wind;
    int windDraw;
    bool windFirst;
    bool windSteady;      // the wind's push is the same everywhere: windForce
    Vector3D windForce;
    // The wind's numbers may be drawn after the walk: its push needs only the falloff, and
    // nothing after the forces reads or changes the acceleration.
    bool windDeferrable;
    const CCollisionBox* box;
    const CColorByVariable* colour;
    const CCollisionShading* fade;
};

// What the group does to one set.
struct SetPlan {
    CParticleSet* set;
    Stage stages[kMaxStages];
    int stageCount;
    Straight straight;
    int drawCount;        // drawing stages of the walk
    bool hasDeath;        // the walk kills: links may need cutting
    BirthRange born;
    uint32_t begin, end;  // the records to walk
    unsigned ranges;

    uint32_t RangeBegin(unsigned r) const
    {
        return begin + static_cast<uint32_t>(static_cast<uint64_t>(end - begin) * r / ranges);
    }
};

// One drawing stage on one set, in the order in which the actors one by one would draw.
struct Draw {
    int plan;
    int slot;
    int stage;
    bool seesDying;  // may draw for particles of the dying list
    bool moves;      // its draws depend on the moves (integrator, collisions) before it
    uint64_t alive[kMaxRanges];
    uint64_t dying[kMaxRanges];
    uint32_t aliveSeed[kMaxRanges];
    uint32_t dyingSeed[kMaxRanges];
};

// What one range of a walk keeps: its streams and what it found.
struct alignas(64) Range {
    RandomStream alive[kMaxSetDraws];
    RandomStream dying[kMaxSetDraws];
    RandomStream unused;  // for stages that do not draw
    ListChanges changes;
    bool links;
    AgeColourMemo shade;
    uint64_t aliveDraws, dyingDraws;  // of the stage being counted
    uint32_t unborn, firstBirth;      // a birth part's candidates, and its first birth's number
    BirthRange born;
};

bool IsLiving(const Particle& p) { return p.InLivingList(); }

// A stage's stream for the list the particle is in as the stage starts; `draw` is the stage's
// slot among the drawing stages, or -1.
RandomStream& StreamFor(Range& range, int draw, const Particle& p)
{
    if (draw < 0) return range.unused;
    return p.list == ParticleState::Dying ? range.dying[draw] : range.alive[draw];
}

// How many numbers a drawing stage draws for a particle in the state it has as the stage
// starts: each kind's step follows the same tests.
int DrawsFor(const Stage& st, const Particle& p)
{
    switch (st.step) {
    case Step::kWind: return IsLiving(p) ? static_cast<const CWindField*>(st.actor)->DrawsAt(p.position) : 0;
    case Step::kDeath: return static_cast<const CDeathActor*>(st.actor)->DrawsFor(p);
    default: return 0;
    }
}

// Runs stages [0, stop) of the plan on one particle. Counting, it runs only what decides
// whether the last stage draws (deaths, and the moves when `moves`) and counts that stage's
// draws instead of running it.
template <bool kCounting>
void RunStages(const Stage* stages, int stop, Particle& p, Range& range, bool moves = true)
{
    const auto random = [&](const Stage& st) -> RandomStream& { return StreamFor(range, st.draw, p); };
    for (int s = 0; s < stop; ++s) {
        const Stage& st = stages[s];
        if (kCounting && s == stop - 1) {
            (p.list == ParticleState::Dying ? range.dyingDraws : range.aliveDraws) +=
                static_cast<uint64_t>(DrawsFor(st, p));
            return;
        }
        switch (st.step) {
        case Step::kIntegrate:
            if ((!kCounting || moves) && IsLiving(p)) CIntegrator::Step(p, st.dt);
            break;
        case Step::kRebuild:
            p.list = p.State();
            break;
        case Step::kDeath:
            static_cast<const CDeathActor*>(st.actor)->Step(p, random(st));
            p.list = p.State();
            break;
        case Step::kGravity:
            if (!kCounting && IsLiving(p)) static_cast<const CGravityActor*>(st.actor)->Push(p);
            break;
        case Step::kWind:
            if (!kCounting && IsLiving(p)) static_cast<const CWindField*>(st.actor)->Push(p, random(st));
            break;
        case Step::kCollision:
            if ((!kCounting || moves) && IsLiving(p)) static_cast<const CCollisionBox*>(st.actor)->Collide(p);
            break;
        case Step::kColour:
            if (!kCounting && IsLiving(p)) static_cast<const CColorByVariable*>(st.actor)->Shade(p);
            break;
        case Step::kShading:
            if (!kCounting && IsLiving(p) && p.collisionTime != kTimeNotSet)
                static_cast<const CCollisionShading*>(st.actor)->Fade(p);
            break;
        }
    }
}

// The rebuild and the death wish of a Straight plan: the only stages that change the list a
// particle is in.
[[gnu::always_inline]] inline void RunStraightLists(const Straight& st, Particle& p, Range& range)
{
    if (st.rebuild) p.list = p.State();
    // After a rebuild the list follows the times already; it changes only if they do.
    if (st.death && (st.death->Step(p, StreamFor(range, st.deathDraw, p)) || !st.rebuild)) p.list = p.State();
}

// The stages of a Straight plan on one particle up to its forces: what RunStages does with
// them. Returns whether the particle is in a living list after them.
[[gnu::always_inline]] inline bool RunStraightFront(const Straight& st, Particle& p, Range& range)
{
    if (st.integrate && IsLiving(p)) CIntegrator::Step(p, st.dt);
    RunStraightLists(st, p, range);
    if (!IsLiving(p)) return false;
    // The forces add up in registers and are stored once.
    const auto wind = [&] {
        return st.windSteady ? st.windForce : st.wind->ForceAt(p.position, StreamFor(range, st.windDraw, p));
    };
    Vector3D acceleration = p.acceleration;
    if (st.wind && st.windFirst) acceleration += wind();
    if (st.gravity) acceleration += st.gravity->Force();
    if (st.wind && !st.windFirst) acceleration += wind();
    p.acceleration = acceleration;
    return true;
}

// RunStraightFront for a walk that draws the wind's numbers afterwards: for a particle that
// the wind pushes, its falloff goes to `falloff` and the acceleration the wind's push is to be
// added to goes to `before` (with gravity added when gravity comes first), both for
// FinishDeferredWind; the others get their forces now.
[[gnu::always_inline]] inline bool RunStraightFrontDeferred(const Straight& st, Particle& p, Range& range,
                                                          double& falloff, Vector3D& before, bool& deferred)
{
    deferred = false;
    if (st.integrate && IsLiving(p)) CIntegrator::Step(p, st.dt);
    RunStraightLists(st, p, range);
    if (!IsLiving(p)) return false;
    if (st.wind->FalloffAt(p.position, falloff)) {
        deferred = true;
        before = p.acceleration;
        if (st.gravity && !st.windFirst) before += st.gravity->Force();
        return true;
    }
    // ForceAt's zero push outside the sphere, added where it would be.
    Vector3D acceleration = p.acceleration;
    if (st.windFirst) acceleration += Vector3D();
    if (st.gravity) acceleration += st.gravity->Force();
    if (!st.windFirst) acceleration += Vector3D();
    p.acceleration = acceleration;
    return true;
}

// Records a straight walk takes through each stage in turn: one bit each in a mask.
constexpr uint32_t kBlockRecords = 64;

// What a walk with the wind's numbers drawn afterwards leaves for them: which particles of
// the range the wind pushes, and in index order their falloffs and the accelerations their
// pushes add to. Kept here, those need not be read back from records that may have left the
// nearest caches.
struct DeferredWind {
    uint64_t pushed[kRangeRecords / kBlockRecords];
    double falloff[kRangeRecords];
    Vector3D before[kRangeRecords];
    uint32_t count;
};

// Particle i's bit of a mask.
constexpr uint64_t BitIf(bool on, uint32_t i) { return uint64_t{on} << i; }

// The particles of a mask in index order.
template <typename Each>
[[gnu::always_inline]] inline void ForEachBit(uint64_t mask, Each each)
{
    for (; mask != 0; mask &= mask - 1) each(static_cast<unsigned>(__builtin_ctzll(mask)));
}

// A Straight plan over the records [first, first + n), n at most kBlockRecords, one stage at a
// time over them all. Each particle still meets the stages in their order, and only the
// stages up to the forces draw numbers or change lists, in index order as before, so the bits
// are those of one particle after another. The steps that only some particles need (a bounce,
// an avoidance, a fade) run over a mask of them: a branch per particle on whether a particle
// near the box is inside would be guessed wrong too often.
template <bool kDefer>
void RunStraightBlock(const Straight& st, Particle* const block, uint32_t first, uint32_t n, Range& range,
                      DeferredWind* deferred = nullptr, uint32_t word = 0)
{
    const bool avoids = st.box && st.box->Avoids();
    const ShapeTestSpace space = st.box ? st.box->TestSpace() : ShapeTestSpace();
    uint64_t living = 0, inside = 0, heading = 0, pushedMask = 0;
    uint32_t pushes = kDefer ? deferred->count : 0;
    for (uint32_t i = 0; i < n; ++i) {
        Particle& p = block[i];
        const ParticleState from = p.list;
        bool alive;
        [[maybe_unused]] double falloff = 0.0;
        [[maybe_unused]] Vector3D before;
        [[maybe_unused]] bool pushed = false;
        if constexpr (kDefer)
            alive = RunStraightFrontDeferred(st, p, range, falloff, before, pushed);
        else
            alive = RunStraightFront(st, p, range);
        range.changes.Note(first + i, from, p.list);
        if (p.link != kNoLink && alive) range.links = true;
        living |= BitIf(alive, i);
        if (st.box) inside |= BitIf(alive & st.box->EndsInside(p, space), i);
        // Where a particle heads that does not bounce; a bounced one is looked at again.
        if (avoids) heading |= BitIf(alive & st.box->HeadsInside(p, space), i);
        // Stored after the tests: the compiler cannot tell these doubles from the particle's,
        // which the tests would then load again.
        if constexpr (kDefer) {
            if (pushed) {
                deferred->falloff[pushes] = falloff;
                deferred->before[pushes] = before;
                ++pushes;
            }
            pushedMask |= BitIf(pushed, i);
        }
    }
    if constexpr (kDefer) {
        deferred->pushed[word] = pushedMask;
        deferred->count = pushes;
    }
    if (st.box) {
        ForEachBit(inside, [&](unsigned i) {
            Particle& p = block[i];
            const Vector3D before = p.position;
            st.box->BounceInside(p);
            if (avoids && st.box->HeadsInside(p, space)) st.box->AvoidAhead(p, before);
        });
        ForEachBit(heading & ~inside, [&](unsigned i) { st.box->AvoidAhead(block[i], block[i].position); });
    }
    const bool fades = st.fade && st.fade->Fading();
    if (st.colour || fades) {
        uint64_t fading = 0;
        const auto shade = [&](unsigned i) {
            Particle& p = block[i];
            if (st.colour) st.colour->Shade(p, range.shade);
            if (fades) fading |= BitIf((p.collisionTime != kTimeNotSet) & st.fade->WithinDuration(p), i);
        };
        if (living == ~uint64_t{0} >> (kBlockRecords - n))
            for (uint32_t i = 0; i < n; ++i) shade(i);
        else
            ForEachBit(living, shade);
        ForEachBit(fading, [&](unsigned i) { st.fade->FadeNow(block[i]); });
    }
}

// The walk over one range: every stage on every record, noting list changes and links.
void Walk(const SetPlan& plan, unsigned r, Range& range)
{
    range.changes = ListChanges();
    range.links = false;
    range.shade = AgeColourMemo();
    Particle* const records = plan.set->Records();
    const uint32_t begin = plan.RangeBegin(r), end = plan.RangeBegin(r + 1);
    if (plan.straight.usable) {
        // A copy of its own: no store to a record can change it, so its tests need not be
        // read again for every particle.
        const Straight st = plan.straight;
        for (uint32_t first = begin; first < end; first += kBlockRecords)
            RunStraightBlock<false>(st, records + first, first, std::min(kBlockRecords, end - first), range);
        return;
    }
    for (uint32_t i = begin; i < end; ++i) {
        Particle& p = records[i];
        const ParticleState from = p.list;
        RunStages<false>(plan.stages, plan.stageCount, p, range);
        range.changes.Note(i, from, p.list);
        if (p.link != kNoLink && IsLiving(p)) range.links = true;
    }
}

// Walk with the wind's numbers drawn afterwards, by FinishDeferredWind: a straight plan whose
// wind is deferrable, over a range of at most kRangeRecords records.
void WalkDeferringWind(const SetPlan& plan, unsigned r, Range& range, DeferredWind& deferred)
{
    range.changes = ListChanges();
    range.links = false;
    range.shade = AgeColourMemo();
    Particle* const records = plan.set->Records();
    const uint32_t begin = plan.RangeBegin(r), end = plan.RangeBegin(r + 1);
    const Straight st = plan.straight;
    deferred.count = 0;
    for (uint32_t first = begin, word = 0; first < end; first += kBlockRecords, ++word)
        RunStraightBlock<true>(st, records + first, first, std::min(kBlockRecords, end - first), range, &deferred,
                               word);
}

// The wind's pushes that WalkDeferringWind left, drawing from `seed` on in index order, with
// the forces added in the order the walk would have added them.
void FinishDeferredWind(const SetPlan& plan, unsigned r, const DeferredWind& deferred, uint32_t seed)
{
    const Straight& st = plan.straight;
    Particle* const records = plan.set->Records() + plan.RangeBegin(r);
    // The angles' table is larger than the nearest caches: each push fetches those of the push
    // kAhead on.
    constexpr int kAhead = 6;
    uint32_t ahead = seed;
    for (int j = 0; j < kAhead; ++j, ahead = CWindField::kPushJump(ahead)) CWindField::FetchAngles(ahead);
    uint32_t k = 0;
    for (uint32_t word = 0; k < deferred.count; ++word) {
        ForEachBit(deferred.pushed[word], [&](unsigned i) {
            CWindField::FetchAngles(ahead);
            ahead = CWindField::kPushJump(ahead);
            Vector3D acceleration = deferred.before[k];
            acceleration += st.wind->StrengthPush(deferred.falloff[k], seed);
            seed = CWindField::kPushJump(seed);
            if (st.gravity && st.windFirst) acceleration += st.gravity->Force();
            records[word * kBlockRecords + i].acceleration = acceleration;
            ++k;
        });
    }
}

// The draws one stage makes over one range, from a walk up to it on copies of the records.
void Count(const SetPlan& plan, int stage, bool moves, unsigned r, Range& range)
{
    range.aliveDraws = range.dyingDraws = 0;
    const Particle* const records = plan.set->Records();
    const uint32_t end = plan.RangeBegin(r + 1);
    const Straight& st = plan.straight;
    if (st.usable && !moves && plan.stages[stage].step == Step::kWind) {
        // RunStages' count of the wind in straight form: before the wind only the rebuild and
        // the death wish act when the moves do not matter.
        for (uint32_t i = plan.RangeBegin(r); i < end; ++i) {
            Particle copy = records[i];
            RunStraightLists(st, copy, range);
            if (IsLiving(copy))
                (copy.list == ParticleState::Dying ? range.dyingDraws : range.aliveDraws) +=
                    static_cast<uint64_t>(st.wind->DrawsAt(copy.position));
        }
        return;
    }
    for (uint32_t i = plan.RangeBegin(r); i < end; ++i) {
        Particle copy = records[i];
        RunStages<true>(plan.stages, stage + 1, copy, range, moves);
    }
}

// Whether the draws of a stage depend on where the particles are or how fast they move: its
// own count reads them, or a stage before it passes them on.
bool DrawsDependOnMoves(const Stage* stages, int stage)
{
    if (stages[stage].profile.drawsReadMoves) return true;
    for (int s = 0; s < stage; ++s)
        if (stages[s].profile.passesMovesOn) return true;
    return false;
}

// Whether a drawing stage may meet particles of the dying list: the list is empty at this
// stage unless it was not at the start or a stage before it fills it.
bool DrawsSeeDying(const CParticleSet& set, const Stage* stages, int stage)
{
    if (!stages[stage].profile.drawsForDying) return false;
    if (!set.DyingList().Empty()) return true;
    for (int s = 0; s < stage; ++s)
        if (stages[s].profile.fillsDyingList) return true;
    return false;
}

Step StepOf(PassKind kind)
{
    switch (kind) {
    case PassKind::kIntegrator: return Step::kIntegrate;
    case PassKind::kDeath: return Step::kDeath;
    case PassKind::kGravity: return Step::kGravity;
    case PassKind::kWind: return Step::kWind;
    case PassKind::kCollision: return Step::kCollision;
    case PassKind::kColourByVariable: return Step::kColour;
    case PassKind::kCollisionShading: return Step::kShading;
    default: return Step::kRebuild;  // emitters: their list rebuild
    }
}

}  // namespace

struct CFusedPass::Work {
    SetPlan plans[kMaxSets];
    int planCount = 0;
    Draw draws[kMaxDraws];
    int drawCount = 0;
    Range ranges[kMaxRanges];
    std::atomic<uint64_t> published[kMaxRanges];
    std::atomic<unsigned> nextCount{0};  // kLookBack's next range to claim
    // kLookAhead slots for each thread that may defer the wind's numbers.
    std::vector<DeferredWind> deferred;
    uint32_t walks = 0;  // over records, in this group

    // How the ranges of the drawing stages get their seeds:
    // - kOneRange: one stage walked as one range starts at the sequence's seed;
    // - kLookBack: one stage that draws only for alive particles: the ranges are counted in
    //   order as the walks go, each walk starting once the ranges before it are counted;
    // - kCounted: each stage's draws are counted range by range beforehand (a walk up to that
    //   stage on copies, the earlier stages' draws already seeded).
    enum Seeding { kNoDraws, kOneRange, kLookBack, kCounted };

    // The plan of a set, made when missing; null beyond the limit.
    SetPlan* PlanFor(CParticleSet* set)
    {
        for (int i = 0; i < planCount; ++i)
            if (plans[i].set == set) return &plans[i];
        if (planCount == kMaxSets) return nullptr;
        SetPlan& plan = plans[planCount++];
        plan.set = set;
        plan.stageCount = 0;
        plan.drawCount = 0;
        plan.hasDeath = false;
        plan.born = BirthRange();
        plan.begin = plan.end = 0;
        plan.ranges = 0;
        return &plan;
    }

    // Each set's stages in actor order; the emitters' list rebuild once, where the first of
    // them stands. False beyond the limits.
    bool Plan(Entry* first, Entry* last)
    {
        planCount = drawCount = 0;
        walks = 0;
        for (Entry* e = first; e != last; e = e->next) {
            CSimulationActor* actor = e->object;
            const PassKind kind = actor->Kind();
            if (kind == PassKind::kNoParticles) continue;
            for (CParticleSet* set : actor->AffectedSets()) {
                SetPlan* plan = PlanFor(set);
                if (!plan || plan->stageCount == kMaxStages) return false;
                if (kind == PassKind::kEmitter && plan->stageCount > 0 &&
                    plan->stages[plan->stageCount - 1].step == Step::kRebuild)
                    continue;
                plan->stages[plan->stageCount++] = {StepOf(kind), actor, 0.0, -1, {}};
            }
        }
        return true;
    }

    // What the updates decide: each actor's profile, the integrator's step, and the actors
    // idle in this substep.
    void Settle()
    {
        for (int i = 0; i < planCount; ++i) {
            SetPlan& plan = plans[i];
            int kept = 0;
            for (int s = 0; s < plan.stageCount; ++s) {
                Stage st = plan.stages[s];
                st.profile = st.actor->Profile();
                if (st.profile.idle) continue;
                if (st.step == Step::kIntegrate) st.dt = static_cast<const CIntegrator*>(st.actor)->Dt();
                if (st.profile.kills) plan.hasDeath = true;
                plan.stages[kept++] = st;
            }
            plan.stageCount = kept;
        }
    }

    // The stages that draw, numbered in the order the actors would draw one by one: actor by
    // actor, each actor's sets in turn. False beyond the limits.
    bool NumberDraws(Entry* first, Entry* last)
    {
        for (Entry* e = first; e != last; e = e->next) {
            if (e->object->Kind() == PassKind::kNoParticles) continue;
            for (CParticleSet* set : e->object->AffectedSets()) {
                SetPlan* plan = PlanFor(set);
                for (int s = 0; s < plan->stageCount; ++s) {
                    Stage& st = plan->stages[s];
                    if (st.actor != e->object || !st.profile.draws) continue;
                    if (drawCount == kMaxDraws || plan->drawCount == kMaxSetDraws) return false;
                    Draw& d = draws[drawCount++];
                    d.plan = static_cast<int>(plan - plans);
                    d.slot = st.draw = plan->drawCount++;
                    d.stage = s;
                    d.moves = DrawsDependOnMoves(plan->stages, s);
                    d.seesDying = DrawsSeeDying(*set, plan->stages, s);
                }
            }
        }
        return true;
    }

    // Each plan's straight form, when its stages allow one.
    void MakeStraight()
    {
        for (int i = 0; i < planCount; ++i) {
            SetPlan& plan = plans[i];
            Straight st{};
            st.deathDraw = st.windDraw = -1;
            // The stages must come in this order, each kind at most once; gravity and wind
            // share a place.
            int place = -1;
            bool usable = true;
            const auto next = [&](int at) {
                usable = usable && at > place;
                place = at;
            };
            for (int s = 0; s < plan.stageCount && usable; ++s) {
                const Stage& stage = plan.stages[s];
                switch (stage.step) {
                case Step::kIntegrate: next(0); st.integrate = true; st.dt = stage.dt; break;
                case Step::kRebuild: next(1); st.rebuild = true; break;
                case Step::kDeath:
                    next(2);
                    st.death = static_cast<const CDeathActor*>(stage.actor);
                    st.deathDraw = stage.draw;
                    break;
                case Step::kGravity:
                    usable = usable && !st.gravity && place <= 3;
                    place = 3;
                    st.gravity = static_cast<const CGravityActor*>(stage.actor);
                    break;
                case Step::kWind:
                    usable = usable && !st.wind && place <= 3;
                    place = 3;
                    st.wind = static_cast<const CWindField*>(stage.actor);
                    st.windDraw = stage.draw;
                    st.windFirst = !st.gravity;
                    st.windSteady = st.wind->IsSteady();
                    st.windDeferrable = st.windDraw >= 0 && !st.windSteady && st.wind->PushNeedsOnlyStrength();
                    for (int later = s + 1; later < plan.stageCount; ++later)
                        if (plan.stages[later].profile.seesForces) st.windDeferrable = false;
                    if (st.windSteady) {
                        RandomStream none{0};
                        st.windForce = st.wind->ForceAt(Vector3D(), none);
                    }
                    break;
                case Step::kCollision: next(4); st.box = static_cast<const CCollisionBox*>(stage.actor); break;
                case Step::kColour: next(5); st.colour = static_cast<const CColorByVariable*>(stage.actor); break;
                case Step::kShading: next(6); st.fade = static_cast<const CCollisionShading*>(stage.actor); break;
                }
            }
            st.usable = usable;
            plan.straight = st;
        }
    }

    // Births, in actor order, through the one sequence.
    void GiveBirths(Entry* first, Entry* last, unsigned threads)
    {
        for (Entry* e = first; e != last; e = e->next) {
            if (e->object->Kind() != PassKind::kEmitter) continue;
            auto* emitter = static_cast<CEmitter*>(e->object);
            for (CParticleSet* set : emitter->AffectedSets()) {
                if (set->UnbornList().Empty()) continue;
                PlanFor(set)->born.Merge(GiveBirths(*emitter, *set, threads));
            }
        }
    }

    // What CEmitter::GiveBirths does, in parts across threads. The births go to the first
    // unborn records in index order, and each draws the same count of numbers, so a part's
    // first birth starts at the seed skipped ahead by that count for every birth before it.
    // The records are taken in windows of about as many as births are still due: a window's
    // parts count their unborn records, then give births.
    BirthRange GiveBirths(CEmitter& emitter, CParticleSet& set, unsigned threads)
    {
        BirthRange born;
        const uint32_t limit = emitter.BirthLimit();
        if (limit == 0) return born;
        emitter.PrepareBirths(std::min(limit, set.UnbornList().count), threads);
        const uint64_t draws = static_cast<uint64_t>(emitter.DrawsPerBirth());
        const uint32_t seed = UnitRandomSeed();
        Particle* const records = set.Records();
        const auto candidate = [](const Particle& p) { return p.list == ParticleState::Unborn && p.IsUnborn(); };
        uint32_t at = set.UnbornBegin();
        const uint32_t end = set.UnbornEnd();
        while (born.count < limit && at < end) {
            const uint32_t window = std::min(end - at, std::max(limit - born.count, kRangeRecords));
            const unsigned parts =
                threads <= 1
                    ? 1
                    : static_cast<unsigned>(std::clamp<uint64_t>((uint64_t{window} + kRangeRecords - 1) / kRangeRecords,
                                                                 1, kMaxRanges));
            const auto partBegin = [&](unsigned r) {
                return at + static_cast<uint32_t>(uint64_t{window} * r / parts);
            };
            ranges[0].firstBirth = born.count;
            if (parts > 1) {
                auto count = [&](unsigned r) {
                    uint32_t n = 0;
                    for (uint32_t i = partBegin(r); i < partBegin(r + 1); ++i) n += candidate(records[i]);
                    ranges[r].unborn = n;
                };
                ParallelFor(std::min(threads, parts), parts, count);
                for (unsigned r = 1; r < parts; ++r)
                    ranges[r].firstBirth = ranges[r - 1].firstBirth + ranges[r - 1].unborn;
            }
            auto bear = [&](unsigned r) {
                Range& range = ranges[r];
                range.born = BirthRange();
                uint32_t k = range.firstBirth;
                if (k >= limit) return;
                RandomStream random{SkipRandomSeed(seed, k * draws)};
                for (uint32_t i = partBegin(r), stop = partBegin(r + 1); i < stop && k < limit; ++i) {
                    if (!candidate(records[i])) continue;
                    emitter.Bear(records[i], random);
                    range.born.Add(i);
                    ++k;
                }
            };
            ParallelFor(std::min(threads, parts), parts, bear);
            for (unsigned r = 0; r < parts; ++r) born.Merge(ranges[r].born);
            at += window;
        }
        SetUnitRandomSeed(SkipRandomSeed(seed, born.count * draws));
        emitter.NoteBirths(born.count);
        return born;
    }

    // The records to walk (every living one and every newborn) in many small ranges: a thread
    // that is held up leaves the rest to the others, and a range counted just before its walk
    // is still in the core's cache.
    void ChooseRanges(unsigned threads)
    {
        for (int i = 0; i < planCount; ++i) {
            SetPlan& plan = plans[i];
            uint32_t begin = plan.set->LivingBegin(), end = plan.set->LivingEnd();
            if (!plan.born.Empty()) {
                if (begin == end) begin = end = plan.born.first;
                begin = std::min(begin, plan.born.first);
                end = std::max(end, plan.born.last + 1);
            }
            plan.begin = begin;
            plan.end = end;
            const uint32_t records = end - begin;
            plan.ranges = records == 0 ? 0
                          : threads <= 1
                              ? 1
                              : std::clamp<unsigned>((records + kRangeRecords - 1) / kRangeRecords, 1, kMaxRanges);
        }
    }

    Seeding ChooseSeeding() const
    {
        if (drawCount == 0) return kNoDraws;
        if (drawCount == 1 && !draws[0].seesDying) return plans[draws[0].plan].ranges <= 1 ? kOneRange : kLookBack;
        return kCounted;
    }

    // kCounted: every stage's seeds for every range. Returns the draws of them all.
    uint64_t CountDraws(uint32_t seed, unsigned threads)
    {
        uint64_t drawn = 0;
        for (int j = 0; j < drawCount; ++j) {
            Draw& d = draws[j];
            const SetPlan& plan = plans[d.plan];
            auto count = [&](unsigned r) {
                Range& range = ranges[r];
                for (int k = 0; k < j; ++k) {
                    const Draw& earlier = draws[k];
                    if (earlier.plan != d.plan) continue;
                    range.alive[earlier.slot] = {earlier.aliveSeed[r]};
                    range.dying[earlier.slot] = {earlier.dyingSeed[r]};
                }
                Count(plan, d.stage, d.moves, r, range);
                d.alive[r] = range.aliveDraws;
                d.dying[r] = range.dyingDraws;
            };
            ParallelFor(std::min(threads, plan.ranges), plan.ranges, count);
            ++walks;
            // The alive list's draws first, range by range, then the dying list's.
            uint64_t alive = 0, dying = 0;
            for (unsigned r = 0; r < plan.ranges; ++r) alive += d.alive[r];
            const uint32_t start = SkipRandomSeed(seed, drawn);
            uint64_t a = 0;
            for (unsigned r = 0; r < plan.ranges; ++r) {
                d.aliveSeed[r] = SkipRandomSeed(start, a);
                d.dyingSeed[r] = SkipRandomSeed(start, alive + dying);
                a += d.alive[r];
                dying += d.dying[r];
            }
            drawn += alive + dying;
        }
        return drawn;
    }

    // Whether every range before r has published its draws, with their sum in `before`. The
    // walk back stops at the first range that knows its total.
    bool DrawsBefore(unsigned r, uint64_t& before) const
    {
        before = 0;
        for (unsigned j = r; j-- > 0;) {
            const uint64_t s = published[j].load(std::memory_order_acquire);
            if (s == 0) return false;
            before += s & kPublishedValue;
            if (s & kPublishedTotal) return true;
        }
        return true;
    }

    // kLookBack's ranges of one plan. Each thread claims ranges in ascending order, counts
    // them and walks each as soon as every range before it has been counted. Rather than wait
    // for those counts, a thread counts its next ranges meanwhile, keeping a few counted ones
    // whose records are still in its cache. A range's count (its draws, in its Range) is
    // published alone, or as the total up to it once the range before knows its own; a walk
    // publishes its range's total.
    void LookBackWalks(const SetPlan& plan, uint32_t seed, unsigned threads)
    {
        constexpr int kAhead = kLookAhead;
        const Draw& d = draws[0];
        const unsigned count = plan.ranges;
        for (unsigned r = 0; r < count; ++r) published[r].store(0, std::memory_order_relaxed);
        nextCount.store(0, std::memory_order_relaxed);
        auto work = [&](unsigned) {
            unsigned held[kAhead];  // ascending
            int heldCount = 0;
            bool more = true;
            for (int idle = 0; more || heldCount > 0;) {
                // Later ranges cannot be ready before the first one held.
                uint64_t before;
                if (heldCount > 0 && DrawsBefore(held[0], before)) {
                    const unsigned w = held[0];
                    Range& range = ranges[w];
                    published[w].store(kPublishedTotal | (before + range.aliveDraws), std::memory_order_release);
                    range.alive[d.slot] = {SkipRandomSeed(seed, before)};
                    Walk(plan, w, range);
                    for (int k = 1; k < heldCount; ++k) held[k - 1] = held[k];
                    --heldCount;
                    idle = 0;
                    continue;
                }
                if (more && heldCount < kAhead) {
                    const unsigned c = nextCount.fetch_add(1, std::memory_order_relaxed);
                    if (c < count) {
                        Range& range = ranges[c];
                        Count(plan, d.stage, d.moves, c, range);
                        const uint64_t last =
                            c == 0 ? kPublishedTotal : published[c - 1].load(std::memory_order_acquire);
                        published[c].store(last & kPublishedTotal
                                               ? kPublishedTotal | ((last & kPublishedValue) + range.aliveDraws)
                                               : kPublishedCount | range.aliveDraws,
                                           std::memory_order_release);
                        held[heldCount++] = c;
                        idle = 0;
                        continue;
                    }
                    more = false;
                }
                if (++idle > 100) std::this_thread::yield();
            }
        };
        const unsigned parts = std::min(threads, count);
        ParallelFor(parts, parts, work);
    }

    // kLookBack's ranges of a plan whose wind is deferrable. Each thread claims ranges in
    // ascending order and walks them at once, drawing none of the wind's numbers; a range's
    // count is then known, and published as in LookBackWalks. As soon as every range before
    // one of its own has published, the thread draws the range's numbers for the pushes left.
    // Meanwhile it walks its next ranges: the counting is the walk itself.
    void LookBackDeferringWind(const SetPlan& plan, uint32_t seed, unsigned threads)
    {
        const unsigned count = plan.ranges;
        for (unsigned r = 0; r < count; ++r) published[r].store(0, std::memory_order_relaxed);
        nextCount.store(0, std::memory_order_relaxed);
        auto work = [&](unsigned part) {
            DeferredWind* const slots = &deferred[part * kLookAhead];
            struct Held {
                unsigned range;
                int slot;
            } held[kLookAhead];  // ascending
            int heldCount = 0;
            bool more = true;
            for (int idle = 0; more || heldCount > 0;) {
                uint64_t before;
                if (heldCount > 0 && DrawsBefore(held[0].range, before)) {
                    const DeferredWind& left = slots[held[0].slot];
                    published[held[0].range].store(
                        kPublishedTotal | (before + uint64_t{left.count} * CWindField::kTurbulenceDraws),
                        std::memory_order_release);
                    FinishDeferredWind(plan, held[0].range, left, SkipRandomSeed(seed, before));
                    for (int k = 1; k < heldCount; ++k) held[k - 1] = held[k];
                    --heldCount;
                    idle = 0;
                    continue;
                }
                if (more && heldCount < kLookAhead) {
                    const unsigned c = nextCount.fetch_add(1, std::memory_order_relaxed);
                    if (c < count) {
                        int slot = 0;
                        for (bool used = true; used; slot += used) {
                            used = false;
                            for (int k = 0; k < heldCount; ++k) used = used || held[k].slot == slot;
                        }
                        WalkDeferringWind(plan, c, ranges[c], slots[slot]);
                        const uint64_t drawn = uint64_t{slots[slot].count} * CWindField::kTurbulenceDraws;
                        const uint64_t last =
                            c == 0 ? kPublishedTotal : published[c - 1].load(std::memory_order_acquire);
                        published[c].store(last & kPublishedTotal ? kPublishedTotal | ((last & kPublishedValue) + drawn)
                                                                  : kPublishedCount | drawn,
                                           std::memory_order_release);
                        held[heldCount++] = {c, slot};
                        idle = 0;
                        continue;
                    }
                    more = false;
                }
                if (++idle > 100) std::this_thread::yield();
            }
        };
        const unsigned parts = std::min(threads, count);
        ParallelFor(parts, parts, work);
    }

    // Whether a look-back plan may defer its wind's numbers: its threads and ranges fit the
    // slots.
    bool DefersWind(const SetPlan& plan, unsigned threads) const
    {
        return plan.straight.usable && plan.straight.windDeferrable &&
               std::size_t{std::min(threads, plan.ranges)} * kLookAhead <= deferred.size() &&
               uint64_t{plan.end - plan.begin} <= uint64_t{kRangeRecords} * plan.ranges;
    }

    // The walks of every set, then its lists and the links that point at particles no longer
    // born. Returns the sequence's seed after every draw.
    uint32_t WalkSets(uint32_t seed, unsigned threads)
    {
        const Seeding seeding = ChooseSeeding();
        uint64_t drawn = seeding == kCounted ? CountDraws(seed, threads) : 0;
        if (seeding == kOneRange) draws[0].aliveSeed[0] = seed;
        uint32_t end = seed;  // where kOneRange's one range ends
        for (int i = 0; i < planCount; ++i) {
            SetPlan& plan = plans[i];
            if (plan.ranges == 0) continue;
            const bool lookBack = seeding == kLookBack && draws[0].plan == i;
            auto walk = [&](unsigned r) {
                Range& range = ranges[r];
                for (int j = 0; j < drawCount; ++j) {
                    const Draw& d = draws[j];
                    if (d.plan != i) continue;
                    range.alive[d.slot] = {d.aliveSeed[r]};
                    range.dying[d.slot] = {d.dyingSeed[r]};
                }
                Walk(plan, r, range);
            };
            if (lookBack && DefersWind(plan, threads))
                LookBackDeferringWind(plan, seed, threads);
            else if (lookBack)
                LookBackWalks(plan, seed, threads);
            else
                ParallelFor(std::min(threads, plan.ranges), plan.ranges, walk);
            ++walks;

            ListChanges changes;
            bool links = false;
            for (unsigned r = 0; r < plan.ranges; ++r) {
                changes.Merge(ranges[r].changes);
                links = links || ranges[r].links;
            }
            plan.set->CommitListChanges(plan.begin, plan.end, changes);
            if (lookBack) drawn = published[plan.ranges - 1].load(std::memory_order_relaxed) & kPublishedValue;
            if (seeding == kOneRange && draws[0].plan == i) end = ranges[0].alive[draws[0].slot].seed;
            if (links && plan.hasDeath) {
                CutBrokenLinks(plan);
                ++walks;
            }
        }
        return seeding == kOneRange ? end : SkipRandomSeed(seed, drawn);
    }

    // The death wish's link check, as its own walk: it reads other particles.
    static void CutBrokenLinks(const SetPlan& plan)
    {
        Particle* const records = plan.set->Records();
        for (uint32_t k = plan.begin; k < plan.end; ++k) {
            Particle& p = records[k];
            if (p.link != kNoLink && IsLiving(p) && IsBrokenLink(*plan.set, p)) p.link = kNoLink;
        }
    }
};

CFusedPass::CFusedPass() : work_(std::make_unique<Work>()) {}

CFusedPass::~CFusedPass() = default;

void CFusedPass::ReserveThreads(unsigned threads)
{
    std::vector<DeferredWind>& slots = work_->deferred;
    const std::size_t wanted = threads <= 1 ? 0 : std::size_t{threads} * kLookAhead;
    if (slots.size() == wanted) return;
    // Without the slots a walk counts its draws beforehand: slower, the same bits.
    try {
        slots.resize(wanted);
        slots.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        std::vector<DeferredWind>().swap(slots);
    }
}

void CFusedPass::RunSubstep(const ActorList& actors, double time, unsigned threads)
{
    counts_ = PassCounts();
    Entry* e = actors.First();
    while (e) {
        if (e->object->Kind() == PassKind::kOwn) {
            e->object->Update(time);
            e->object->ApplyToConnected();
            e = e->next;
            continue;
        }
        // A group: integrators, then emitters, then the others. Births are given ahead of the
        // walk, so an emitter may follow only integrators and emitters, and the emitters must
        // follow one another. Actors that touch no particle stand anywhere: their Updates run
        // in list order with the others', ahead of the walk.
        enum { kIntegrators, kEmitters, kOthers } phase = kIntegrators;
        Entry* const first = e;
        for (; e && e->object->Kind() != PassKind::kOwn; e = e->next) {
            const PassKind kind = e->object->Kind();
            if (kind == PassKind::kNoParticles) continue;
            if (kind == PassKind::kEmitter) {
                if (phase == kOthers) break;
                phase = kEmitters;
            } else if (kind != PassKind::kIntegrator || phase == kEmitters) {
                phase = kOthers;
            }
        }
        RunGroup(first, e, time, threads);
    }
}

void CFusedPass::Recycle(CParticleSet& set, unsigned threads)
{
    if (!set.Recycle() || set.DeadList().Empty()) return;
    const uint32_t begin = set.DeadBegin(), end = set.DeadEnd();
    const unsigned parts =
        threads <= 1 ? 1 : std::clamp<unsigned>((end - begin + kRangeRecords - 1) / kRangeRecords, 1, kMaxRanges);
    Range* const ranges = work_->ranges;
    Particle* const records = set.Records();
    auto recycle = [&](unsigned r) {
        ListChanges& changes = ranges[r].changes = ListChanges();
        const uint32_t to = begin + static_cast<uint32_t>(uint64_t{end - begin} * (r + 1) / parts);
        for (uint32_t i = begin + static_cast<uint32_t>(uint64_t{end - begin} * r / parts); i < to; ++i) {
            Particle& p = records[i];
            const ParticleState from = p.list;
            if (from == ParticleState::Dead) p.deathTime = kTimeNotSet;
            p.list = p.State();
            changes.Note(i, from, p.list);
        }
    };
    ParallelFor(std::min(threads, parts), parts, recycle);
    ListChanges changes;
    for (unsigned r = 0; r < parts; ++r) changes.Merge(ranges[r].changes);
    set.CommitListChanges(begin, end, changes);
}

void CFusedPass::RunGroup(Entry* first, Entry* last, double time, unsigned threads)
{
    Work& w = *work_;
    // Beyond the fixed limits the actors run one by one.
    if (!w.Plan(first, last)) {
        for (Entry* e = first; e != last; e = e->next) {
            e->object->Update(time);
            e->object->ApplyToConnected();
        }
        return;
    }
    for (Entry* e = first; e != last; e = e->next) e->object->Update(time);
    w.Settle();
    if (!w.NumberDraws(first, last)) {
        for (Entry* e = first; e != last; e = e->next) e->object->ApplyToConnected();
        return;
    }
    w.MakeStraight();
    const auto started = std::chrono::steady_clock::now();
    w.GiveBirths(first, last, threads);
    counts_.birthSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    for (int i = 0; i < w.planCount; ++i) counts_.births += w.plans[i].born.count;
    w.ChooseRanges(threads);
    SetUnitRandomSeed(w.WalkSets(UnitRandomSeed(), threads));
    counts_.walks += w.walks;
}

}  // namespace nimbrel
