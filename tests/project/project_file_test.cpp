// The project file: the saved text, round trips, the option blocks, the signature, saving
// safely, clearing, and loading damaged or foreign input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "platform/ui/ui_types.h"
#include "project/block_stream.h"
#include "project/program_lists.h"
#include "project/project_model_fixture.h"
#include "simulation/simulation_actor.h"

using namespace nimbrel;
using namespace nimbrel::project_test;

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(text.substr(start, at - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

size_t CountOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The default project plus a gravity and a wind connected to the group: every page type that
// writes keys and connections in one file.
void BuildRichProject(ProjectModel& m)
{
    m.table.BuildDefaultProject();
    CProjectItem* group = m.Page("Particle Group").ActiveInstance();
    for (const char* type : {"Gravity", "Wind"}) {
        std::string name = type;
        CProjectItem* item = m.Page(type).CreateInstance(name);
        group->Connect(*item, true);
        item->Connect(*group, true);
    }
}

const char* const kDefaultHead =
    "NIMBREL 1\r\n"
    "ViewOptions \r\n{\r\n"
    "\tGridSpacing 1\r\n\tGridSize 5\r\n\tViewGrid 1\r\n\tViewAllCollisionShapes 1\r\n"
    "\tViewAllFountains 1\r\n\tViewParticleTails 1\r\n\tViewLoadedObjects 1\r\n"
    "\tColorNormal (200 200 200)\r\n\tColorDynamic (255 255 0)\r\n\tColorStatic (0 0 0)\r\n"
    "\tColorSpecial (0 255 0)\r\n\tColorBackGround (128 128 128)\r\n"
    "}\r\n"
    "ProjectOptions \r\n{\r\n"
    "\tDataPath \"OBJECTS/\"\r\n\tOverSampling 1\r\n\tStartFrame 0\r\n\tStopFrame 0\r\n"
    "}\r\n"
    "DataBook \r\n{\r\n";

}  // namespace

TEST(ProjectFile, DefaultProjectTextAndRoundTrip)
{
    ProjectModel m;
    m.table.BuildDefaultProject();
    const auto path = m.Path("default.prj");
    ASSERT_EQ(m.file.Save(path.string()), SaveResult::kSaved);
    const std::string text = ReadText(path);

    EXPECT_EQ(text.substr(0, std::string(kDefaultHead).size()), kDefaultHead);
    EXPECT_EQ(CountOf(text, "\n"), CountOf(text, "\r\n"));
    EXPECT_EQ(text.substr(text.size() - 3), "}\r\n");
    // Lines are indented by tabs only, one per depth.
    int depth = 0;
    for (const std::string& line : Lines(text)) {
        if (line == "}" || line.find_first_not_of('\t') == line.find('}')) --depth;
        EXPECT_EQ(line.find_first_not_of('\t'), static_cast<size_t>(depth)) << line;
        if (line.back() == '{') ++depth;
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(m.store.Get("ProjectsDirectory"), path.string());

    const auto names = m.InstanceNames();
    const auto connections = m.ConnectionNames();
    ASSERT_EQ(names.size(), 5u);
    ASSERT_EQ(connections.size(), 6u);
    m.hooks.calls.clear();
    ASSERT_EQ(m.file.Load(path.string()), LoadResult::kLoaded);
    EXPECT_EQ(m.hooks.calls, (std::vector<std::string>{"BeforeClear", "AfterReplace"}));
    EXPECT_EQ(m.InstanceNames(), names);
    EXPECT_EQ(m.ConnectionNames(), connections) << "every list comes back in its order";
    for (auto& page : m.table.Pages()) {
        auto* first = page.object->Instances().FirstObject();
        EXPECT_EQ(page.object->ActiveInstance(), first) << page.name;
    }
    EXPECT_TRUE(m.prompts.Records().empty());
    // Saved again, the file is the same to the byte.
    EXPECT_EQ(m.SaveText(), text);
}

TEST(ProjectFile, ALoadedProjectFeedsTheGroupsInTheOrderOfTheSavedOne)
{
    // A fountain connected to two groups gives births to them in connection order; a saved and
    // loaded project must do the same, or its bake would differ from the editor's recording.
    ProjectModel m;
    std::string a = "A", b = "B", f = "Fountain Emitter";
    CProjectItem* first = m.Page("Particle Group").CreateInstance(a);
    CProjectItem* second = m.Page("Particle Group").CreateInstance(b);
    CProjectItem* fountain = m.Page("Fountain Emitter").CreateInstance(f);
    for (CProjectItem* group : {first, second}) {
        fountain->Connect(*group, true);
        group->Connect(*fountain, true);
    }
    auto setOrder = [](CProjectItem& item) {
        std::vector<const CParticleSet*> sets;
        for (const CParticleSet* set : item.Actors().front()->AffectedSets()) sets.push_back(set);
        return sets;
    };
    const std::vector<const CParticleSet*> before = setOrder(*fountain);
    ASSERT_EQ(before, (std::vector<const CParticleSet*>{first->GroupParticleSet(), second->GroupParticleSet()}));
    const std::string text = m.SaveText();
    const auto connections = m.ConnectionNames();

    ASSERT_EQ(m.LoadText(text), LoadResult::kLoaded);
    CProjectItem* loaded = m.Page("Fountain Emitter").FindInstance("Fountain Emitter");
    ASSERT_NE(loaded, nullptr);
    const std::vector<const CParticleSet*> after = setOrder(*loaded);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], m.Page("Particle Group").FindInstance("A")->GroupParticleSet());
    EXPECT_EQ(after[1], m.Page("Particle Group").FindInstance("B")->GroupParticleSet());
    EXPECT_EQ(m.ConnectionNames(), connections);
    EXPECT_EQ(m.SaveText(), text);
}

TEST(ProjectFile, OptionsRoundTripAndPensFollowTheColourTable)
{
    ProjectModel m;
    m.viewing.SetGridSpacing(2.5);
    m.viewing.SetGridSize(12);
    m.viewing.Options().viewGrid = 0;
    m.viewing.Options().viewLoadedObjects = 0;
    m.viewing.SetTableColour(CViewingPreferences::kColourDynamic, MakeRGB(255, 0, 128));
    m.world.SetSubsteps(4);
    m.options.startFrame = -10;
    m.options.stopFrame = 100;
    const std::string text = m.SaveText();
    EXPECT_NE(text.find("\tColorDynamic (255 0 128)\r\n"), std::string::npos);
    // A chosen colour is saved but drawn only after a rebuild.
    EXPECT_EQ(m.viewing.Options().dynamicPen.colour, MakeRGB(255, 255, 0));

    CViewingPreferences defaults;
    m.viewing = defaults;
    m.world.SetSubsteps(1);
    m.options = CProjectOptions{};
    ASSERT_EQ(m.LoadText(text), LoadResult::kLoaded);
    const CViewOptions& o = m.viewing.Options();
    EXPECT_EQ(o.gridSpacing, 2.5);
    EXPECT_EQ(o.gridSize, 12);
    EXPECT_EQ(o.viewGrid, 0u);
    EXPECT_EQ(o.viewLoadedObjects, 0u);
    EXPECT_EQ(o.viewAllFountains, 1u);
    EXPECT_EQ(o.dynamicPen.colour, MakeRGB(255, 0, 128));
    EXPECT_EQ(RedOf(o.dynamicPen.colour), 255u);
    EXPECT_EQ(BlueOf(o.dynamicPen.colour), 128u);
    EXPECT_EQ(o.normalPen.colour, MakeRGB(200, 200, 200));
    EXPECT_EQ(m.world.GridSpacing(), 2.5);
    EXPECT_EQ(m.world.GridSize(), 12);
    EXPECT_EQ(m.world.Substeps(), 4u);
    EXPECT_EQ(m.options.startFrame, -10);
    EXPECT_EQ(m.options.stopFrame, 100);
    EXPECT_EQ(m.SaveText(), text);
}

TEST(ProjectFile, DataPathIsStoredRelativeToTheContentDirectory)
{
    struct Case {
        std::string content, output, stored, restored;
    };
    ProjectModel m;
    const std::string c = m.content.string();
    const std::vector<Case> cases = {
        {c, c + "/Data/Out/", "Data/Out/", c + "/Data/Out/"},
        {c + "/", c + "/Data", "Data", c + "/Data"},
        {c, c + "/", "", c + "/"},
        {"/elsewhere/content", "/other/out/", "/other/out/", "/other/out/"},
        {"C:\\Content\\", "C:\\Content\\Data\\Out\\", "Data\\Out\\", "C:\\Content\\Data\\Out\\"},
        {"C:\\Content", "D:\\Out\\", "D:\\Out\\", "D:\\Out\\"},
    };
    for (const Case& k : cases) {
        m.directories.SetContentDirectory(k.content);
        m.options.outputDirectory = k.output;
        const std::string text = m.SaveText();
        EXPECT_NE(text.find("\tDataPath \"" + k.stored + "\"\r\n"), std::string::npos) << k.output;
        m.options.outputDirectory = "unchanged";
        ASSERT_EQ(m.LoadText(text), LoadResult::kLoaded);
        EXPECT_EQ(m.options.outputDirectory, k.restored) << k.output;
    }
}

TEST(ProjectFile, OptionValuesAsRead)
{
    struct Case {
        std::string line;
        double spacing;
        int32_t size;
        Colour normal;
        uint32_t substeps;
        int32_t start;
    };
    const Colour grey = MakeRGB(200, 200, 200);
    const std::vector<Case> cases = {
        {"GridSpacing 0.25", 0.25, 5, grey, 1, 0},
        {"GridSpacing -2", 0.0, 5, grey, 1, 0},
        {"GridSpacing nan", 1.0, 5, grey, 1, 0},
        {"GridSpacing 1e999", 1.0, 5, grey, 1, 0},
        {"GridSpacing", 1.0, 5, grey, 1, 0},
        {"GridSize 0", 1.0, 1, grey, 1, 0},
        {"GridSize 51", 1.0, 50, grey, 1, 0},
        {"GridSize 4294967295", 1.0, 50, grey, 1, 0},
        {"GridSize many", 1.0, 5, grey, 1, 0},
        {"ColorNormal (255 0 128)", 1.0, 5, MakeRGB(255, 0, 128), 1, 0},
        {"ColorNormal ( 1  2 3 )", 1.0, 5, MakeRGB(1, 2, 3), 1, 0},
        {"ColorNormal (256 0 0)", 1.0, 5, grey, 1, 0},
        {"ColorNormal (1 2)", 1.0, 5, grey, 1, 0},
        {"ColorNormal 1 2 3", 1.0, 5, grey, 1, 0},
        {"OverSampling 0", 1.0, 5, grey, 1, 0},
        {"OverSampling 7", 1.0, 5, grey, 7, 0},
        {"OverSampling -3", 1.0, 5, grey, 1, 0},
        {"OverSampling 4294967296", 1.0, 5, grey, 1, 0},
        {"StartFrame -20", 1.0, 5, grey, 1, -20},
        {"StartFrame 2147483648", 1.0, 5, grey, 1, 0},
        {"StartFrame", 1.0, 5, grey, 1, 0},
    };
    for (const Case& k : cases) {
        ProjectModel m;
        const bool view = k.line.rfind("Grid", 0) == 0 || k.line.rfind("Color", 0) == 0;
        const std::string text = std::string("NIMBREL 1\r\n") + (view ? "ViewOptions" : "ProjectOptions") +
                                 " \r\n{\r\n\t" + k.line + "\r\n}\r\n";
        ASSERT_EQ(m.LoadText(text), LoadResult::kLoaded) << k.line;
        EXPECT_EQ(m.viewing.GridSpacing(), k.spacing) << k.line;
        EXPECT_EQ(m.viewing.GridSize(), k.size) << k.line;
        EXPECT_EQ(m.viewing.Options().normalPen.colour, k.normal) << k.line;
        EXPECT_EQ(m.world.Substeps(), k.substeps) << k.line;
        EXPECT_EQ(m.options.startFrame, k.start) << k.line;
    }
}

TEST(ProjectFile, ForeignKeysAndBlocksAreSkipped)
{
    ProjectModel m;
    const std::string text =
        "NIMBREL 1\r\n"
        "Preamble 1\r\n{\r\nDataBook \r\n{\r\n}\r\n}\r\n"
        "ViewOptions \r\n{\r\n"
        "\tGridSpacing 3\r\n"
        "\tFuturePanel \r\n\t{\r\n\t\tDeep \r\n\t\t{\r\n\t\t\tGridSize 40\r\n\t\t}\r\n\t}\r\n"
        "\tGridSize 7\r\n"
        "\tColorBackGround (10 20 30)\r\n"
        "}\r\n"
        "DataBook \r\n{\r\n"
        "\tAddInstance \"Gravity\" 3 \"G\"\r\n\t{\r\n\t\tFutureKey 1\r\n\t\tStrength 2\r\n\t}\r\n"
        "}\r\n";
    ASSERT_EQ(m.LoadText(text), LoadResult::kLoaded);
    EXPECT_EQ(m.viewing.GridSpacing(), 3.0);
    EXPECT_EQ(m.viewing.GridSize(), 7);
    EXPECT_EQ(m.viewing.Options().backgroundBrush, MakeRGB(10, 20, 30));
    EXPECT_EQ(m.InstanceNames(), (std::vector<std::string>{"Gravity/G"}));
}

TEST(ProjectFile, InputWithoutTheSignatureLeavesTheProjectAlone)
{
    struct Case {
        const char* text;
        LoadResult result;
    };
    const std::vector<Case> cases = {
        {"", LoadResult::kNotAProject},
        {"\r\n\r\n", LoadResult::kNotAProject},
        {"LWSC\r\n1\r\n\r\nFirstFrame 0\r\n", LoadResult::kNotAProject},
        {"nimbrel 1\r\nDataBook \r\n{\r\n}\r\n", LoadResult::kNotAProject},
        {"\x89PNG\r\n\x1a\n\0\0\0", LoadResult::kNotAProject},
        {"NIMBREL 2\r\nFutureBlock \r\n{\r\n}\r\nDataBook \r\n{\r\n}\r\n", LoadResult::kLoadedNewer},
        {"NIMBREL 1\r\n", LoadResult::kLoaded},
    };
    for (const Case& k : cases) {
        ProjectModel m;
        m.table.BuildDefaultProject();
        m.viewing.SetGridSize(9);
        const auto names = m.InstanceNames();
        EXPECT_EQ(m.LoadText(k.text), k.result) << k.text;
        if (k.result == LoadResult::kNotAProject) {
            EXPECT_EQ(m.InstanceNames(), names);
            EXPECT_EQ(m.viewing.GridSize(), 9);
            EXPECT_TRUE(m.hooks.calls.empty());
            ASSERT_EQ(m.prompts.Records().size(), 1u);
            EXPECT_EQ(m.prompts.Records()[0].text, "This is not a project file.");
        } else {
            // A load replaces the project, even one without instances.
            EXPECT_TRUE(m.InstanceNames().empty());
            EXPECT_EQ(m.hooks.calls.size(), 2u);
            EXPECT_EQ(m.prompts.Records().size(), k.result == LoadResult::kLoadedNewer ? 1u : 0u);
        }
    }

    ProjectModel m;
    m.table.BuildDefaultProject();
    EXPECT_EQ(m.file.Load(m.Path("missing.prj").string()), LoadResult::kCannotOpen);
    EXPECT_EQ(m.file.Load(m.temp.path.string()), LoadResult::kCannotOpen);
    EXPECT_EQ(m.table.InstanceCount(), 5u);
    EXPECT_TRUE(m.hooks.calls.empty());
    EXPECT_EQ(m.prompts.Records().size(), 2u);
    EXPECT_FALSE(m.store.Has("ProjectsDirectory") && m.store.Get("ProjectsDirectory").find("missing") != std::string::npos);
}

TEST(ProjectFile, SaveReplacesTheFileOnlyWhenComplete)
{
    ProjectModel m;
    m.table.BuildDefaultProject();
    const auto path = m.Path("p.prj");
    WriteText(path, "old contents");

    EXPECT_EQ(m.file.Save(m.Path("no/such/folder/p.prj").string()), SaveResult::kCannotWrite);
    EXPECT_EQ(m.file.Save(m.temp.path.string()), SaveResult::kCannotWrite);
    EXPECT_EQ(m.prompts.Records().size(), 2u);

    // A file size limit makes the writes fail part-way, as a full disk does.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const SaveResult limited = m.file.Save(path.string());
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(limited, SaveResult::kCannotWrite);
    EXPECT_EQ(ReadText(path), "old contents");

    ASSERT_EQ(m.file.Save(path.string()), SaveResult::kSaved);
    EXPECT_EQ(ReadText(path), m.SaveText());
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m.temp.path))
        if (entry.is_regular_file()) ++files;
    EXPECT_EQ(files, 1u);  // p.prj; no temporary file is left behind (settings are in a folder)
}

TEST(ProjectFile, ClearAsksFirst)
{
    ProjectModel m;
    std::string name = "Gravity";
    m.Page("Gravity").CreateInstance(name);
    m.viewing.SetGridSize(9);

    m.prompts.AnswerMessage(kIdCancel);
    EXPECT_FALSE(m.file.Clear());
    ASSERT_EQ(m.prompts.Records().size(), 1u);
    EXPECT_EQ(m.prompts.Records()[0].text, "Clear Project?");
    EXPECT_EQ(m.prompts.Records()[0].buttons, MessageButtons::kOkCancel);
    EXPECT_EQ(m.InstanceNames(), (std::vector<std::string>{"Gravity/Gravity"}));
    EXPECT_TRUE(m.hooks.calls.empty());

    m.prompts.AnswerMessage(kIdOk);
    EXPECT_TRUE(m.file.Clear());
    EXPECT_EQ(m.table.InstanceCount(), 5u);
    EXPECT_EQ(m.Page("Gravity").Instances().Count(), 0u);
    EXPECT_EQ(m.hooks.calls, (std::vector<std::string>{"BeforeClear", "AfterReplace"}));
    EXPECT_EQ(m.viewing.GridSize(), 9);  // clearing keeps the viewing preferences
}

TEST(ProjectFile, FileDialogsStartAtTheLastProject)
{
    ProjectModel m;
    m.table.BuildDefaultProject();
    const auto path = m.Path("chosen.prj");
    m.prompts.ChooseFiles({path.string()});
    ASSERT_TRUE(m.file.SaveWithDialog());
    const FileDialogRequest& save = m.prompts.Records().back().file;
    EXPECT_TRUE(save.save);
    EXPECT_EQ(save.filter, "Projects (*.prj)|*.prj|All Files (*.*)|*.*||");
    EXPECT_EQ(save.defaultExtension, ".prj");
    EXPECT_EQ(save.flags, unsigned(kFileOverwritePrompt | kFilePathMustExist | kFileHideReadOnly));

    m.prompts.CancelFileDialog();
    EXPECT_FALSE(m.file.LoadWithDialog());
    const FileDialogRequest& open = m.prompts.Records().back().file;
    EXPECT_FALSE(open.save);
    EXPECT_TRUE(open.flags & kFileMustExist);
    EXPECT_EQ(open.fileName, "chosen.prj");
    EXPECT_EQ(open.initialFolder, m.temp.path.string() + "/");
    EXPECT_TRUE(m.hooks.calls.empty());
}

TEST(ProjectFile, ASavedProjectCutAtEveryLineLoadsWhatItHolds)
{
    ProjectModel m;
    BuildRichProject(m);
    const std::vector<std::string> lines = Lines(m.SaveText());
    std::string prefix;
    for (size_t k = 0; k <= lines.size(); ++k) {
        const LoadResult r = m.LoadText(prefix);
        if (k == 0) {
            EXPECT_EQ(r, LoadResult::kNotAProject);
        } else {
            EXPECT_EQ(r, LoadResult::kLoaded) << k;
            EXPECT_EQ(m.table.InstanceCount(), CountOf(prefix, "AddInstance")) << k;
        }
        if (k < lines.size()) prefix += lines[k] + "\r\n";
    }
    EXPECT_EQ(m.table.InstanceCount(), 7u);
    EXPECT_EQ(m.ConnectionNames().size(), 10u);
}

TEST(ProjectFile, DamagedInputLoadsWhatCameBeforeTheDamage)
{
    // Each case replaces the marker line in a project of one group, one damaged instance and a
    // wind after it; `windRead` tells whether the wind is still reached.
    struct Case {
        std::string damage;
        bool windRead;
    };
    const std::string longName(10000, 'n');
    std::vector<Case> cases = {
        {"\tAddInstance \"Particle Group\" 2 \"H\"\r\n\t{\r\n\t\tNumParticles 4294967296\r\n\t}\r\n", true},
        {"\tAddInstance \"Particle Group\" 2 \"H\"\r\n\t{\r\n\t\tNumParticles -5\r\n\t}\r\n", true},
        {"\tAddInstance \"Particle Group\" 2 \"H\"\r\n\t{\r\n\t\tNumParticles\r\n\t\tRecycle\r\n\t}\r\n", true},
        {"\tAddInstance \"Fountain Emitter\" 2 \"F\"\r\n\t{\r\n\t\tBirthRate nan\r\n\t\tBirthSpeed 1e999 -1e999\r\n"
         "\t\tSize (nan nan nan)\r\n\t\tSpreadAngle -1 1e999\r\n\t\tShapeType\r\n\t}\r\n", true},
        {"\tAddInstance \"Gravity\" 2 \"V\"\r\n\t{\r\n\t\tStrength 1e999\r\n\t\tBoundingRadius -1\r\n"
         "\t\tRotation (nan 0 0)\r\n\t}\r\n", true},
        {"\tAddInstance \"Camera\" 2 \"C\"\r\n\t{\r\n\t\tZoom -1e999\r\n\t\tPosition (1e999 0\r\n\t\tProjection 7\r\n\t}\r\n", true},
        {"\tAddInstance \"Death Wish\" 2 \"D\"\r\n\t{\r\n\t\tDeathMethod NEVER nan\r\n\t\tProbability -4\r\n"
         "\t\tPreDeathDuration nan\r\n\t}\r\n", true},
        {"\tAddInstance \"Collision Detection\" 2 \"K\"\r\n\t{\r\n\t\tElasticity nan\r\n\t\tCollisionColor (1 2\r\n"
         "\t\tShapeType ??\r\n\t\tSize (-1 -1 -1)\r\n\t}\r\n", true},
        {"\tAddInstance \"Particle Shader\" 2 \"S\"\r\n\t{\r\n\t\tLivingColor ColorEnvelope\r\n\t\t{\r\n"
         "\t\t\tNumKeys -1\r\n\t\t\tKey nan (1 2 3 4)\r\n\t\t\tKey 1e999 (300 0 0 0)\r\n\t\t\tKey\r\n\t\t}\r\n"
         "\t\tVariableType\r\n\t\tCollisionDuration nan\r\n\t\tCollisionShading 4294967296\r\n\t}\r\n", true},
        {"\tAddInstance \"Particle Shader\" 2 \"S\"\r\n\t{\r\n\t\tLivingColor ColorEnvelope\r\n\t\tNumKeys 2\r\n\t}\r\n",
         false},  // the path block opened on a line that was no "{" takes the instance's "}"
        {"\tAddInstance \"Gravity\" 2 \"" + longName + "\"\r\n\t{\r\n\t}\r\n", true},
        {"\tAddInstance\r\n\tAddInstance \"Gravity\"\r\n\tStrange\r\n\t{\r\n\t}\r\n", true},
        {"\t}\r\n", false},                         // ends the DataBook early
        {"}\r\n}\r\n", false},                      // and a stray one at the top
        {"\t{\r\n", false},                         // a block that never closes swallows the rest
    };
    // The largest count asks for more memory than the machine has; the group is left empty.
    cases.push_back({"\tAddInstance \"Particle Group\" 2 \"H\"\r\n\t{\r\n\t\tNumParticles 4294967295\r\n\t}\r\n", true});
    for (const Case& k : cases) {
        ProjectModel m;
        const std::string text =
            "NIMBREL 1\r\nDataBook \r\n{\r\n"
            "\tAddInstance \"Particle Group\" 1 \"G\"\r\n\t{\r\n\t\tNumParticles 10\r\n\t}\r\n" +
            k.damage +
            "\tAddInstance \"Wind\" 3 \"After\"\r\n\t{\r\n\t}\r\n"
            "\tConnections \r\n\t{\r\n\t\tStandard 1 3\r\n\t\tStandard 3 1\r\n\t}\r\n"
            "}\r\n";
        ASSERT_EQ(m.LoadText(text), LoadResult::kLoaded) << k.damage.substr(0, 80);
        EXPECT_EQ(m.Page("Particle Group").Instances().First()->name, "G") << k.damage.substr(0, 80);
        const bool windRead = m.Page("Wind").Instances().Count() == 1;
        EXPECT_EQ(windRead, k.windRead) << k.damage.substr(0, 80);
        if (windRead && k.windRead) {
            EXPECT_TRUE(m.Page("Wind").Instances().FirstObject()->IsConnected(
                *m.Page("Particle Group").Instances().FirstObject()));
        }
        // What was loaded can be saved and loaded again.
        const std::string again = m.SaveText();
        EXPECT_EQ(m.LoadText(again), LoadResult::kLoaded);
    }
}

TEST(ProjectOptions, BrowseTakesTheChosenFolderAndRemembersIt)
{
    ProjectModel m;
    const std::string before = m.options.outputDirectory;

    m.prompts.CancelFileDialog();
    EXPECT_FALSE(m.options.BrowseOutputDirectory(m.directories, m.prompts));
    const FileDialogRequest& request = m.prompts.Records().back().file;
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.title, "Browse for Path");
    EXPECT_EQ(request.fileName, "(none)");
    EXPECT_EQ(request.initialFolder, before);
    EXPECT_EQ(m.options.outputDirectory, before);

    // The name typed in the dialog is cut off; Windows-style paths keep their backslash.
    for (const std::string& chosen : {m.Path("out/(none)").string(), std::string("C:\\Content\\Data\\x.lwo")}) {
        m.prompts.ChooseFiles({chosen});
        ASSERT_TRUE(m.options.BrowseOutputDirectory(m.directories, m.prompts));
        const std::string folder = chosen.substr(0, chosen.find_last_of("/\\") + 1);
        EXPECT_EQ(m.options.outputDirectory, folder);
        EXPECT_EQ(m.store.Get("EffectsDirectory"), folder);
    }

    m.prompts.ChooseFiles({m.Path("elsewhere/(none)").string()});
    ASSERT_TRUE(BrowseContentDirectory(m.directories, m.prompts));
    EXPECT_EQ(m.store.Get("ContentDirectory"), m.Path("elsewhere/").string());
}
