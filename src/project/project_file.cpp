// Saving, loading and clearing whole projects, and the two option blocks of the project file.
#include "project/project_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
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

bool ReadFlag(BlockStream& stream, const std::string& key, const std::string& value, uint32_t& flag)
{
    bool on = false;
    if (!ReadFlagKey(stream, key, value, on)) return false;
    flag = on ? 1u : 0u;
    return true;
}

constexpr std::string_view kTopLevelKeys[] = {"ViewOptions", "ProjectOptions", "DataBook"};
constexpr std::string_view kViewOptionsKeys[] = {
    "GridSpacing", "GridSize",    "ViewGrid",     "ViewAllCollisionShapes", "ViewAllFountains", "ViewParticleTails",
    "ViewLoadedObjects", "ColorNormal", "ColorDynamic", "ColorStatic", "ColorSpecial", "ColorBackGround"};
constexpr std::string_view kProjectOptionsKeys[] = {"DataPath", "OverSampling", "StartFrame", "StopFrame"};

// The most lines a warning message of the editor lists.
constexpr size_t kMessageLines = 20;

// The name under which a block's pairs are reported: the item an "AddInstance" line names,
// else the key.
std::string DescribeBlock(const std::string& key, const std::string& value)
{
    if (key == "AddInstance") return CItemTypeTable::DescribeInstance(value);
    return key;
}

}  // namespace

KeyList ProjectFileKeys() { return kTopLevelKeys; }
KeyList ViewOptionsKeys() { return kViewOptionsKeys; }
KeyList ProjectOptionsKeys() { return kProjectOptionsKeys; }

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
    BlockStream::ScopedContext context(stream, "ViewOptions");
    std::string key, value;
    int rc;
    while ((rc = stream.ReadPair(key, value, kViewOptionsKeys)) == BS_OK) {
        if (key == "GridSpacing") {
            double spacing = 0.0;
            if (ReadRealKey(stream, key, value, spacing)) viewing.SetGridSpacing(spacing);
        } else if (key == "GridSize") {
            long long size = 0;
            if (ReadInteger(value, size))
                viewing.SetGridSize(static_cast<int32_t>(std::clamp<long long>(size, CViewingPreferences::kMinGridSize,
                                                                               CViewingPreferences::kMaxGridSize)));
            else
                stream.RefuseValue(key, value, "a whole number from 1 to 50");
        } else if (key == "ViewGrid") {
            ReadFlag(stream, key, value, o.viewGrid);
        } else if (key == "ViewAllCollisionShapes") {
            ReadFlag(stream, key, value, o.viewAllCollisionShapes);
        } else if (key == "ViewAllFountains") {
            ReadFlag(stream, key, value, o.viewAllFountains);
        } else if (key == "ViewParticleTails") {
            ReadFlag(stream, key, value, o.viewParticleTails);
        } else if (key == "ViewLoadedObjects") {
            ReadFlag(stream, key, value, o.viewLoadedObjects);
        } else {
            for (const ColourKey& c : kColourKeys) {
                if (key != c.key) continue;
                Colour colour = 0;
                if (ParseColour(value, colour))
                    viewing.SetTableColour(c.index, colour);
                else
                    stream.RefuseValue(key, value, "three numbers from 0 to 255 in parentheses");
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
    BlockStream::ScopedContext context(stream, "ProjectOptions");
    std::string key, value;
    int rc;
    while ((rc = stream.ReadPair(key, value, kProjectOptionsKeys)) == BS_OK) {
        long long v = 0;
        if (key == "DataPath") {
            std::string path = value;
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
            if (ReadIntegerKey(stream, key, value, 0, UINT32_MAX, v))
                world.SetSubsteps(v == 0 ? 1u : static_cast<uint32_t>(v));
        } else if (key == "StartFrame") {
            if (ReadIntegerKey(stream, key, value, INT32_MIN, INT32_MAX, v)) options.startFrame = static_cast<int32_t>(v);
        } else if (key == "StopFrame") {
            if (ReadIntegerKey(stream, key, value, INT32_MIN, INT32_MAX, v)) options.stopFrame = static_cast<int32_t>(v);
        }
    }
    return rc;
}

CProjectFile::CProjectFile(const ProjectContext& context) : context_(context) {}

void CProjectFile::Message(const std::string& text)
{
    if (context_.prompts) context_.prompts->MessageBox(text, "", MessageButtons::kOk);
}

bool CProjectFile::Write(std::ostream& out, std::string* problem)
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
    if (!stream.StoreProblem().empty()) {
        if (problem) *problem = stream.StoreProblem();
        return false;
    }
    return static_cast<bool>(out);
}

SaveResult CProjectFile::Save(const std::string& fileName, std::string* reason)
{
    // A file that nobody may write is kept that way on purpose: it is replaced only when the
    // user says so (without a way to ask, it is not).
    struct stat st {};
    if (::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
        const std::string question = "\"" + fileName + "\" is read-only. Replace it?";
        if (!context_.prompts || context_.prompts->MessageBox(question, "", MessageButtons::kYesNo) != kIdYes)
            return SaveResult::kKept;
    }
    CAtomicFile file;
    std::string problem;
    // A project file that is a link is the user's own: it is saved through the link.
    bool saved = file.Open(fileName, LinkPolicy::kFollow);
    if (saved) {
        saved = Write(file.Stream(), &problem) && file.Commit();
        if (!saved) file.Discard();
    }
    if (!problem.empty()) {
        Message("The project cannot be saved to \"" + fileName + "\": " + problem + ".");
        return SaveResult::kCannotStore;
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

LoadResult CProjectFile::Read(std::istream& in, std::string_view name, std::vector<LoadDiagnostic>* diagnostics)
{
    // The input is read twice, first to check its blocks before anything changes; one that
    // cannot go back is read into memory first.
    const std::streampos start = in.tellg();
    if (start == std::streampos(-1)) {
        std::ostringstream copy;
        copy << in.rdbuf();
        std::istringstream buffered(copy.str());
        return Read(buffered, name, diagnostics);
    }

    // The signature line itself: a version that is no number, and a file whose lines end in a
    // lone CR (which the reader would take as one long line, loading nothing), are damage to
    // name, not a newer version or an empty project.
    {
        std::string first;
        std::getline(in, first);
        in.clear();
        in.seekg(start);
        if (!first.empty() && first.back() == '\r') first.pop_back();
        const size_t cr = first.find('\r');
        std::string problem;
        if (cr != std::string::npos && first.compare(0, std::strlen(kProjectTag), kProjectTag) == 0)
            problem = "the lines end in a lone carriage return (CR); the file needs LF or CR LF line ends";
        else if (first.compare(0, std::strlen(kProjectTag), kProjectTag) == 0 &&
                 (first.size() == std::strlen(kProjectTag) || first[std::strlen(kProjectTag)] == ' ' ||
                  first[std::strlen(kProjectTag)] == '\t')) {
            std::string version = first.substr(std::strlen(kProjectTag));
            version.erase(0, version.find_first_not_of(" \t"));
            version.erase(version.find_last_not_of(" \t") + 1);
            if (version.empty()) problem = "the signature \"" + std::string(kProjectTag) + "\" has no version number";
            else if (version.find_first_not_of("0123456789") != std::string::npos)
                problem = "the version \"" + Shown(version) + "\" after \"" + kProjectTag + "\" is not a whole number";
        }
        if (!problem.empty()) {
            const LoadDiagnostic d{1, problem};
            Message(FormatDiagnostic(name, d) + ".\n\nThe project was not loaded; the current project is kept.");
            if (diagnostics) diagnostics->push_back(d);
            return LoadResult::kDamaged;
        }
    }

    int header;
    {
        BlockStream check(in);
        header = check.Header(kProjectTag, kProjectVersion);
        if (header != BS_OK && header != BS_NEWER_VERSION) {
            Message(name.empty() ? std::string("This is not a project file.")
                                 : "\"" + std::string(name) + "\" is not a project file.");
            return LoadResult::kNotAProject;
        }
        LoadDiagnostic problem;
        if (check.CheckStructure(problem, DescribeBlock) != BS_OK) {
            Message(FormatDiagnostic(name, problem) + ".\n\nThe project was not loaded; the current project is kept.");
            if (diagnostics) diagnostics->push_back(problem);
            return LoadResult::kDamaged;
        }
    }
    in.clear();
    in.seekg(start);

    std::vector<LoadDiagnostic> notUsed;
    BlockStream stream(in);
    stream.SetDiagnostics(&notUsed);
    stream.Header(kProjectTag, kProjectVersion);
    ClearInstances();
    std::string key, value;
    int rc;
    while ((rc = stream.ReadPair(key, value, kTopLevelKeys)) == BS_OK) {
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

    // One message after the load: the newer version, and what could not be used.
    std::string text;
    if (header == BS_NEWER_VERSION)
        text = "This project was written by a newer version of the program. The parts this version "
               "understands have been loaded.";
    if (!notUsed.empty()) {
        if (!text.empty()) text += "\n\n";
        text += (name.empty() ? std::string("The project") : "\"" + std::string(name) + "\"") +
                " was loaded, but some of its lines were not used:";
        for (size_t i = 0; i < notUsed.size() && i < kMessageLines; ++i) text += "\n" + FormatDiagnostic({}, notUsed[i]);
        if (notUsed.size() > kMessageLines)
            text += "\n... and " + std::to_string(notUsed.size() - kMessageLines) + " more.";
        if (diagnostics) diagnostics->insert(diagnostics->end(), notUsed.begin(), notUsed.end());
    }
    if (!text.empty()) Message(text);
    return header == BS_NEWER_VERSION ? LoadResult::kLoadedNewer : LoadResult::kLoaded;
}

LoadResult CProjectFile::Load(const std::string& fileName, std::vector<LoadDiagnostic>* diagnostics)
{
    std::error_code ec;
    std::ifstream in;
    if (!fileName.empty() && !std::filesystem::is_directory(fileName, ec))
        in.open(fileName, std::ios::binary);
    if (!in.is_open()) {
        Message("The project \"" + fileName + "\" could not be opened.");
        return LoadResult::kCannotOpen;
    }
    // What is read is bounded: a device or pipe that never ends (/dev/zero), or a file far
    // larger than any project, is damage to name, not a read without end. The file is read
    // into memory up to the bound.
    std::string text;
    {
        std::vector<char> block(1 << 16);
        while (in && text.size() <= kMaxProjectBytes) {
            in.read(block.data(), static_cast<std::streamsize>(block.size()));
            text.append(block.data(), static_cast<size_t>(in.gcount()));
        }
    }
    if (text.size() > kMaxProjectBytes) {
        const LoadDiagnostic d{0, "the file is larger than " + std::to_string(kMaxProjectBytes >> 20) +
                                      " MB, which no project is; it was not read to its end"};
        Message(FormatDiagnostic(fileName, d) + ".\n\nThe project was not loaded; the current project is kept.");
        if (diagnostics) diagnostics->push_back(d);
        return LoadResult::kDamaged;
    }
    std::istringstream buffered(std::move(text));
    const LoadResult result = Read(buffered, fileName, diagnostics);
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
