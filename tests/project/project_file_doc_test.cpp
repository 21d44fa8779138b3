// docs/project-file.md held against the loader: every block's table lists exactly the keys its
// reader takes, every item type has its section, and the annotated example loads with nothing
// left unused. A section is a "### " heading; its key table is the rows that begin "| `KEY`".
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "editor/particle_object_settings.h"
#include "editor/particle_shader_item.h"
#include "project/project_model_fixture.h"

using namespace nimbrel;
using namespace nimbrel::project_test;

namespace {

struct Doc {
    std::map<std::string, std::vector<std::string>> keys;  // section -> keys in table order
    std::string example;
};

Doc ReadDoc()
{
    std::ifstream in(std::string(NIMBREL_SOURCE_DIR) + "/docs/project-file.md");
    EXPECT_TRUE(in.is_open());
    Doc doc;
    std::string line, section;
    bool inExample = false, exampleDone = false, afterExampleHeading = false;
    while (std::getline(in, line)) {
        if (inExample) {
            if (line == "```") {
                inExample = false;
                exampleDone = true;
            } else {
                doc.example += line + "\n";
            }
            continue;
        }
        if (line.rfind("## ", 0) == 0) afterExampleHeading = line == "## An annotated example";
        if (afterExampleHeading && !exampleDone && line == "```text") inExample = true;
        if (line.rfind("### ", 0) == 0) {
            section.clear();
            for (char c : line.substr(4))
                if (c != '`') section += c;
        } else if (line.rfind("| `", 0) == 0 && !section.empty()) {
            const size_t end = line.find('`', 3);
            if (end != std::string::npos) doc.keys[section].push_back(line.substr(3, end - 3));
        }
    }
    return doc;
}

std::set<std::string> Set(KeyList keys) { return {keys.begin(), keys.end()}; }

}  // namespace

TEST(ProjectFileDoc, EveryBlocksKeysAreDocumentedAndNoOthers)
{
    ProjectModel m;
    std::map<std::string, std::set<std::string>> read = {
        {"The top level", Set(ProjectFileKeys())},
        {"ViewOptions", Set(ViewOptionsKeys())},
        {"ProjectOptions", Set(ProjectOptionsKeys())},
        {"DataBook", Set(CItemTypeTable::DataBookKeys())},
        {"Connections", Set(CItemTypeTable::ConnectionKeys())},
        {"ParticleObject", Set(CParticleObjectSettings::FileKeys())},
        {"LivingColor", Set(CParticleShader::PathKeys())},
    };
    for (auto& page : m.table.Pages()) {
        std::string name = page.name;
        const CProjectItem* item = page.object->CreateInstance(name);
        ASSERT_NE(item, nullptr) << page.name;
        read[page.name] = Set(item->FileKeys());
        EXPECT_FALSE(read[page.name].empty()) << page.name;
    }

    const Doc doc = ReadDoc();
    for (const auto& [block, keys] : read) {
        SCOPED_TRACE(block);
        auto found = doc.keys.find(block);
        ASSERT_NE(found, doc.keys.end()) << "no section \"### " << block << "\" with a key table";
        const std::set<std::string> documented(found->second.begin(), found->second.end());
        EXPECT_EQ(documented.size(), found->second.size()) << "a key is listed twice";
        for (const std::string& key : keys)
            EXPECT_TRUE(documented.count(key)) << "read but not documented: " << key;
        for (const std::string& key : documented)
            EXPECT_TRUE(keys.count(key)) << "documented but not read: " << key;
    }
    for (const auto& [section, keys] : doc.keys)
        EXPECT_TRUE(read.count(section)) << "a key table in \"### " << section << "\", which is no block the loader reads";
}

TEST(ProjectFileDoc, TheAnnotatedExampleLoadsWhole)
{
    const Doc doc = ReadDoc();
    ASSERT_FALSE(doc.example.empty());
    ProjectModel m;
    std::istringstream in(doc.example);
    std::vector<LoadDiagnostic> diagnostics;
    ASSERT_EQ(m.file.Read(in, "example", &diagnostics), LoadResult::kLoaded);
    for (const LoadDiagnostic& d : diagnostics) ADD_FAILURE() << FormatDiagnostic("example", d);
    EXPECT_EQ(m.InstanceNames(),
              (std::vector<std::string>{"Camera/Front", "Particle Group/Sparks", "Fountain Emitter/Jet", "Gravity/Gravity",
                                        "Particle Shader/Glow"}));
    EXPECT_EQ(m.ConnectionNames().size(), 6u);  // three, each completed from the other side
    EXPECT_EQ(m.world.Substeps(), 2u);
    EXPECT_EQ(m.options.stopFrame, 60);
}
