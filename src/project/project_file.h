// The project file: saving, loading and clearing whole projects, and the readers and writers
// of its ViewOptions and ProjectOptions blocks. A project file is the signature line
// "NIMBREL 1", then the blocks ViewOptions, ProjectOptions and DataBook.
//
// The operations work on references that the editor (the main dialog) owns, gathered in a
// ProjectContext; what the editor must do around a load or a clear comes back through
// ProjectFileHooks. File names are chosen by the caller (the options window asks through
// file dialogs; the command-line tool passes them).
#pragma once

#include <iosfwd>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/prompts.h"
#include "project/block_stream.h"

namespace nimbrel {

class BlockStream;
class CItemTypeTable;
class CSimulationWorld;
class CViewingPreferences;
class Directories;
struct CProjectOptions;

inline constexpr const char* kProjectTag = "NIMBREL";
inline constexpr unsigned kProjectVersion = 1;
inline constexpr const char* kProjectFilter = "Projects (*.prj)|*.prj|All Files (*.*)|*.*||";
inline constexpr const char* kProjectExtension = ".prj";

// What the editor does around a change of the whole project. The main dialog implements it.
class ProjectFileHooks {
public:
    virtual ~ProjectFileHooks() = default;
    // Before the instances are removed by a load or a clear: the editor's ResetSimulation,
    // which also ends a recording. Not called when a load is refused.
    virtual void BeforeClear() = 0;
    // After a load or a clear has replaced the project: the editor refills its view source
    // list and selects its first entry, ApplyViewSource, RefreshAll, then
    // NM_RESET_SIMULATION.
    virtual void AfterReplace() = 0;
};

struct ProjectContext {
    CItemTypeTable& table;
    CSimulationWorld& world;
    CViewingPreferences& viewing;
    CProjectOptions& options;
    Directories& directories;
    Prompts* prompts = nullptr;       // questions and messages; none: questions are declined
    ProjectFileHooks* hooks = nullptr;
};

// The most a project file may hold; a load reads no further.
inline constexpr size_t kMaxProjectBytes = size_t{64} << 20;

enum class SaveResult {
    kSaved,
    kCannotWrite,  // the file could not be written or completed; an old file is unchanged
    kCannotStore,  // the project holds a value a project file cannot store (said); nothing written
    kKept,         // the file is read-only and the user chose to keep it; nothing written
};

enum class LoadResult {
    kLoaded,
    kLoadedNewer,   // a newer version: what this version understands was loaded (and said)
    kCannotOpen,    // refused, the project is unchanged
    kNotAProject,   // no "NIMBREL" signature: refused, the project is unchanged
    kDamaged,       // cut off inside a block, or a "}" too many: refused, the project is unchanged
};

inline bool Loaded(LoadResult r) { return r == LoadResult::kLoaded || r == LoadResult::kLoadedNewer; }

// Message texts of the project operations (captions are the application's title).
inline constexpr const char* kClearProjectQuestion = "Clear Project?";

// The keys read at the top level of a project file, in its ViewOptions and in its
// ProjectOptions block.
KeyList ProjectFileKeys();
KeyList ViewOptionsKeys();
KeyList ProjectOptionsKeys();

// The ViewOptions block body: one pair per key in the file's order.
void WriteViewOptions(BlockStream& stream, const CViewingPreferences& viewing);
// Reads pairs until a non-zero result and returns it. Known keys set their member (values
// that are no valid number or colour are ignored and reported; GridSize is clamped to 1..50, a
// negative GridSpacing becomes 0); other keys are ignored and reported. Does not rebuild the
// pens.
int ReadViewOptions(BlockStream& stream, CViewingPreferences& viewing);

// The ProjectOptions block body: DataPath relative to the content directory, OverSampling
// (the world's substeps), StartFrame, StopFrame.
void WriteProjectOptions(BlockStream& stream, const CProjectOptions& options, const CSimulationWorld& world,
                         Directories& directories);
// Reads pairs until a non-zero result and returns it. DataPath is made absolute against the
// content directory; an OverSampling of 0 becomes 1; numbers out of range are ignored.
int ReadProjectOptions(BlockStream& stream, CProjectOptions& options, CSimulationWorld& world,
                       Directories& directories);

class CProjectFile {
public:
    // The context's references must outlive this object.
    explicit CProjectFile(const ProjectContext& context);

    // The whole file into a stream. Returns false when the stream failed or the project holds
    // a value that the file cannot store (then `problem`, when given, says which).
    bool Write(std::ostream& out, std::string* problem = nullptr);
    // Writes the project to a temporary file beside `fileName` and renames it over the old
    // one (a device or FIFO is written in place); on success the name becomes the
    // "ProjectsDirectory" setting. A failure leaves an old file unchanged, removes the
    // temporary one and says so, with the system's reason, through the prompts and in
    // `reason` when given.
    SaveResult Save(const std::string& fileName, std::string* reason = nullptr);

    // Reads the signature first: no "NIMBREL" tag refuses the input and leaves the project
    // as it was. Then the blocks are checked: input cut off inside a block or with a "}" too
    // many is refused the same way (kDamaged) with a message naming the line and the block.
    // Otherwise: BeforeClear, every instance removed, the blocks read, the pens rebuilt, the
    // grid values handed to the world, AfterReplace. A newer version loads what is understood
    // and says so through the prompts. What could not be used (unknown item types and keys,
    // refused values) is listed in one message after loading. `name` is used in messages.
    // The refusal, or every line not used, is added to `diagnostics` when given.
    LoadResult Read(std::istream& in, std::string_view name = {}, std::vector<LoadDiagnostic>* diagnostics = nullptr);
    // Opens the file and reads it as above; a file that cannot be opened is refused with a
    // message. On a load the name becomes the "ProjectsDirectory" setting.
    LoadResult Load(const std::string& fileName, std::vector<LoadDiagnostic>* diagnostics = nullptr);

    // Asks "Clear Project?" (OK, Cancel); on OK clears and builds the default project, with
    // the hooks around it. Returns whether it cleared.
    bool Clear();
    // BeforeClear and every instance removed, without asking.
    void ClearInstances();

    // The file dialogs of "Save Project..." and "Load Project...": the request with the
    // filter, the extension, the flags and the start from the "ProjectsDirectory" setting.
    FileDialogRequest DialogRequest(bool save);
    // The whole "Save Project..." / "Load Project..." with the file dialog through the
    // prompts. Return false when cancelled or when the operation failed.
    bool SaveWithDialog();
    bool LoadWithDialog();

private:
    void Message(const std::string& text);

    ProjectContext context_;
};

}  // namespace nimbrel
