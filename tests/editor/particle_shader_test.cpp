// Particle shader: colouring by age, speed and acceleration, the collision fade, the keys with
// the nested path block, the page's strip and editor labels, and the world's actor list as
// collision shading is switched while connected.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editor/controller_test_support.h"
#include "editor/particle_shader_page.h"
#include "project/program_lists.h"
#include "simulation/simulation_world.h"

using namespace nimbrel;
using namespace nimbrel::test_support;

namespace {

constexpr uint32_t RGBA(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return PackColour(r, g, b, a); }

// The listed actors, integrator included, in running order.
std::vector<const CSimulationActor*> Listed(const CSimulationWorld& world)
{
    std::vector<const CSimulationActor*> out;
    for (auto& e : world.Actors()) out.push_back(e.object);
    return out;
}

}  // namespace

TEST(ParticleShader, ColoursLivingParticlesByTheChosenVariable)
{
    CColorByVariable colouring;
    CColorPath& path = colouring.Path();
    path.Clear();
    path.Insert(0.0, RGBA(255, 0, 0, 255));
    path.RecomputeSegments();
    TestGroup g;
    colouring.Update(30.0);
    for (uint32_t i = 0; i < 3; ++i) Bear(g.set, i, static_cast<float>(10 * i));
    g.set.RebuildLists();
    colouring.ApplyToSet(g.set);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(g.set.Records()[i].colour, RGBA(255, 0, 0, 255)) << i;
    EXPECT_EQ(g.set.Records()[3].colour, kInitialParticleColour) << "unborn particles are left alone";

    path.Clear();
    path.Insert(0.0, RGBA(0, 0, 0, 255));
    path.Insert(10.0, RGBA(200, 100, 50, 255));
    path.RecomputeSegments();
    const struct {
        int32_t variable;
        float birth;
        Vector3D velocity, acceleration;
        uint32_t colour;
    } cases[] = {
        {kShadeByAge, 25.0f, {}, {}, RGBA(100, 50, 25, 255)},   // age 5
        {kShadeByAge, 10.0f, {}, {}, RGBA(200, 100, 50, 255)},  // age 20
        {kShadeByAge, 31.0f, {}, {}, RGBA(0, 0, 0, 255)},       // age -1: the first key
        {kShadeBySpeed, 0.0f, {3, 4, 0}, {}, RGBA(100, 50, 25, 255)},
        {kShadeByAcceleration, 0.0f, {3, 4, 0}, {0, 0, 2.5}, RGBA(50, 25, 12, 255)},
    };
    for (const auto& c : cases) {
        colouring.SetVariable(c.variable);
        Particle& p = Bear(g.set, 0, c.birth);
        p.velocity = c.velocity;
        p.acceleration = c.acceleration;
        g.set.RebuildLists();
        colouring.ApplyToSet(g.set);
        EXPECT_EQ(p.colour, c.colour) << c.variable << " " << c.birth;
    }
    colouring.SetVariable(kShadeByAge);
    g.set.Records()[1].deathTime = 29.0f;  // born at 10: dying particles are coloured too
    g.set.RebuildLists();
    colouring.ApplyToSet(g.set);
    EXPECT_EQ(g.set.Records()[1].colour, RGBA(200, 100, 50, 255));
    colouring.SetVariable(7);
    EXPECT_EQ(colouring.Variable(), kShadeByAge) << "an unknown variable is ignored";

    path.Clear();
    colouring.ApplyToSet(g.set);
    EXPECT_EQ(g.set.Records()[0].colour, 0u) << "a path without keys gives colour 0";
}

TEST(ParticleShader, CollisionShadingFadesFromTheCollisionColour)
{
    const uint32_t blue = RGBA(0, 0, 255, 255), red = RGBA(255, 0, 0, 0), three = RGBA(3, 3, 3, 3);
    const struct {
        const char* name;
        double duration, time;
        uint32_t own, hitColour, colour;
    } cases[] = {
        {"half way", 0.5, 1.25, blue, red, RGBA(127, 0, 127, 127)},
        {"at the collision", 0.5, 1.0, blue, red, red},
        {"at the end", 0.5, 1.5, blue, red, blue},
        {"after the end", 0.5, 1.6, blue, red, blue},
        {"before the collision time", 0.5, 0.99, blue, red, red},
        {"duration 0", 0.0, 1.0, blue, red, blue},
        // Only the share is a float: a blend of equal colours in float arithmetic gave 2 here.
        {"equal colours at share 0.0010002", 0.5, 1.0 + 0.0010002 * 0.5, three, three, three},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCollisionShading shading;
        shading.SetDuration(c.duration);
        shading.Update(c.time);
        TestGroup g;
        Particle& hit = Bear(g.set, 0, 0.0f);
        hit.colour = c.own;
        hit.collisionTime = 1.0f;
        hit.collisionColour = c.hitColour;
        Particle& untouched = Bear(g.set, 1, 0.0f);
        untouched.colour = blue;
        untouched.collisionColour = red;
        g.set.RebuildLists();
        shading.ApplyToSet(g.set);
        EXPECT_EQ(hit.colour, c.colour);
        EXPECT_EQ(untouched.colour, blue) << "no collision, no shading";
    }
}

// The fade blends two channels at a time in vector registers; the per-channel formula it must
// match bit for bit, over shares before, within and after the duration.
TEST(ParticleShader, CollisionShadingMatchesThePerChannelBlendExactly)
{
    const auto plain = [](uint32_t own, uint32_t hit, double since, double duration) {
        if (since > duration) return own;
        const double share = since / duration;
        const double a = share > 0.0 ? static_cast<double>(static_cast<float>(share)) : 0.0;
        const double b = 1.0 - a;
        uint32_t out = 0;
        for (int ch = 0; ch < 4; ++ch) {
            double v = a * ((own >> (8 * ch)) & 0xFF) + b * ((hit >> (8 * ch)) & 0xFF);
            if (v > 255.0) v = 255.0;
            out |= static_cast<uint32_t>(v) << (8 * ch);
        }
        return out;
    };
    uint32_t seed = 777;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    TestGroup g;
    Particle& p = Bear(g.set, 0, 0.0f);
    g.set.RebuildLists();
    for (double duration : {0.01, 0.5, 3.0}) {
        CCollisionShading shading;
        shading.SetDuration(duration);
        for (int i = 0; i < 4000; ++i) {
            const double time = 10.0 + duration * (static_cast<double>(next() % 1400) / 1000.0 - 0.1);
            shading.Update(time);
            const uint32_t own = i % 5 == 0 ? 0xFFFFFFFFu : next(), hit = i % 7 == 0 ? own : next();
            p.colour = own;
            p.collisionColour = hit;
            p.collisionTime = 10.0f;
            shading.ApplyToSet(g.set);
            ASSERT_EQ(p.colour, plain(own, hit, time - 10.0, duration)) << duration << " " << time;
        }
    }
}

TEST(ParticleShader, KeysRoundTripWithThePathBlock)
{
    CParticleShader s;
    s.Path().Clear();
    s.Path().Insert(2.5, RGBA(255, 128, 0, 255));
    s.Path().Insert(0.0, RGBA(0, 0, 0, 255));
    s.Path().RecomputeSegments();
    s.Colouring().SetVariable(kShadeBySpeed);
    s.SetCollisionShadingOn(false);
    s.Shading().SetDuration(0.25);
    const std::string text = WrittenKeys(s);
    EXPECT_EQ(text,
              "LivingColor ColorEnvelope\r\n{\r\n\tNumKeys 2\r\n\tKey 0 (0 0 0 255)\r\n\tKey 2.5 (255 128 0 255)\r\n}\r\n"
              "VariableType SPEED\r\nCollisionShading 0\r\nCollisionDuration 0.25\r\n");
    CParticleShader loaded;
    EXPECT_EQ(ReadKeys(loaded, "Other 1\r\n" + text), BS_END_OF_FILE);
    EXPECT_EQ(WrittenKeys(loaded), text);
    EXPECT_EQ(loaded.Path().Evaluate(1.25), RGBA(127, 64, 0, 255)) << "segments are recomputed after the block";

    // Another word after "LivingColor" leaves the path alone and its block is skipped; an
    // unknown variable word is ignored.
    CParticleShader other;
    ReadKeys(other, "LivingColor Gradient\r\n{\r\n\tKey 5 (1 2 3 4)\r\n}\r\nVariableType speed\r\nCollisionDuration 2\r\n");
    ASSERT_EQ(other.Path().KeyCount(), 1u);
    EXPECT_EQ(other.Path().Evaluate(5.0), kDefaultPathColour);
    EXPECT_EQ(other.Colouring().Variable(), kShadeByAge);
    EXPECT_EQ(other.Shading().Duration(), 2.0);

    // Inside the block a key of an equal value and an unreadable key are dropped.
    CParticleShader dup;
    ReadKeys(dup, "LivingColor ColorEnvelope\r\n{\r\n\tNumKeys 3\r\n\tKey 1 (1 1 1 1)\r\n\tKey 1 (2 2 2 2)\r\n"
                  "\tKey x (3 3 3 3)\r\n\tKey 4 (9 9 9)\r\n}\r\nVariableType ACCELERATION\r\n");
    ASSERT_EQ(dup.Path().KeyCount(), 1u);
    EXPECT_EQ(dup.Path().Key(0).colour, RGBA(1, 1, 1, 1));
    EXPECT_EQ(dup.Colouring().Variable(), kShadeByAcceleration);
    EXPECT_TRUE(dup.CollisionShadingOn());
}

TEST(ParticleShader, PageLabelsAndStripRange)
{
    EXPECT_STREQ(CParticleShaderPage::LabelsForVariable(kShadeByAge).title, "Age Variant Path Editor");
    EXPECT_STREQ(CParticleShaderPage::LabelsForVariable(kShadeBySpeed).axisName, "Speed");
    EXPECT_STREQ(CParticleShaderPage::LabelsForVariable(kShadeByAcceleration).axisName, "Accel.");

    const struct {
        std::vector<double> keys;
        double start, end;
    } cases[] = {
        {{}, 0, 5}, {{0}, 0, 5}, {{1, 3}, 1, 3}, {{7}, 7, 12},
    };
    for (const auto& c : cases) {
        CColorPath path;
        path.Clear();
        for (double k : c.keys) path.Insert(k, 0u);
        double start = -1, end = -1;
        CParticleShaderPage::StripRangeOf(path, start, end);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

// Switching collision shading while connected keeps the world's list and both actors' sets
// consistent, through deletion of the group and of the shader (meant for the sanitizer build).
TEST(ParticleShader, SwitchingShadingWhileConnectedKeepsWorldAndSetsConsistent)
{
    CSimulationWorld world;
    CParticleShaderPage page;
    page.SetWorld(&world);
    auto group = std::make_unique<TestGroup>(2);
    TestGroup stray(2);
    world.AddSet(group->set);
    world.AddSet(stray.set);

    std::string name = "Particle Shader";
    auto* s = static_cast<CParticleShader*>(page.CreateInstance(name));
    ASSERT_NE(s, nullptr);
    EXPECT_NE(InstanceRegistry().FindByName("Particle Shader: Particle Shader"), nullptr);
    const CSimulationActor* integrator = &world.Integrator();
    EXPECT_EQ(Listed(world), (std::vector<const CSimulationActor*>{integrator, &s->Colouring(), &s->Shading()}));
    page.SetActiveInstance(name);
    page.ToggleConnection(*group, true);
    page.ToggleConnection(stray, true);
    EXPECT_TRUE(s->Shading().Affects(group->set));

    s->Path().Clear();
    s->Path().Insert(0.0, RGBA(0, 0, 255, 255));
    s->Path().RecomputeSegments();
    const auto collide = [&] {
        world.SetTime(1.0);
        Particle& p = Bear(group->set, 0, 1.0f);
        p.collisionTime = 1.0f;
        p.collisionColour = RGBA(255, 0, 0, 0);
        group->set.RebuildLists();
        world.Advance(0.25);
        return group->set.Records()[0].colour;
    };
    EXPECT_EQ(collide(), RGBA(127, 0, 127, 127));

    page.ClickUseCollisionShading(false);
    EXPECT_EQ(Listed(world), (std::vector<const CSimulationActor*>{integrator, &s->Colouring()}));
    EXPECT_TRUE(s->Shading().Affects(group->set)) << "connections still reach the unlisted actor";
    EXPECT_EQ(collide(), RGBA(0, 0, 255, 255)) << "collided particles keep the path's colour";

    page.ClickUseCollisionShading(true);
    EXPECT_EQ(Listed(world), (std::vector<const CSimulationActor*>{integrator, &s->Colouring(), &s->Shading()}));
    EXPECT_EQ(collide(), RGBA(127, 0, 127, 127));

    // The group goes while shading is off: both actors forget it.
    page.ClickUseCollisionShading(false);
    group->DisconnectAll();
    world.RemoveSet(group->set);
    group.reset();
    EXPECT_TRUE(s->Colouring().AffectedSets().size() == 1 && s->Shading().AffectedSets().size() == 1);

    // A set the world dropped while shading was off is not walked once it is back on.
    world.RemoveSet(stray.set);
    EXPECT_TRUE(s->Shading().Affects(stray.set));
    page.ClickUseCollisionShading(true);
    EXPECT_FALSE(s->Shading().Affects(stray.set));
    world.Advance(0.1);

    // A shader loaded with shading off is unlisted once the page applies its instances.
    std::string second = "Particle Shader";
    auto* loaded = static_cast<CParticleShader*>(page.CreateInstance(second));
    ASSERT_NE(loaded, nullptr);
    ReadKeys(*loaded, "CollisionShading 0\r\n");
    page.ApplyAll(0.0);
    EXPECT_EQ(world.Find(loaded->Shading()), nullptr);
    EXPECT_NE(world.Find(loaded->Colouring()), nullptr);

    page.RemoveAllInstances();
    EXPECT_EQ(Listed(world), (std::vector<const CSimulationActor*>{integrator}));
    EXPECT_TRUE(stray.Connections().empty());
    world.Advance(0.1);
}
