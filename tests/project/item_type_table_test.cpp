// CItemTypeTable: the pages in type order, the DataBook block (instances, numbers,
// connections), the default project and clearing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include <sstream>

#include "project/block_stream.h"
#include "project/program_lists.h"
#include "project/project_model_fixture.h"

using namespace nimbrel;
using namespace nimbrel::project_test;

namespace {

// Writes the DataBook body of the model.
std::string DataBookText(CItemTypeTable& table)
{
    std::ostringstream out;
    BlockStream writer(out);
    table.WriteDataBook(writer);
    return out.str();
}

// Reads a DataBook body (as if the block had been opened) and returns ReadDataBook's result.
int ReadDataBookText(CItemTypeTable& table, const std::string& body)
{
    std::istringstream in("{\r\n" + body + "}\r\n");
    BlockStream reader(in);
    reader.OpenBlock();
    return table.ReadDataBook(reader);
}

CProjectItem* Create(CItemPage& page, const char* name)
{
    std::string n = name;
    return page.CreateInstance(n);
}

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(ItemTypeTable, PagesInTypeOrderAndLookUp)
{
    ProjectModel m;
    std::vector<std::string> names;
    for (auto& e : m.table.Pages()) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Camera", "Particle Group", "Collision Detection", "Death Wish",
                                               "Fountain Emitter", "Gravity", "Particle Shader", "Wind"}));
    for (size_t i = 0; i < m.table.Count(); ++i) EXPECT_EQ(m.table.PageAt(i)->World(), &m.world);

    EXPECT_EQ(m.table.FindType("gravity"), nullptr);  // case-sensitive
    CItemPage* gravity = m.table.SelectType("Gravity");
    ASSERT_NE(gravity, nullptr);
    EXPECT_EQ(m.table.CurrentType(), gravity);
    EXPECT_EQ(m.table.SelectType("Nothing"), nullptr);
    EXPECT_EQ(m.table.CurrentType(), gravity);
}

TEST(ItemTypeTable, DefaultProjectHasFiveInstancesAroundTheGroup)
{
    ProjectModel m;
    m.table.BuildDefaultProject();
    EXPECT_EQ(m.InstanceNames(), (std::vector<std::string>{"Camera/Camera", "Particle Group/NBGROUP",
                                                           "Death Wish/Death Wish", "Fountain Emitter/Fountain Emitter",
                                                           "Particle Shader/Particle Shader"}));
    CProjectItem* group = m.Page("Particle Group").ActiveInstance();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Connections().size(), 3u);
    for (const char* type : {"Death Wish", "Fountain Emitter", "Particle Shader"}) {
        CProjectItem* item = m.Page(type).ActiveInstance();
        ASSERT_NE(item, nullptr) << type;
        EXPECT_TRUE(item->IsConnected(*group) && group->IsConnected(*item)) << type;
    }
    EXPECT_NE(m.Page("Camera").ActiveInstance(), nullptr);
    EXPECT_EQ(m.Page("Gravity").ActiveInstance(), nullptr);
    // The group's particle set and the connected actors are in the world.
    EXPECT_EQ(m.world.Sets().size(), 1u);

    m.table.ClearAllInstances();
    EXPECT_EQ(m.table.InstanceCount(), 0u);
    EXPECT_TRUE(m.world.Sets().empty());
    EXPECT_EQ(m.world.Actors().Count(), 1u);  // the integrator stays
    EXPECT_EQ(ParticleGroupList().Count(), 0u);
    EXPECT_EQ(InstanceRegistry().Count(), 0u);
    EXPECT_EQ(CameraSourceList().Count(), 0u);
}

TEST(ItemTypeTable, EachConnectionIsWrittenFromBothSidesAndReadBack)
{
    ProjectModel m;
    CProjectItem* group = Create(m.Page("Particle Group"), "G");
    CProjectItem* gravity = Create(m.Page("Gravity"), "Gravity");
    m.Page("Gravity").SetActiveInstance("Gravity");
    m.Page("Gravity").ToggleConnection(*group, true);
    const std::string g = std::to_string(group->Number()), v = std::to_string(gravity->Number());

    const std::string text = DataBookText(m.table);
    EXPECT_NE(text.find("\tStandard " + g + " " + v + "\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tStandard " + v + " " + g + "\r\n"), std::string::npos) << text;
    EXPECT_EQ(CountOf(text, "Standard "), 2u);

    m.table.ClearAllInstances();
    EXPECT_EQ(ReadDataBookText(m.table, text), BS_END_OF_BLOCK);
    EXPECT_EQ(m.ConnectionNames(), (std::vector<std::string>{"G -> Gravity", "Gravity -> G"}));
    // The loaded items carry the numbers of the file.
    EXPECT_EQ(std::to_string(m.Page("Particle Group").ActiveInstance()->Number()), g);
    EXPECT_EQ(std::to_string(m.Page("Gravity").ActiveInstance()->Number()), v);
}

TEST(ItemTypeTable, ReadSkipsWhatItCannotUse)
{
    ProjectModel m;
    const std::string body =
        "AddInstance \"Teleporter\" 7 \"T\"\r\n{\r\nStrength 5\r\n{\r\nNested 1\r\n}\r\n}\r\n"
        "AddInstance \"Gravity\" 8\r\n{\r\nStrength 9\r\n}\r\n"          // no name: line ignored
        "AddInstance \"Gravity\" 9 \"Kept\"\r\n{\r\n}\r\n"
        "AddInstance \"Particle Group\" 10 \"G\"\r\n{\r\n}\r\n"
        "AddInstance \"Camera\" 11 \"Cam\"\r\n{\r\n}\r\n"
        "AddInstance \"Particle Group\" 12 G\"x\r\n{\r\nNumParticles 3\r\n}\r\n"  // a quote in the name
        "SomethingElse 1\r\n"
        "Connections \r\n{\r\n"
        "Standard 9 10\r\n"         // from one side only: completed
        "Standard 10 77\r\n"        // no item has 77
        "Standard 11 10\r\n"        // a camera cannot act on a group
        "Standard 10 11\r\n"
        "Standard 9 9\r\n"          // not with itself
        "Standard 9\r\n"
        "Other 9 10\r\n"
        "}\r\n";
    EXPECT_EQ(ReadDataBookText(m.table, body), BS_END_OF_BLOCK);
    EXPECT_EQ(m.InstanceNames(), (std::vector<std::string>{"Camera/Cam", "Particle Group/G", "Gravity/Kept"}));
    EXPECT_EQ(m.ConnectionNames(), (std::vector<std::string>{"G -> Kept", "Kept -> G"}));
    // Every page's first instance is active; pages without instances have none.
    EXPECT_EQ(m.Page("Gravity").ActiveInstance()->Name(), "Kept");
    EXPECT_EQ(m.Page("Camera").ActiveInstance()->Name(), "Cam");
    EXPECT_EQ(m.Page("Wind").ActiveInstance(), nullptr);
    // Removing the camera and then the rest leaves nothing behind.
    m.table.ClearAllInstances();
    EXPECT_EQ(m.table.InstanceCount(), 0u);
}

TEST(ItemTypeTable, NumbersStayUniqueAfterALoad)
{
    ProjectModel m;
    const std::string body =
        "AddInstance \"Particle Group\" 5000 \"G\"\r\n{\r\n}\r\n"
        "AddInstance \"Gravity\" 5001 \"A\"\r\n{\r\n}\r\n"
        "AddInstance \"Wind\" 5000 \"Twin\"\r\n{\r\n}\r\n"      // a number already taken
        "AddInstance \"Wind\" x12 \"Odd\"\r\n{\r\n}\r\n"        // not a number
        "Connections \r\n{\r\nStandard 5000 5001\r\nStandard 5001 5000\r\n}\r\n";
    ASSERT_EQ(ReadDataBookText(m.table, body), BS_END_OF_BLOCK);
    std::vector<uint32_t> numbers;
    for (auto& page : m.table.Pages())
        for (auto& e : page.object->Instances()) numbers.push_back(e.object->Number());
    ASSERT_EQ(numbers.size(), 4u);
    EXPECT_EQ(numbers[0], 5000u);
    EXPECT_EQ(numbers[1], 5001u);
    EXPECT_NE(numbers[2], 5000u);
    EXPECT_EQ(std::set<uint32_t>(numbers.begin(), numbers.end()).size(), 4u);
    EXPECT_EQ(m.ConnectionNames(), (std::vector<std::string>{"G -> A", "A -> G"}));  // "Twin" is not G

    // An item created now gets a number no loaded item has; connect it, save, load again.
    CProjectItem* fresh = Create(m.Page("Gravity"), "B");
    EXPECT_GT(fresh->Number(), 5001u);
    CProjectItem* group = m.Page("Particle Group").ActiveInstance();
    group->Connect(*fresh, true);
    fresh->Connect(*group, true);
    const std::string saved = DataBookText(m.table);
    m.table.ClearAllInstances();
    ASSERT_EQ(ReadDataBookText(m.table, saved), BS_END_OF_BLOCK);
    EXPECT_THAT(m.ConnectionNames(), ::testing::UnorderedElementsAre("G -> A", "G -> B", "A -> G", "B -> G"));
}
