// The editor's directories: the content directory (from the host when it offers one), the
// four remembered locations in the settings store with their derivation from the content
// directory, the help file path, and the path helpers used for project and scene files.
//
// Paths use '/' on this system; the helpers also accept '\' and, when they add a separator to
// a directory, use the one that directory already uses, so paths written with backslashes keep
// their form.
#pragma once

#include <string>
#include <string_view>

namespace nimbrel {

class SettingsStore;

// The separator a directory uses: the last '/' or '\' in it, '/' when it has none.
char SeparatorOf(std::string_view dir);
bool IsSeparator(char c);
// The directory with its own separator added unless it already ends with '/' or '\'.
std::string WithTrailingSeparator(std::string_view dir);
// The directory, a separator unless it ends with one, then `tail` with every '/' or '\' in it
// written as the directory's separator.
std::string JoinPath(std::string_view dir, std::string_view tail);
// True for "/x", "\x" and drive forms such as "C:\x" or "C:".
bool IsAbsolutePath(std::string_view path);

// The part of `path` after `base` and a separator when `path` starts with them ('/' and '\'
// match each other), else `path` unchanged. An empty base leaves the path unchanged.
std::string MakeRelative(std::string_view path, std::string_view base);

// Replaces `path` by its absolute form with "." and ".." resolved: a relative path is taken
// relative to `base` when that is an existing directory (or a drive-letter path, which names a
// directory of another system and is joined as written), else relative to the current working
// directory; an absolute path keeps its root. The working directory is never changed. Returns
// false and leaves `path` unchanged when no absolute form can be made.
bool MakeAbsolute(std::string& path, std::string_view base);

// The part after the last '\', '/' or ':', or the whole path when it has none.
std::string FileNamePart(std::string_view path);

class Directories {
public:
    static constexpr const char* kContentKey = "ContentDirectory";
    static constexpr const char* kProjectsKey = "ProjectsDirectory";
    static constexpr const char* kObjectsKey = "ObjectsDirectory";
    static constexpr const char* kScenesKey = "ScenesDirectory";
    static constexpr const char* kEffectsKey = "EffectsDirectory";
    // Below the content directory.
    static constexpr const char* kHelpFile = "OnLineDocs\\NBLite\\NBCreateLite.hlp";

    // The store is not owned and must outlive this object.
    explicit Directories(SettingsStore& store);
    // The settings store behind the directories (the editor's other per-user settings).
    SettingsStore& Settings() const { return store_; }

    // From the host's "Directory Info" when it is offered (and then remembered in the store),
    // else the remembered value. Also updates CurrentContentDirectory.
    std::string ContentDirectory();
    // The content directory as last looked up, shown in the project options.
    const std::string& CurrentContentDirectory() const { return currentContent_; }

    // MakeRelative and MakeAbsolute against the content directory, looked up afresh.
    std::string RelativeToContent(std::string_view path);
    bool AbsoluteFromContent(std::string& path);

    // The remembered values; an empty one is derived from the content directory and written
    // back. With no content directory known, an empty value stays empty.
    std::string ProjectsDirectory();
    std::string ObjectsDirectory();
    std::string ScenesDirectory();
    std::string EffectsDirectory();

    // Return false when the store could not write its file (the value is kept in memory).
    bool SetContentDirectory(std::string_view value);
    bool SetProjectsDirectory(std::string_view value);
    bool SetScenesDirectory(std::string_view value);
    bool SetEffectsDirectory(std::string_view value);

    // Looks up the content directory and sets the help file path below it (at activation).
    const std::string& UpdateHelpFile();
    const std::string& HelpFilePath() const { return helpFile_; }
    // The help file below a content directory; empty without one.
    static std::string HelpFileFor(std::string_view contentDirectory);

private:
    std::string Derived(const char* key, const char* below);

    SettingsStore& store_;
    std::string currentContent_;
    std::string helpFile_;
};

}  // namespace nimbrel
