// Saving, loading and clearing whole projects, and the two option blocks of the project file.
#include "project/project_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "files/atomic_file.h"
#include "platform/ui/ui_types.h"
#include "project/block_stream.h"
#include "project/directories.h"
#include "project/item_type_table.h"
#include "project/project_options.h"
#include "project/viewing_preferences.h"
#include "simulation/simulation_world.h"

namespace nimbrel {

namespace {

constexpr size_t kMaxPathLength = 260;

struct ColourKey {
    const char* key;
    int index;
};
// Colour keys in the file's order with their colour table entries.
constexpr ColourKey kColourKeys[] = {
    {"ColorNormal", CViewingPreferences::kColourNormal},
    {"ColorDynamic", CViewingPreferences::kColourDynamic},
    {"ColorStatic", CViewingPreferences::kColourStatic},
    {"ColorSpecial", CViewingPreferences::kColourSpecial},
    {"ColorBackGround", CViewingPreferences::kColourBackground},
};

std::string ColourText(Colour c)
{
    return "(" + std::to_string(RedOf(c)) + " " + std::to_string(GreenOf(c)) + " " + std::to_string(BlueOf(c)) + ")";
}

// "(r g b)", each an unsigned decimal byte; blanks around the numbers allowed.
bool ParseColour(const std::string& text, Colour& out)
{
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    if (*p++ != '(') return false;
    unsigned bytes[3];
    for (unsigned& b : bytes) {
        while (*p == ' ' || *p == '\t') ++p;
        if (*p < '0' || *p > '9') return false;
        unsigned long v = 0;
        while (*p >= '0' && *p <= '9') {
            v = v * 10 + static_cast<unsigned long>(*p++ - '0');
            if (v > 255) return false;
        }
        b = static_cast<unsigned>(v);
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (*p != ')') return false;
    out = MakeRGB(bytes[0], bytes[1], bytes[2]);
    return true;
}

bool ReadFlag(const std::string& value, uint32_t& flag)
{
    long long v = 0;
    if (!ReadInteger(value, v)) return false;
    flag = v != 0 ? 1u : 0u;
    return true;
}

bool ReadInRange(const std::string& value, long long low, long long high, long long& out)
{
    long long v = 0;
    if (!ReadInteger(value, v) || v < low || v > high) return false;
    out = v;
    return true;
}

}  // namespace

void WriteViewOptions(BlockStream& stream, const CViewingPreferences& viewing)
{
    const CViewOptions& o = viewing.Options();
    stream.WriteReal("GridSpacing", o.gridSpacing);
    stream.WriteInteger("GridSize", o.gridSize);
    stream.WriteInteger("ViewGrid", o.viewGrid);
    stream.WriteInteger("ViewAllCollisionShapes", o.viewAllCollisionShapes);
    stream.WriteInteger("ViewAllFountains", o.viewAllFountains);
    stream.WriteInteger("ViewParticleTails", o.viewParticleTails);
    stream.WriteInteger("ViewLoadedObjects", o.viewLoadedObjects);
    for (const ColourKey& c : kColourKeys) stream.WritePair(c.key, ColourText(viewing.TableColour(c.index)));
}

int ReadViewOptions(BlockStream& stream, CViewingPreferences& viewing)
{
    CViewOptions& o = viewing.Options();
    std::string key, value;
    int rc;
    while ((rc = stream.ReadPair(key, value)) == BS_OK) {
        if (key == "GridSpacing") {
            double spacing = 0.0;
            if (ReadReal(value, spacing) && std::isfinite(spacing)) viewing.SetGridSpacing(spacing);
        } else if (key == "GridSize") {
            long long size = 0;
            if (ReadInteger(value, size))
                viewing.SetGridSize(static_cast<int32_t>(std::clamp<long long>(size, CViewingPreferences::kMinGridSize,
                                                                               CViewingPreferences::kMaxGridSize)));
        } else if (key == "ViewGrid") {
            ReadFlag(value, o.viewGrid);
        } else if (key == "ViewAllCollisionShapes") {
            ReadFlag(value, o.viewAllCollisionShapes);
        } else if (key == "ViewAllFountains") {
            ReadFlag(value, o.viewAllFountains);
        } else if (key == "ViewParticleTails") {
            ReadFlag(value, o.viewParticleTails);
        } else if (key == "ViewLoadedObjects") {
            ReadFlag(value, o.viewLoadedObjects);
        } else {
            for (const ColourKey& c : kColourKeys) {
                Colour colour = 0;
                if (key == c.key && ParseColour(value, colour)) viewing.SetTableColour(c.index, colour);
            }
        }
    }
    return rc;
}

void WriteProjectOptions(BlockStream& stream, const CProjectOptions& options, const CSimulationWorld& world,
                         Directories& directories)
{
    stream.WriteQuoted("DataPath", directories.RelativeToContent(options.outputDirectory));
    stream.WriteInteger("OverSampling", world.Substeps());
    stream.WriteInteger("StartFrame", options.startFrame);
    stream.WriteInteger("StopFrame", options.stopFrame);
}

int ReadProjectOptions(BlockStream& stream, CProjectOptions& options, CSimulationWorld& world,
                       Directories& directories)
{
    std::string key, value;
    int rc;
    while ((rc = stream.ReadPair(key, value)) == BS_OK) {
        long long v = 0;
        if (key == "DataPath") {
            std::string path = value.substr(0, kMaxPathLength);
            Unquote(path);
            if (path.empty()) {
                // An output directory that is the content directory itself is stored empty.
                const std::string content = directories.ContentDirectory();
                if (!content.empty()) path = WithTrailingSeparator(content);
            } else {
                directories.AbsoluteFromContent(path);
            }
            options.outputDirectory = path;
        } else if (key == "OverSampling") {
            // The dialog refuses 0 substeps; a file holding it gets one substep per frame.
            if (ReadInRange(value, 0, UINT32_MAX, v)) world.SetSubsteps(v == 0 ? 1u : static_cast<uint32_t>(v));
        } else if (key == "StartFrame") {
            if (ReadInRange(value, INT32_MIN, INT32_MAX, v)) options.startFrame = static_cast<int32_t>(v);
        } else if (key == "StopFrame") {
            if (ReadInRange(value, INT32_MIN, INT32_MAX, v)) options.stopFrame = static_cast<int32_t>(v);
        }
    }
    return rc;
}

CProjectFile::CProjectFile(const ProjectContext& context) : context_(context) {}

void CProjectFile::Message(const std::string& text)
{
    if (context_.prompts) context_.prompts->MessageBox(text, "", MessageButtons::kOk);
}

bool CProjectFile::Write(std::ostream& out)
{
    BlockStream stream(out);
    stream.Header(kProjectTag, kProjectVersion);
    stream.WritePair("ViewOptions", "");
    stream.OpenBlock();
    WriteViewOptions(stream, context_.viewing);
    stream.CloseBlock();
    stream.WritePair("ProjectOptions", "");
    stream.OpenBlock();
    WriteProjectOptions(stream, context_.options, context_.world, context_.directories);
    stream.CloseBlock();
    stream.WritePair("DataBook", "");
    stream.OpenBlock();
    context_.table.WriteDataBook(stream);
    stream.CloseBlock();
    stream.Finish();
    out.flush();
    return static_cast<bool>(out);
}

SaveResult CProjectFile::Save(const std::string& fileName, std::string* reason)
{
    CAtomicFile file;
    bool saved = file.Open(fileName);
    if (saved) {
        saved = Write(file.Stream()) && file.Commit();
        if (!saved) file.Discard();
    }
    if (!saved) {
        Message("The project could not be saved to \"" + fileName + "\": " + file.Reason() + ".");
        if (reason) *reason = file.Reason();
        return SaveResult::kCannotWrite;
    }
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(fileName, ec);
    context_.directories.SetProjectsDirectory(ec ? fileName : full.string());
    return SaveResult::kSaved;
}

void CProjectFile::ClearInstances()
{
    if (context_.hooks) context_.hooks->BeforeClear();
    context_.table.ClearAllInstances();
}

LoadResult CProjectFile::Read(std::istream& in, std::string_view name)
{
    BlockStream stream(in);
    const int header = stream.Header(kProjectTag, kProjectVersion);
    if (header != BS_OK && header != BS_NEWER_VERSION) {
        Message(name.empty() ? std::string("This is not a project file.")
                             : "\"" + std::string(name) + "\" is not a project file.");
        return LoadResult::kNotAProject;
    }

    ClearInstances();
    std::string key, value;
    int rc;
    while ((rc = stream.ReadPair(key, value)) == BS_OK) {
        if (key == "ViewOptions") {
            stream.OpenBlock();
            ReadViewOptions(stream, context_.viewing);
            // The world's copies and the pages' grid spacing follow the loaded grid.
            context_.viewing.CopyGridTo(context_.world);
        } else if (key == "ProjectOptions") {
            stream.OpenBlock();
            ReadProjectOptions(stream, context_.options, context_.world, context_.directories);
        } else if (key == "DataBook") {
            stream.OpenBlock();
            int r = context_.table.ReadDataBook(stream);
            if (r != BS_END_OF_BLOCK) r = stream.CloseBlock();
            if (r != BS_END_OF_BLOCK && r != BS_OK) break;
        }
    }
    stream.Finish();
    context_.viewing.RebuildPens();
    if (context_.hooks) context_.hooks->AfterReplace();

    if (header == BS_NEWER_VERSION) {
        Message("This project was written by a newer version of the program. The parts this version "
                "understands have been loaded.");
        return LoadResult::kLoadedNewer;
    }
    return LoadResult::kLoaded;
}

LoadResult CProjectFile::Load(const std::string& fileName)
{
    std::error_code ec;
    std::ifstream in;
    if (!fileName.empty() && !std::filesystem::is_directory(fileName, ec))
        in.open(fileName, std::ios::binary);
    if (!in.is_open()) {
        Message("The project \"" + fileName + "\" could not be opened.");
        return LoadResult::kCannotOpen;
    }
    const LoadResult result = Read(in, fileName);
    if (Loaded(result)) {
        const std::filesystem::path full = std::filesystem::absolute(fileName, ec);
        context_.directories.SetProjectsDirectory(ec ? fileName : full.string());
    }
    return result;
}

bool CProjectFile::Clear()
{
    if (!context_.prompts ||
        context_.prompts->MessageBox(kClearProjectQuestion, "", MessageButtons::kOkCancel) != kIdOk)
        return false;
    ClearInstances();
    context_.table.BuildDefaultProject();
    if (context_.hooks) context_.hooks->AfterReplace();
    return true;
}

FileDialogRequest CProjectFile::DialogRequest(bool save)
{
    FileDialogRequest request;
    request.save = save;
    request.filter = kProjectFilter;
    request.defaultExtension = kProjectExtension;
    request.flags = save ? (kFileOverwritePrompt | kFilePathMustExist | kFileHideReadOnly)
                         : (kFileMustExist | kFilePathMustExist | kFileHideReadOnly);
    const std::string remembered = context_.directories.ProjectsDirectory();
    request.fileName = FileNamePart(remembered);
    request.initialFolder = remembered.substr(0, remembered.size() - request.fileName.size());
    return request;
}

bool CProjectFile::SaveWithDialog()
{
    if (!context_.prompts) return false;
    std::vector<std::string> paths;
    if (!context_.prompts->FileDialog(DialogRequest(true), paths) || paths.empty()) return false;
    return Save(paths.front()) == SaveResult::kSaved;
}

bool CProjectFile::LoadWithDialog()
{
    if (!context_.prompts) return false;
    std::vector<std::string> paths;
    if (!context_.prompts->FileDialog(DialogRequest(false), paths) || paths.empty()) return false;
    return Loaded(Load(paths.front()));
}

}  // namespace nimbrel
