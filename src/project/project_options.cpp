// The project options record.
#include "project/project_options.h"

#include "project/directories.h"

namespace nimbrel {

void CProjectOptions::ReadOutputDirectory(Directories& directories)
{
    const std::string effects = directories.EffectsDirectory();
    if (!effects.empty()) outputDirectory = effects;
}

}  // namespace nimbrel
