// The files a run is about to write, checked before any work is done: the files of each
// particle group, two outputs that are one file, an output that is one of the run's inputs,
// an output folder that can take no file; and the lock that keeps two bakes out of one folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

// A file to be written and who writes it ("group \"G\"", "the scene").
struct PlannedFile {
    std::string path;
    std::string owner;
};

// The files of a particle group of `particles` in `directory`: its motion file when it records,
// its objects and mapping files (ParticleObjectParts) when objects are written.
void PlanGroupFiles(std::vector<PlannedFile>& plan, std::string_view directory, std::string_view group,
                    uint32_t particles, bool motion, bool objects);

// Two planned files of different owners (or the same owner twice) that are one file.
struct FileClash {
    std::string path;
    std::string firstOwner;
    std::string secondOwner;
};
// Every pair of planned files that name one file: the same path once the folders are resolved,
// or two names of one existing file. A special file (a device, written in place) clashes with
// nothing.
std::vector<FileClash> FindClashes(const std::vector<PlannedFile>& plan);

// Whether writing the output `output` would replace the input `input`: the same path once
// the folders (and the input's links) are resolved, or the same existing file.
bool WritesOver(const std::string& output, const std::string& input);

// Whether `folder` can take new files: it is made when missing, and a file is created in it
// and removed. Empty when it can, else the system's reason.
std::string ProbeFolder(const std::string& folder);

// An advisory lock on a lock file in a folder, held while a bake writes there. The lock file
// is removed again when the lock ends (and by a quit at once).
class CFolderLock {
public:
    static constexpr const char* kFileName = ".nimbrel-lock";

    CFolderLock() = default;
    ~CFolderLock();
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

    enum class Result { kLocked, kBusy, kFailed };
    // Takes the lock without waiting. kBusy when another process holds it (`holder` is its
    // process id, 0 when it is not known); kFailed with the system's reason in `reason`.
    Result Lock(const std::string& folder, std::string& reason, long& holder);
    void Unlock();

private:
    std::string path_;
    int fd_ = -1;
    int entry_ = -1;
};

}  // namespace nimbrel
