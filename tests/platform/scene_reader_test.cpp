// Scene files read into the stand-in host: items and names, straight and spline motions
// (against values worked out apart from the code), both forms of motion blocks, parent chains
// with a pivot, targets, the end behaviours, and the refusal of malformed scenes.
#include "platform/layout/scene_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "geometry/rotation.h"
#include "platform/layout/stand_in_host.h"
#include "support/test_helpers.h"

namespace nimbrel {
namespace {

using test::ExpectNear;

constexpr double kPi = 3.14159265358979323846;

std::string DataFile(const char* name) { return std::string(NIMBREL_SOURCE_DIR) + "/tests/data/scenes/" + name; }

// A scene file read into a fresh host, which is installed for the item service.
class SceneHost {
public:
    explicit SceneHost(const char* file)
    {
        std::string error;
        ok = ReadSceneFile(DataFile(file), scene, error);
        EXPECT_TRUE(ok) << error;
        ids = FillStandInHost(scene, host);
        if (scene.framesPerSecond) host.SetFrameRate(*scene.framesPerSecond);
        host.Install();
    }
    HostItemID Id(const char* name) const
    {
        for (size_t i = 0; i < scene.items.size(); ++i)
            if (scene.items[i].name == name) return ids[i];
        ADD_FAILURE() << "no item " << name;
        return nullptr;
    }
    Vector3D Axis(HostItemID item, int code, double time) const
    {
        double out[3] = {0, 0, 0};
        static_cast<const HostItemInfo*>(LookUpHostGlobal(NB_GLOBAL_ITEM_INFO))->param(item, code, time, out);
        return {out[0], out[1], out[2]};
    }

    bool ok = false;
    SceneDescription scene;
    CStandInHost host;
    std::vector<HostItemID> ids;
};

Vector3D Unit(Vector3D v)
{
    Normalize(v);
    return v;
}

TEST(SceneReaderTest, ItemsWithTwoLinearKeys)
{
    SceneHost s("linear.lws");
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.scene.version, 1);
    EXPECT_EQ(s.host.FrameRate(), 25.0);
    ASSERT_EQ(s.scene.items.size(), 3u);
    // The object is named by its file; the version-1 camera, which no line names, is "Camera".
    const auto* info = static_cast<const HostItemInfo*>(LookUpHostGlobal(NB_GLOBAL_ITEM_INFO));
    EXPECT_STREQ(info->name(info->first(NB_ITEM_OBJECT, nullptr)), "Ship");
    EXPECT_STREQ(info->name(info->first(NB_ITEM_LIGHT, nullptr)), "Sun");
    EXPECT_STREQ(info->name(info->first(NB_ITEM_CAMERA, nullptr)), "Camera");

    // Frame 25 of 0..50: half way; rotations are degrees in the file, radians in the host.
    const HostItemID ship = s.Id("Ship");
    ExpectNear(s.host.PositionAt(ship, 1.0), {5, 10, -15});
    ExpectNear(s.host.RotationAt(ship, 1.0), {kPi / 4, kPi / 8, 0});
    ExpectNear(s.Axis(ship, NB_PARAM_WORLD_POSITION, 0.4), {2, 4, -6});
    ExpectNear(s.host.PositionAt(ship, -1.0), {0, 0, 0});
    ExpectNear(s.host.PositionAt(ship, 2.4), {10, 20, -30});  // stop: the last key holds

    ExpectNear(s.Axis(s.Id("Sun"), NB_PARAM_FORWARD, 0.0), {0, -1, 0});  // pitched 90 degrees down
    ExpectNear(s.host.PositionAt(s.Id("Camera"), 0.0), {0, 2, -8});
}

TEST(SceneReaderTest, TcbMotionBetweenKeysInBothForms)
{
    // From tests/data/scenes/tcb_table.py, a separate implementation of the published
    // Kochanek-Bartels formula (uneven key spacing, the end-key rule): frame, x.
    const double table[][2] = {
        {2.5, 0.99565}, {5, 2.5684}, {7, 3.6633184}, {13, 3.9880384}, {18, 2.57736817777778},
        {22, 1.3348096}, {26.5, 1.922185}, {29, 5.17136},
    };
    for (const char* file : {"tcb.lws", "tcb_v3.lws"}) {
        SCOPED_TRACE(file);
        SceneHost s(file);
        ASSERT_TRUE(s.ok);
        const HostItemID swing = s.Id("Swing");
        for (const auto& row : table) EXPECT_NEAR(s.host.PositionAt(swing, row[0] / 30.0).x, row[1], 1e-9) << row[0];
        // Through the keys themselves.
        EXPECT_NEAR(s.host.PositionAt(swing, 10.0 / 30.0).x, 4.0, 1e-12);
        EXPECT_NEAR(s.host.PositionAt(swing, 25.0 / 30.0).x, 1.0, 1e-12);
    }
}

TEST(SceneReaderTest, ParentChainWithPivotAndScale)
{
    // Arm at (1 0 0), scale 2, pivot (0 0 2), heading 0 to 90 degrees over the first second;
    // Hand at (0 0 3) in the Arm's space; Lamp at (0 1 0) in the Hand's space.
    SceneHost s("chain.lws");
    ASSERT_TRUE(s.ok);
    const HostItemID arm = s.Id("Arm"), hand = s.Id("Hand"), lamp = s.Id("Lamp");
    EXPECT_EQ(s.host.Parent(hand), arm);
    EXPECT_EQ(s.host.Parent(lamp), hand);

    // The pivot point stays where the Arm's position puts it; the children hang from the
    // Arm's own space: (point - pivot) scaled, turned, moved.
    const double r = std::sqrt(0.5);
    for (double t : {0.0, 0.5, 1.0}) ExpectNear(s.host.PositionAt(arm, t), {1, 0, 0});
    ExpectNear(s.host.PositionAt(hand, 0.0), {1, 0, 2});
    ExpectNear(s.host.PositionAt(hand, 0.5), {1 + 2 * r, 0, 2 * r});
    ExpectNear(s.host.PositionAt(hand, 1.0), {3, 0, 0});
    ExpectNear(s.host.PositionAt(lamp, 0.0), {1, 2, 2});
    ExpectNear(s.host.PositionAt(lamp, 1.0), {3, 2, 0});
    // The axes come out as directions, without the scale.
    ExpectNear(s.Axis(lamp, NB_PARAM_FORWARD, 1.0), {1, 0, 0});
    ExpectNear(s.Axis(lamp, NB_PARAM_RIGHT, 1.0), {0, 0, -1});
    ExpectNear(s.Axis(hand, NB_PARAM_WORLD_POSITION, 0.5), {1 + 2 * r, 0, 2 * r});
}

TEST(SceneReaderTest, TargetsTurnTheItemTowardsThem)
{
    // Ball: (0 0 0) at frame 0, (10 0 0) at 10, (0 10 0) at 20. The camera at (0 0 -10) banked
    // 30 degrees; the spot at (0 0 -10) in the space of a rig turned 90 degrees.
    SceneHost s("target.lws");
    ASSERT_TRUE(s.ok);
    const HostItemID ball = s.Id("Ball"), camera = s.Id("Camera"), spot = s.Id("Spot");
    EXPECT_EQ(s.host.Target(camera), ball);
    ExpectNear(s.host.RotationAt(camera, 1.0), {kPi / 4, 0, kPi / 6});
    ExpectNear(s.host.RotationAt(camera, 2.0), {0, -kPi / 4, kPi / 6});
    ExpectNear(s.host.PositionAt(spot, 0.0), {-10, 0, 0});
    for (double t : {0.0, 0.5, 1.5, 2.0}) {
        SCOPED_TRACE(t);
        const Vector3D towards = Unit(s.host.PositionAt(ball, t) - s.host.PositionAt(spot, t));
        ExpectNear(s.Axis(spot, NB_PARAM_FORWARD, t), towards);
        ExpectNear(s.Axis(camera, NB_PARAM_FORWARD, t), Unit(s.host.PositionAt(ball, t) - Vector3D(0, 0, -10)));
    }
}

// A channel keyed 0 at the first and 10 at the second key, straight, one unit apart.
std::string BehaviorScene(int version, const std::string& behavior)
{
    if (version == 1)
        return "LWSC\n1\nLoadObject a.lwo\nObjectMotion (unnamed)\n 1\n 2\n 0\n 0 1 0 0 0\n 10\n 10 1 0 0 0\n"
               "EndBehavior " + behavior + "\n";
    return "LWSC\n3\nLoadObjectLayer 1 a.lwo\nObjectMotion\nNumChannels 1\nChannel 0\n{ Envelope\n 2\n"
           " Key 0 0 3 0 0 0 0 0 0\n Key 10 1 3 0 0 0 0 0 0\n Behaviors " + behavior + "\n}\n";
}

TEST(SceneReaderTest, EndBehaviors)
{
    struct Case {
        int version;
        const char* behavior;
        double at;  // frames in version 1 (30 a second), seconds later
        double x;
    };
    const Case cases[] = {
        {1, "0", 15, 0},      // reset: 0 after the last key
        {1, "1", 15, 10},     // stop: the last key holds
        {1, "2", 15, 5},      // repeat
        {1, "2", 27, 7},
        {1, "1", -5, 0},      // before the first key the first key holds
        {3, "1 0", 1.5, 0},   // reset after
        {3, "2 2", 2.25, 2.5},
        {3, "3 3", -0.25, 2.5},  // oscillate: backwards through the keys
        {3, "3 3", 1.25, 7.5},
        {3, "1 4", 2.5, 25},     // offset repeat: each pass starts where the last ended
        {3, "5 5", 1.5, 15},     // linear: on along the end slope
        {3, "5 5", -0.5, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + c.behavior + " at " + std::to_string(c.at));
        std::istringstream in(BehaviorScene(c.version, c.behavior));
        SceneDescription scene;
        std::string error;
        ASSERT_TRUE(ReadScene(in, "b.lws", scene, error)) << error;
        ASSERT_EQ(scene.items.size(), 1u);
        EXPECT_NEAR(scene.items[0].motion.channels[ItemMotion::kX].Evaluate(c.at), c.x, 1e-12);
    }
}

TEST(SceneReaderTest, MalformedScenesAreRefusedWithFileAndLine)
{
    const std::string head = "LWSC\n1\n\nLoadObject a.lwo\n";  // the object is on line 4
    const std::string key = " 0 0 0 0 0 0 1 1 1\n 0 0 0 0 0\n";
    const std::string motion = "ObjectMotion (unnamed)\n 9\n 1\n" + key;  // lines 5 to 9
    struct Case {
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"", "s.lws:1: not a scene file"},
        {"LWSX\n1\n", "s.lws:1: not a scene file"},
        {"LWSC\n6\n", "s.lws:2: unknown scene version 6"},
        {"LWSC\nthree\n", "s.lws:2: 'three' is not a scene version"},
        // More keys announced than given: the count's line.
        {head + "ObjectMotion (unnamed)\n 9\n 3\n" + key + key + "EndBehavior 1\n",
         "s.lws:7: ObjectMotion announces 3 keys but gives 2"},
        {"LWSC\n3\nAddNullObject N\nObjectMotion\nNumChannels 1\nChannel 0\n{ Envelope\n 2\n Key 0 0 0 0 0 0 0 0 0\n}\n",
         "s.lws:8: the envelope announces 2 keys but gives 1"},
        {"LWSC\n3\nAddNullObject N\nObjectMotion\nNumChannels 1\nChannel 0\n{ Envelope\n 1\n Key 0 0 0\n Key 1 1 0\n}\n",
         "s.lws:10: the envelope announces 1 keys but gives more"},
        // Cut off by the end of the file: the block's line.
        {head + "ObjectMotion (unnamed)\n 9\n 2\n" + key, "s.lws:5: the ObjectMotion block is cut off"},
        {"LWSC\n3\nAddNullObject N\nObjectMotion\nNumChannels 2\nChannel 0\n{ Envelope\n 1\n Key 0 0 0\n",
         "s.lws:6: the channel begun here is cut off"},
        {head + "Plugin DisplacementHandler 1 X\nSomething 1\n", "s.lws:5: the Plugin begun here is cut off"},
        {head + "{ Envelope\n 1\n", "s.lws:5: the block begun here is cut off"},
        // Parents and targets that do not exist, and loops.
        {head + motion + "ParentObject 2\n", "s.lws:10: ParentObject 2: there is no such object (the scene has 1 object)"},
        {"LWSC\n3\nAddNullObject N\nParentItem 20000000\n", "s.lws:4: ParentItem 20000000: there is no such light"},
        {"LWSC\n3\nAddNullObject N\nTargetItem 90000000\n", "s.lws:4: TargetItem 90000000 names no object"},
        {head + "ParentObject 1\n", "s.lws:5: 'a' cannot be the parent of itself"},
        {head + "ParentObject 2\nAddNullObject B\nParentObject 3\nAddNullObject C\nParentObject 1\n",
         "s.lws:5: the parents form a loop: 'a' -> 'B' -> 'C' -> 'a'"},
        // Numbers that are not finite.
        {head + "ObjectMotion (unnamed)\n 9\n 1\n 0 nan 0 0 0 0 1 1 1\n 0 0 0 0 0\n", "s.lws:8: 'nan' is not a finite number"},
        {head + "PivotPoint 0 1e999 0\n", "s.lws:5: '1e999' is not a finite number"},
        {"LWSC\n1\nFramesPerSecond inf\n", "s.lws:3: 'inf' is not a finite number"},
        {"LWSC\n1\nFramesPerSecond 0\n", "s.lws:3: FramesPerSecond wants a rate above 0"},
        {"LWSC\n1\nFramesPerSecond 1e308\n", "s.lws:3: FramesPerSecond 1e308 lies outside 0.001 to 1000 frames a second"},
        {"LWSC\n1\nFramesPerSecond 1e-300\n", "s.lws:3: FramesPerSecond 1e-300 lies outside 0.001 to 1000 frames a second"},
        {"LWSC\n3\nAddNullObject N\nObjectMotion\nNumChannels 1\nChannel 0\n{ Envelope\n 1\n Key 0 -inf 0\n}\n",
         "s.lws:9: '-inf' is not a finite number"},
        // Keys that do not fit their block.
        {head + "ObjectMotion (unnamed)\n 9\n 1\n 0 0 0\n 0 0 0 0 0\n", "s.lws:8: a key of 9 channels has 3 values"},
        {head + "ObjectMotion (unnamed)\n 9\n 1\n" + " 0 0 0 0 0 0 1 1 1\n 0 0\n",
         "s.lws:9: a key wants its frame, linear flag, tension, continuity and bias"},
        {"LWSC\n1\nObjectMotion (unnamed)\n", "s.lws:3: ObjectMotion without an object before it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        SceneDescription scene;
        std::string error;
        EXPECT_FALSE(ReadScene(in, "s.lws", scene, error));
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
    }

    std::string error;
    SceneDescription scene;
    EXPECT_FALSE(ReadSceneFile(DataFile("missing.lws"), scene, error));
    EXPECT_NE(error.find("missing.lws: cannot be read"), std::string::npos) << error;
}

TEST(SceneReaderTest, LaterVersionsAndWhatIsPassedOver)
{
    // Item ids before names, CR LF line ends, a plug-in block and a bone whose keywords are
    // not the object's.
    const std::string text =
        "LWSC\r\n5\r\n\r\nLoadObjectLayer 1 10000000 Objects/Space Ship.lwo\r\n"
        "Plugin DisplacementHandler 1 X\r\nParentItem 10000005\r\nEndPlugin\r\n"
        "AddBone 40000000\r\nBoneName Wing\r\nBoneMotion\r\nNumChannels 1\r\nChannel 0\r\n{ Envelope\r\n 1\r\n"
        " Key 9 0 0 0 0 0 0 0 0\r\n Behaviors 1 1\r\n}\r\nParentItem 40010000\r\nPivotPosition 5 5 5\r\n"
        "AddNullObject 10000001 Null Two\r\nParentItem 40000000\r\n"
        "AddLight 20000000\r\nLightName Key Light\r\nAddCamera 30000000\r\nCameraName Main Camera\r\n"
        "TargetItem 10000001\r\n";
    std::istringstream in(text);
    SceneDescription scene;
    std::string error;
    ASSERT_TRUE(ReadScene(in, "v5.lws", scene, error)) << error;
    ASSERT_EQ(scene.items.size(), 4u);
    EXPECT_EQ(scene.items[0].name, "Space Ship");
    EXPECT_EQ(scene.items[0].pivot, Vector3D());
    EXPECT_EQ(scene.items[0].parent, -1);
    EXPECT_EQ(scene.items[1].name, "Null Two");
    EXPECT_EQ(scene.items[1].parent, 0);  // a bone's item rides with the bone's object
    EXPECT_EQ(scene.items[2].name, "Key Light");
    EXPECT_EQ(scene.items[2].type, NB_ITEM_LIGHT);
    EXPECT_EQ(scene.items[3].name, "Main Camera");
    EXPECT_EQ(scene.items[3].target, 1);
    EXPECT_FALSE(scene.framesPerSecond);
}

TEST(SceneReaderTest, HostRefusesParentLoopsAndSelfTargets)
{
    CStandInHost host;
    const HostItemID a = host.AddItem(NB_ITEM_OBJECT, "A");
    const HostItemID b = host.AddItem(NB_ITEM_OBJECT, "B");
    EXPECT_TRUE(host.SetParent(b, a));
    EXPECT_FALSE(host.SetParent(a, b));
    EXPECT_FALSE(host.SetParent(a, a));
    EXPECT_FALSE(host.SetTarget(a, a));
    EXPECT_TRUE(host.SetTarget(a, b));  // a target hanging from its item: still answered
    host.SetKey(b, 0, {0, 0, 5}, {});
    host.SetKey(a, 0, {1, 0, 0}, {});
    EXPECT_TRUE(std::isfinite(host.RotationAt(a, 0).x));
    host.RemoveItem(a);
    EXPECT_EQ(host.Parent(b), nullptr);  // a removed parent is none
    ExpectNear(host.PositionAt(b, 0), {0, 0, 5});
}

TEST(SceneReaderTest, AParentChainInAnyOrderIsLinkedWhole)
{
    // Items that name a later item, an earlier one, or form a long chain: every link is made,
    // and the host still refuses a loop.
    SceneDescription scene;
    const int n = 5000;
    for (int i = 0; i < n; ++i) {
        SceneItem item;
        item.name = "N" + std::to_string(i);
        // Even items hang from the next odd one, odd items from the item before them.
        item.parent = i % 2 == 0 ? (i + 1 < n ? i + 1 : -1) : i - 1 - (i > 1 ? 1 : 0);
        scene.items.push_back(item);
    }
    scene.items[1].parent = -1;
    CStandInHost host;
    const std::vector<HostItemID> ids = FillStandInHost(scene, host);
    ASSERT_EQ(ids.size(), static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int p = scene.items[static_cast<size_t>(i)].parent;
        EXPECT_EQ(host.Parent(ids[static_cast<size_t>(i)]), p >= 0 ? ids[static_cast<size_t>(p)] : nullptr) << i;
    }
    EXPECT_FALSE(host.SetParent(ids[1], ids[n - 1]));
}

}  // namespace
}  // namespace nimbrel
