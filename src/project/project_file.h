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
#include <string>
#include <string_view>

#include "platform/ui/prompts.h"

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

enum class SaveResult {
    kSaved,
    kCannotWrite,  // the file could not be written or completed; an old file is unchanged
};

enum class LoadResult {
    kLoaded,
    kLoadedNewer,   // a newer version: what this version understands was loaded (and said)
    kCannotOpen,    // refused, the project is unchanged
    kNotAProject,   // no "NIMBREL" signature: refused, the project is unchanged
};

inline bool Loaded(LoadResult r) { return r == LoadResult::kLoaded || r == LoadResult::kLoadedNewer; }

// Message texts of the project operations (captions are the application's title).
inline constexpr const char* kClearProjectQuestion = "Clear Project?";

// The ViewOptions block body: one pair per key in the file's order.
void WriteViewOptions(BlockStream& stream, const CViewingPreferences& viewing);
// Reads pairs until a non-zero result and returns it. Known keys set their member (values
// that are no valid number or colour are ignored; GridSize is clamped to 1..50, a negative
// GridSpacing becomes 0); other keys are ignored. Does not rebuild the pens.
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

    // The whole file into a stream. Returns false when the stream failed.
    bool Write(std::ostream& out);
    // Writes the project to a temporary file beside `fileName` and renames it over the old
    // one (a device or FIFO is written in place); on success the name becomes the
    // "ProjectsDirectory" setting. A failure leaves an old file unchanged, removes the
    // temporary one and says so, with the system's reason, through the prompts and in
    // `reason` when given.
    SaveResult Save(const std::string& fileName, std::string* reason = nullptr);

    // Reads the signature first: no "NIMBREL" tag refuses the input and leaves the project
    // as it was. Otherwise: BeforeClear, every instance removed, the blocks read, the pens
    // rebuilt, the grid values handed to the world, AfterReplace. A newer version loads what
    // is understood and says so through the prompts. `name` is used in messages.
    LoadResult Read(std::istream& in, std::string_view name = {});
    // Opens the file and reads it as above; a file that cannot be opened is refused with a
    // message. On a load the name becomes the "ProjectsDirectory" setting.
    LoadResult Load(const std::string& fileName);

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
