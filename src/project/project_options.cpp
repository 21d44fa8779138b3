// The project options record and the "Browse..." of its directories.
#include "project/project_options.h"

#include <vector>

#include "project/directories.h"

namespace nimbrel {

void CProjectOptions::ReadOutputDirectory(Directories& directories)
{
    const std::string effects = directories.EffectsDirectory();
    if (!effects.empty()) outputDirectory = effects;
}

bool CProjectOptions::BrowseOutputDirectory(Directories& directories, Prompts& prompts)
{
    std::string chosen = outputDirectory;
    if (!BrowseForPath(prompts, chosen)) return false;
    outputDirectory = chosen;
    directories.SetEffectsDirectory(chosen);
    return true;
}

FileDialogRequest BrowseForPathRequest(std::string_view directory)
{
    FileDialogRequest request;
    request.save = false;
    request.title = kBrowseForPathTitle;
    request.fileName = kBrowseFileName;
    request.initialFolder = std::string(directory);
    return request;
}

bool BrowseForPath(Prompts& prompts, std::string& directory)
{
    std::vector<std::string> paths;
    if (!prompts.FileDialog(BrowseForPathRequest(directory), paths) || paths.empty()) return false;
    const std::string& path = paths.front();
    const std::string folder = path.substr(0, path.size() - FileNamePart(path).size());
    // A bare name without any folder in front would make the directory empty.
    if (folder.empty()) return false;
    directory = folder;
    return true;
}

bool BrowseContentDirectory(Directories& directories, Prompts& prompts)
{
    std::string chosen = directories.ContentDirectory();
    if (!BrowseForPath(prompts, chosen)) return false;
    directories.SetContentDirectory(chosen);
    return true;
}

}  // namespace nimbrel
