// The project file: the saved text, round trips, the option blocks, the signature, saving
// safely, clearing, and loading damaged or foreign input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <sys/resource.h>

#include <functional>

#include "editor/fountain_emitter_item.h"
#include "editor/particle_group_item.h"
#include "platform/ui/ui_types.h"
#include "platform/layout/scene_reader.h"
#include "platform/layout/stand_in_host.h"
#include "project/block_stream.h"
#include "project/layout_items.h"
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

TEST(ProjectFile, ABadVersionOrLoneCarriageReturnsAreNamedAsDamage)
{
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"NIMBREL\r\nDataBook \r\n{\r\n}\r\n", "the signature \"NIMBREL\" has no version number"},
        {"NIMBREL x\r\n", "the version \"x\" after \"NIMBREL\" is not a whole number"},
        {"NIMBREL -1\n", "the version \"-1\" after \"NIMBREL\" is not a whole number"},
        {"NIMBREL 1\rDataBook\r{\r}\r", "the lines end in a lone carriage return (CR); the file needs LF or CR LF line ends"},
    };
    for (const auto& c : cases) {
        ProjectModel m;
        m.table.BuildDefaultProject();
        std::vector<LoadDiagnostic> diagnostics;
        std::istringstream in(c.text);
        EXPECT_EQ(m.file.Read(in, "p.prj", &diagnostics), LoadResult::kDamaged) << c.text;
        ASSERT_EQ(diagnostics.size(), 1u) << c.text;
        EXPECT_EQ(diagnostics[0].line, 1u);
        EXPECT_EQ(diagnostics[0].text, c.problem);
        EXPECT_EQ(m.table.InstanceCount(), 5u);  // the project is kept
    }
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

TEST(ProjectFile, AReadOnlyFileIsReplacedOnlyWhenTheUserSaysSo)
{
    ProjectModel m;
    m.table.BuildDefaultProject();
    const auto path = m.Path("locked.prj");
    WriteText(path, "mine");
    ::chmod(path.c_str(), 0444);
    m.prompts.AnswerMessage(kIdNo);
    EXPECT_EQ(m.file.Save(path.string()), SaveResult::kKept);
    ASSERT_EQ(m.prompts.Records().size(), 1u);
    EXPECT_EQ(m.prompts.Records()[0].text, "\"" + path.string() + "\" is read-only. Replace it?");
    EXPECT_EQ(m.prompts.Records()[0].buttons, MessageButtons::kYesNo);
    EXPECT_EQ(ReadText(path), "mine");
    m.prompts.AnswerMessage(kIdYes);
    EXPECT_EQ(m.file.Save(path.string()), SaveResult::kSaved);
    EXPECT_EQ(ReadText(path), m.SaveText());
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

TEST(ProjectFile, ASavedProjectCutAtEveryLineIsRefusedUnlessItsBlocksAreClosed)
{
    ProjectModel m;
    BuildRichProject(m);
    const std::vector<std::string> lines = Lines(m.SaveText());
    std::string prefix;
    int depth = 0;
    for (size_t k = 0; k <= lines.size(); ++k) {
        // Each cut is loaded over the whole project, which a refusal must leave alone.
        ProjectModel fresh;
        BuildRichProject(fresh);
        std::vector<LoadDiagnostic> diagnostics;
        std::istringstream in(prefix);
        const LoadResult r = fresh.file.Read(in, "p.prj", &diagnostics);
        if (k == 0) {
            EXPECT_EQ(r, LoadResult::kNotAProject);
        } else if (depth == 0) {
            EXPECT_EQ(r, LoadResult::kLoaded) << k;
            EXPECT_EQ(fresh.table.InstanceCount(), CountOf(prefix, "AddInstance")) << k;
            EXPECT_TRUE(diagnostics.empty()) << k;
        } else {
            EXPECT_EQ(r, LoadResult::kDamaged) << k;
            EXPECT_EQ(fresh.table.InstanceCount(), 7u) << k;
            EXPECT_TRUE(fresh.hooks.calls.empty()) << k;
            ASSERT_EQ(diagnostics.size(), 1u) << k;
            EXPECT_EQ(diagnostics[0].line, k) << k;  // the last line there is
            EXPECT_EQ(diagnostics[0].text.rfind("the file ends inside ", 0), 0u) << diagnostics[0].text;
            ASSERT_EQ(fresh.prompts.Records().size(), 1u);
            EXPECT_EQ(fresh.prompts.Records()[0].text.rfind("p.prj:" + std::to_string(k) + ": the file ends inside ", 0),
                      0u)
                << fresh.prompts.Records()[0].text;
        }
        if (k < lines.size()) {
            prefix += lines[k] + "\r\n";
            if (lines[k].find_first_not_of('\t') == lines[k].find('{')) ++depth;
            if (lines[k].find_first_not_of('\t') == lines[k].find('}')) --depth;
        }
    }
    ASSERT_EQ(m.LoadText(prefix), LoadResult::kLoaded);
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

TEST(ProjectFile, DamagedBlocksAreRefusedNamingTheFileTheLineAndTheBlock)
{
    // The DataBook of a group and a fountain, each case damaged at its end.
    const std::string head =
        "NIMBREL 1\r\n"                                            // 1
        "DataBook \r\n"                                            // 2
        "{\r\n"                                                    // 3
        "\tAddInstance \"Particle Group\" 1 \"G\"\r\n"             // 4
        "\t{\r\n"                                                  // 5
        "\t\tNumParticles 10\r\n"                                  // 6
        "\t}\r\n"                                                  // 7
        "\tAddInstance \"Fountain Emitter\" 2 \"FE1\"\r\n"         // 8
        "\t{\r\n"                                                  // 9
        "\t\tBirthRate 5\r\n";                                     // 10
    struct Case {
        const char* what;
        std::string tail;
        std::string message;  // after "FILE:"
    };
    const Case cases[] = {
        {"cut inside an instance", "",
         "10: the file ends inside Fountain Emitter \"FE1\" (opened at line 9), inside DataBook (opened at line 3)"},
        {"cut inside a nested block", "\t\tParticleObject \r\n\t\t{\r\n\t\t\tType 0",
         "13: the file ends inside ParticleObject (opened at line 12), inside Fountain Emitter \"FE1\" (opened at line 9), "
         "inside DataBook (opened at line 3)"},
        {"a \"}\" too many", "\t}\r\n}\r\n}\r\n",
         "13: \"}\" closes no block; the last one, DataBook (opened at line 3), was closed at line 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectModel m;
        m.table.BuildDefaultProject();
        m.viewing.SetGridSize(9);
        const auto names = m.InstanceNames();
        const auto path = m.Path("damaged.prj");
        WriteText(path, head + c.tail);

        std::vector<LoadDiagnostic> diagnostics;
        EXPECT_EQ(m.file.Load(path.string(), &diagnostics), LoadResult::kDamaged);
        ASSERT_EQ(diagnostics.size(), 1u);
        EXPECT_EQ(FormatDiagnostic(path.string(), diagnostics[0]), path.string() + ":" + c.message);
        // "Load Project..." says the same and keeps the current project.
        m.prompts.ChooseFiles({path.string()});
        EXPECT_FALSE(m.file.LoadWithDialog());
        EXPECT_EQ(m.prompts.Records().back().text,
                  path.string() + ":" + c.message + ".\n\nThe project was not loaded; the current project is kept.");
        EXPECT_EQ(m.InstanceNames(), names);
        EXPECT_EQ(m.viewing.GridSize(), 9);
        EXPECT_TRUE(m.hooks.calls.empty());
        EXPECT_FALSE(m.store.Get("ProjectsDirectory").find("damaged") != std::string::npos);
    }
}

TEST(ProjectFile, LinesNotUsedAreReportedWithTheirLineAndTheValuesKept)
{
    const std::string text =
        "NIMBREL 1\r\n"                                                      // 1
        "ViewOptions \r\n{\r\n"                                              // 2, 3
        "\tGridSize 7\r\n"                                                   // 4
        "\tGridSpacin 2\r\n"                                                 // 5
        "\tColorNormal (1 2 300)\r\n"                                        // 6
        "}\r\n"                                                              // 7
        "DataBook \r\n{\r\n"                                                 // 8, 9
        "\tAddInstance \"Gravityy\" 1 \"G\"\r\n\t{\r\n\t\tStrength 2\r\n\t}\r\n"  // 10-13
        "\tAddInstance \"Particle Group\" 2 \"PG\"\r\n\t{\r\n"              // 14, 15
        "\t\tNumParticles 4294967296\r\n"                                    // 16
        "\t\tNumParticles -5\r\n"                                            // 17
        "\t\tNumParticles 1e20\r\n"                                          // 18
        "\t\tParticleObject \r\n\t\t{\r\n\t\t\tTipe 2\r\n\t\t}\r\n"          // 19-22
        "\t}\r\n"                                                            // 23
        "\tAddInstance \"Fountain Emitter\" 3 \"FE1\"\r\n\t{\r\n"           // 24, 25
        "\t\tBirtRate 5\r\n"                                                 // 26
        "\t\tFutureBlock \r\n\t\t{\r\n\t\t\tBirthRate 9\r\n\t\t}\r\n"        // 27-30
        "\t\tBirthRate 12\r\n"                                               // 31
        "\t\tBirthSpeed 1\r\n"                                               // 32
        "\t}\r\n"                                                            // 33
        "\tConnections \r\n\t{\r\n"                                          // 34, 35
        "\t\tStandard 3 2\r\n\t\tStandard 2 3\r\n"                          // 36, 37
        "\t\tStandard 3 9\r\n"                                               // 38
        "\t\tLink 2 3\r\n"                                                   // 39
        "\t}\r\n"                                                            // 40
        "}\r\n";                                                             // 41
    const std::vector<std::string> expected = {
        "p.prj:5: unknown key \"GridSpacin\" in ViewOptions ignored",
        "p.prj:6: value \"(1 2 300)\" of ColorNormal in ViewOptions refused (expected three numbers from 0 to 255 in "
        "parentheses)",
        "p.prj:10: unknown item type \"Gravityy\" skipped",
        "p.prj:16: value \"4294967296\" of NumParticles in Particle Group \"PG\" refused (expected a whole number from 0 "
        "to 4294967295)",
        "p.prj:17: value \"-5\" of NumParticles in Particle Group \"PG\" refused (expected a whole number from 0 to "
        "4294967295)",
        "p.prj:18: value \"1e20\" of NumParticles in Particle Group \"PG\" refused (expected a whole number from 0 to "
        "4294967295)",
        "p.prj:21: unknown key \"Tipe\" in the ParticleObject block of Particle Group \"PG\" ignored",
        "p.prj:26: unknown key \"BirtRate\" in Fountain Emitter \"FE1\" ignored",
        "p.prj:27: unknown key \"FutureBlock\" in Fountain Emitter \"FE1\" ignored",
        "p.prj:32: value \"1\" of BirthSpeed in Fountain Emitter \"FE1\" refused (expected two numbers)",
        "p.prj:38: connection \"3 9\" names no item read from this file: ignored",
        "p.prj:39: unknown key \"Link\" in Connections ignored",
    };
    ProjectModel m;
    const auto path = m.Path("p.prj");
    WriteText(path, text);
    std::vector<LoadDiagnostic> diagnostics;
    ASSERT_EQ(m.file.Load(path.string(), &diagnostics), LoadResult::kLoaded);
    std::vector<std::string> shown;
    for (const LoadDiagnostic& d : diagnostics) shown.push_back(FormatDiagnostic("p.prj", d));
    EXPECT_EQ(shown, expected);

    // What was read is kept; the refused values leave the defaults.
    EXPECT_EQ(m.viewing.GridSize(), 7);
    EXPECT_EQ(m.InstanceNames(), (std::vector<std::string>{"Particle Group/PG", "Fountain Emitter/FE1"}));
    auto* group = static_cast<CParticleGroup*>(m.Page("Particle Group").FindInstance("PG"));
    EXPECT_EQ(group->GroupParticleSet()->Capacity(), 1000u);
    auto* fountain = static_cast<CFountainEmitterItem*>(m.Page("Fountain Emitter").FindInstance("FE1"));
    EXPECT_EQ(fountain->Emitter().Parameters().birthRate, 12.0);
    EXPECT_TRUE(fountain->IsConnected(*group));

    // The editor shows them in one message after loading.
    ASSERT_EQ(m.prompts.Records().size(), 1u);
    const std::string& message = m.prompts.Records()[0].text;
    EXPECT_EQ(message.rfind("\"" + path.string() + "\" was loaded, but some of its lines were not used:\nline 5: ", 0), 0u)
        << message;
    EXPECT_EQ(CountOf(message, "\nline "), expected.size());
}

TEST(ProjectFile, ExamplesAndSavedProjectsLoadWithNothingLeftUnused)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(NIMBREL_SOURCE_DIR) + "/examples"))
        if (entry.path().extension() == ".prj") files.push_back(entry.path().string());
    ASSERT_FALSE(files.empty());
    ProjectModel saved;
    BuildRichProject(saved);
    for (const char* type : {"Collision Detection", "Particle Group"}) {
        std::string name = type;
        saved.Page(type).CreateInstance(name);
    }
    files.push_back(saved.Path("rich.prj").string());
    ASSERT_EQ(saved.file.Save(files.back()), SaveResult::kSaved);
    for (const std::string& file : files) {
        // An example made for a scene of its own (the same name, ".lws") is loaded against it.
        CStandInHost host;
        const std::filesystem::path scene = std::filesystem::path(file).replace_extension(".lws");
        if (std::filesystem::exists(scene)) {
            SceneDescription description;
            std::string error;
            ASSERT_TRUE(ReadSceneFile(scene.string(), description, error)) << error;
            FillStandInHost(description, host);
            host.Install();
            FillLayoutItemList();
        }
        ProjectModel m;
        std::vector<LoadDiagnostic> diagnostics;
        EXPECT_TRUE(Loaded(m.file.Load(file, &diagnostics))) << file;
        EmptyLayoutItemList();
        for (const LoadDiagnostic& d : diagnostics) ADD_FAILURE() << FormatDiagnostic(file, d);
        EXPECT_TRUE(m.prompts.Records().empty()) << file;
    }
}

TEST(ProjectFile, LongValuesRoundTripAndWhatCannotBeStoredIsRefused)
{
    ProjectModel m;
    m.table.BuildDefaultProject();
    // Paths outside the content folder are stored whole.
    const std::string longDir = "/elsewhere/" + std::string(4000, 'd') + "/";
    const std::string shortDir = "/elsewhere/" + std::string(302 - 12, 'o') + "/";
    const std::string source = "/objects/" + std::string(3000, 's') + ".lwo";
    const std::string longName = std::string(3000, 'n') + " with spaces ";
    auto* group = static_cast<CParticleGroup*>(m.Page("Particle Group").ActiveInstance());
    group->ObjectSettings().polygonSourceFile = source;
    group->ObjectSettings().subObjectFiles = {source + "2", "/x/a \"quoted\" name.lwo"};
    m.Page("Particle Group").RenameInstance(*group, longName);
    for (const std::string& dir : {shortDir, longDir}) {
        SCOPED_TRACE(dir.size());
        m.options.outputDirectory = dir;
        const auto path = m.Path("long.prj");
        ASSERT_EQ(m.file.Save(path.string()), SaveResult::kSaved);
        ProjectModel back;
        std::vector<LoadDiagnostic> diagnostics;
        ASSERT_EQ(back.file.Load(path.string(), &diagnostics), LoadResult::kLoaded);
        EXPECT_TRUE(diagnostics.empty());
        EXPECT_EQ(back.options.outputDirectory, dir);
        auto* loaded = static_cast<CParticleGroup*>(back.Page("Particle Group").Instances().FirstObject());
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->Name(), longName);
        EXPECT_EQ(loaded->ObjectSettings().polygonSourceFile, source);
        EXPECT_EQ(loaded->ObjectSettings().subObjectFiles, group->ObjectSettings().subObjectFiles);
        EXPECT_EQ(back.ConnectionNames().size(), m.ConnectionNames().size());
    }

    // What a project file cannot hold is refused with a message, and the old file is kept.
    const auto path = m.Path("kept.prj");
    ASSERT_EQ(m.file.Save(path.string()), SaveResult::kSaved);
    const std::string old = ReadText(path);
    struct Case {
        const char* what;
        std::function<void()> spoil, mend;
        std::string message;
    };
    const Case cases[] = {
        {"a quote in a name", [&] { m.Page("Particle Group").RenameInstance(*group, "G\"1"); },
         [&] { m.Page("Particle Group").RenameInstance(*group, "G1"); },
         "the name of Particle Group \"G\"1\" holds a double quote, which a project file cannot store"},
        {"a line break in a path", [&] { m.options.outputDirectory = "/out\n/"; },
         [&] { m.options.outputDirectory = "/out/"; },
         "the value of DataPath holds a line break, which a project file cannot store"},
        {"a path ending in a quote", [&] { group->ObjectSettings().polygonSourceFile = "/x\""; },
         [&] { group->ObjectSettings().polygonSourceFile.clear(); },
         "the value of PolygonSourceFile in Particle Group \"G1\" begins or ends with a double quote, which a project "
         "file cannot store"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.mend();
        c.spoil();
        m.prompts.ClearRecords();
        EXPECT_EQ(m.file.Save(path.string()), SaveResult::kCannotStore);
        ASSERT_EQ(m.prompts.Records().size(), 1u);
        EXPECT_EQ(m.prompts.Records()[0].text, "The project cannot be saved to \"" + path.string() + "\": " + c.message + ".");
        EXPECT_EQ(ReadText(path), old);
        c.mend();
    }
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m.temp.path))
        if (entry.is_regular_file()) ++files;
    EXPECT_EQ(files, 2u);  // long.prj and kept.prj; no temporary file is left
}
