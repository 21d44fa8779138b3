// The module file loaded as a host loads it: what it exports and nothing more, the descriptor
// checks that refuse a wrong file, the version the activation refuses, two activations that
// open and close the editor's window, one editor kept between them, and a shutdown that leaves
// no thread behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "host_api/module_interface.h"
#include "platform/layout/module_host.h"
#include "platform/layout/stand_in_host.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

const char* const kModule = NIMBREL_MODULE_FILE;

std::vector<std::string> g_messages;
std::vector<int> g_outcomes;

void OnMessage(int kind, const char* text) { g_messages.push_back(std::to_string(kind) + ":" + text); }
void OnFinished(int outcome) { g_outcomes.push_back(outcome); }

size_t ThreadCount()
{
    size_t n = 0;
    for (auto it = fs::directory_iterator("/proc/self/task"); it != fs::directory_iterator(); ++it) ++n;
    return n;
}

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ModuleHostTest : public ::testing::Test {
protected:
    ModuleHostTest() : folder_(fs::temp_directory_path() / ("nimbrel_module_host_" + std::to_string(getpid())))
    {
        fs::create_directories(folder_ / "settings");
        host_.SetContentDirectory(folder_.string());
        host_.Install();
        options_.settingsFolder = settings_.c_str();
        options_.message = &OnMessage;
        options_.finished = &OnFinished;
        host_.SetEditorOptions(&options_);
        g_messages.clear();
        g_outcomes.clear();
    }
    ~ModuleHostTest() override
    {
        host_.Uninstall();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // A screenshot of the module's current project, through an activation.
    std::string Screenshot(CModuleHost& module, const std::string& name)
    {
        const std::string file = (folder_ / name).string();
        options_.screenshot = file.c_str();
        EXPECT_EQ(module.Activate(&CStandInHost::Global), NB_AFUNC_OK);
        options_.screenshot = nullptr;
        return ReadAll(file);
    }

    fs::path folder_;
    std::string settings_ = (folder_ / "settings").string();
    CStandInHost host_;
    EditorOptions options_{};
};

}  // namespace

TEST(ModuleFile, ExportsTheDescriptorTheHooksAndTheEditBoxConstructorsOnly)
{
    FILE* pipe = popen(("nm -D --defined-only '" + std::string(kModule) + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> exported;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
        const size_t space = s.rfind(' ');
        if (space != std::string::npos) exported.insert(s.substr(space + 1));
    }
    pclose(pipe);
    std::set<std::string> expected{"_mod_descrip", "FilterDllMsg", "ProcessDllIdle"};
    // Each constructor comes as its complete and its base object form.
    for (const char* c : {"14CLengthEditBox", "19COrientationEditBox", "16CParticleEditBox", "15CPerTimeEditBox",
                          "12CTimeEditBox", "16CVelocityEditBox"}) {
        for (const char* form : {"C1", "C2"}) expected.insert(std::string("_ZN7nimbrel") + c + form + "Eii");
    }
    // The version tags of the linker's script are not symbols of ours.
    for (auto it = exported.begin(); it != exported.end();)
        it = it->rfind("VERS_", 0) == 0 || it->empty() ? exported.erase(it) : std::next(it);
    EXPECT_EQ(exported, expected);
}

TEST(ModuleFile, HostRefusesWhatIsNotThisHostsModule)
{
    const fs::path text = fs::temp_directory_path() / ("nimbrel_not_a_module_" + std::to_string(getpid()));
    std::ofstream(text) << "not a module\n";
    struct Case {
        std::string file;
        const char* says;
    };
    const Case cases[] = {
        {"/nonexistent/nimbrel.p", "does not exist"},
        {text.string(), "cannot be loaded"},
        {NIMBREL_FAKE_MODULE_DIR "/fake_module_sync.p", "handshake value 0x04121995, not 0x04121994"},
        {NIMBREL_FAKE_MODULE_DIR "/fake_module_version.p", "module version 1; this host loads version 2"},
        {NIMBREL_FAKE_MODULE_DIR "/fake_module_server.p", "no server of class \"LayoutGeneric\" named \"NimbrelLite\""},
    };
    for (const Case& c : cases) {
        CModuleHost module;
        std::string error;
        EXPECT_FALSE(module.Load(c.file, "LayoutGeneric", "NimbrelLite", error)) << c.file;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find(c.file), std::string::npos) << error;
        EXPECT_FALSE(module.Loaded());
    }
    fs::remove(text);
}

TEST_F(ModuleHostTest, OldVersionRefusedThenTwoWindowsClosedWithOkAndTheProjectKept)
{
    const size_t threadsBefore = ThreadCount();
    {
        CModuleHost module;
        std::string error;
        ASSERT_TRUE(module.Load(kModule, "LayoutGeneric", "NimbrelLite", error)) << error;
        const ModuleDescriptor* d = module.Descriptor();
        EXPECT_EQ(d->sysSync, 0x04121994UL);
        EXPECT_EQ(d->sysVersion, 2L);
        EXPECT_EQ(d->sysMachine, 0x300UL);
        EXPECT_STREQ(d->serverDefs[0].className, "LayoutGeneric");
        EXPECT_STREQ(d->serverDefs[0].name, "NimbrelLite");
        EXPECT_EQ(d->serverDefs[1].className, nullptr);
        ASSERT_NE(module.Filter(), nullptr);
        ASSERT_NE(module.Idle(), nullptr);
        EXPECT_EQ(module.Filter()(nullptr), 0);
        EXPECT_EQ(module.Idle()(), 0);

        EXPECT_EQ(module.Activate(&CStandInHost::Global, 2), NB_AFUNC_BADVERSION);
        EXPECT_EQ(host_.PlayServicesCalls(), 0);
        EXPECT_TRUE(g_outcomes.empty());

        const std::string project = NIMBREL_SOURCE_DIR "/examples/wind_tunnel.prj";
        options_.project = project.c_str();
#ifdef NIMBREL_MODULE_HAS_DISPLAY
        // The window is opened over SDL's offscreen display, painted, and closed by its close box.
        options_.videoDriver = "offscreen";
        options_.closeWhenShown = 1;
        EXPECT_EQ(module.Activate(&CStandInHost::Global), NB_AFUNC_OK);
        EXPECT_EQ(host_.PlayServicesCalls(), 1);
        options_.project = nullptr;  // the second opening shows what the first left
        EXPECT_EQ(module.Activate(&CStandInHost::Global), NB_AFUNC_OK);
        EXPECT_EQ(host_.PlayServicesCalls(), 2);
        EXPECT_EQ(g_outcomes, (std::vector<int>{NB_RUN_DONE, NB_RUN_DONE}));
        options_.closeWhenShown = 0;
#else
        Screenshot(module, "first.png");
#endif
        options_.project = nullptr;
        const std::string kept = Screenshot(module, "kept.png");
        EXPECT_FALSE(kept.empty());
        module.Unload();

        // A fresh load given the project paints the same picture; the default project does not.
        CModuleHost fresh;
        ASSERT_TRUE(fresh.Load(kModule, "LayoutGeneric", "NimbrelLite", error)) << error;
        options_.project = project.c_str();
        EXPECT_TRUE(Screenshot(fresh, "loaded.png") == kept) << "the second opening lost the project";
        fresh.Unload();
        options_.project = nullptr;
        CModuleHost plain;
        ASSERT_TRUE(plain.Load(kModule, "LayoutGeneric", "NimbrelLite", error)) << error;
        EXPECT_FALSE(Screenshot(plain, "default.png") == kept) << "the pictures do not tell projects apart";
    }
    EXPECT_EQ(ThreadCount(), threadsBefore) << "the module left threads running";
    for (const std::string& m : g_messages) EXPECT_EQ(m.rfind("1:", 0), std::string::npos) << m;
}

TEST_F(ModuleHostTest, DisplayThatCannotOpenEndsTheActivationWithItsReason)
{
#ifndef NIMBREL_MODULE_HAS_DISPLAY
    GTEST_SKIP() << "the module was built without a display";
#endif
    CModuleHost module;
    std::string error;
    ASSERT_TRUE(module.Load(kModule, "LayoutGeneric", "NimbrelLite", error)) << error;
    options_.videoDriver = "no-such-driver";
    EXPECT_EQ(module.Activate(&CStandInHost::Global), NB_AFUNC_OK);
    EXPECT_EQ(host_.PlayServicesCalls(), 0);
    EXPECT_EQ(g_outcomes, (std::vector<int>{NB_RUN_REFUSED}));
    ASSERT_FALSE(g_messages.empty());
    EXPECT_EQ(g_messages.front().rfind("1:", 0), 0u) << g_messages.front();
}
