// SettingsStore: the module's per-user string values (company "Orrimax", application
// "Nimbrel"), kept in a small text file "settings" in a folder chosen by the caller, or only in
// memory when no folder is given. Every write replaces the file atomically; a folder that
// cannot be written is reported through the return value and the values stay available in
// memory.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace nimbrel {

class SettingsStore {
public:
    static constexpr const char* kCompany = "Orrimax";
    static constexpr const char* kApplication = "Nimbrel";
    static constexpr const char* kFileName = "settings";

    // Loads the values found in `folder` (none when the file does not exist yet). An empty
    // folder makes a store that lives in memory only: it reads and writes no file.
    explicit SettingsStore(std::filesystem::path folder);

    // The user's configuration folder for the module: $XDG_CONFIG_HOME/Orrimax/Nimbrel when
    // that variable holds an absolute path, else $HOME/.config/Orrimax/Nimbrel (the home
    // directory from the user database when HOME is unset or empty). Empty when neither can be
    // determined.
    static std::filesystem::path DefaultFolder();

    bool InMemory() const { return folder_.empty(); }

    // The value, or empty text when it was never set.
    std::string Get(std::string_view name) const;
    bool Has(std::string_view name) const;

    // Sets the value in memory and writes the file. Returns false when the file could not be
    // written (LastError says why); the value is kept in memory all the same.
    bool Set(std::string_view name, std::string_view value);

    // Reads the file again, replacing the values in memory. Returns false when an existing
    // file could not be read; a missing file is no error and gives no values. A store in memory
    // keeps its values.
    bool Reload();

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path FilePath() const { return folder_ / kFileName; }
    const std::string& LastError() const { return lastError_; }

    // The file's text form of one value, and back. Exposed for tests.
    static std::string Escape(std::string_view text);
    static std::string Unescape(std::string_view text);

private:
    bool Save();
    // The whole file as Save writes it: a header line, then name=value per line.
    std::string FileText() const;

    std::filesystem::path folder_;
    std::map<std::string, std::string, std::less<>> values_;
    std::string lastError_;
};

}  // namespace nimbrel
