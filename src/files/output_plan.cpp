// The output plan's checks: names resolved to files, the write probe and the folder lock.
#include "files/output_plan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if !defined(_WIN32)
#include <sys/file.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "files/atomic_file.h"
#include "files/iff_writer.h"
#include "files/object_writer.h"

#if defined(_WIN32)
// Windows has no links that a write would follow here, nor close-on-exec flags.
#define lstat stat
#ifndef S_ISLNK
#define S_ISLNK(mode) 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#endif

namespace nimbrel {

namespace fs = std::filesystem;

namespace {

// A name as the file system will take it: absolute, its folder's links resolved, and the
// existing file it names (not following a last link, which a write replaces).
struct Resolved {
    std::string path;
    bool exists = false;
    bool special = false;
    dev_t device = 0;
    ino_t inode = 0;
};

Resolved Resolve(const std::string& name, bool followLast)
{
    Resolved r;
    std::error_code ec;
    fs::path full = fs::absolute(name, ec);
    if (ec) full = name;
    full = full.lexically_normal();
    if (!full.has_filename()) full = full.parent_path();
    const fs::path folder = fs::weakly_canonical(full.parent_path(), ec);
    fs::path resolved = (ec ? full.parent_path() : folder) / full.filename();
    if (followLast) {
        const fs::path whole = fs::weakly_canonical(resolved, ec);
        if (!ec) resolved = whole;
    }
    r.path = resolved.string();
    struct stat st {};
    const int result = followLast ? ::stat(r.path.c_str(), &st) : ::lstat(r.path.c_str(), &st);
    if (result == 0) {
        r.exists = true;
        r.device = st.st_dev;
        r.inode = st.st_ino;
        // A link to a device is written through, in place, as the device itself.
        struct stat target {};
        const bool link = S_ISLNK(st.st_mode);
        const bool linkToSpecial = link && ::stat(r.path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) &&
                                   !S_ISDIR(target.st_mode);
        r.special = linkToSpecial || (!link && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode));
    }
    return r;
}

bool Same(const Resolved& a, const Resolved& b)
{
    return a.path == b.path || (a.exists && b.exists && a.device == b.device && a.inode == b.inode);
}

}  // namespace

void PlanGroupFiles(std::vector<PlannedFile>& plan, std::string_view directory, std::string_view group,
                    uint32_t particles, bool motion, bool objects)
{
    const std::string base = OutputBasePath(directory, group);
    const std::string owner = "group \"" + std::string(group) + "\"";
    if (motion) plan.push_back({base + ".nbm", owner});
    if (!objects) return;
    for (const ParticleObjectPart& part : ParticleObjectParts(particles)) {
        plan.push_back({base + part.suffix + ".lwo", owner});
        if (part.mapping) plan.push_back({base + part.suffix + ".nbo", owner});
    }
}

std::vector<FileClash> FindClashes(const std::vector<PlannedFile>& plan)
{
    std::vector<FileClash> clashes;
    std::vector<Resolved> resolved;
    resolved.reserve(plan.size());
    for (const PlannedFile& f : plan) resolved.push_back(Resolve(f.path, false));
    // By path, then by the existing file, each in one pass.
    std::map<std::string, size_t> byPath;
    std::map<std::pair<dev_t, ino_t>, size_t> byFile;
    for (size_t i = 0; i < plan.size(); ++i) {
        if (resolved[i].special) continue;
        auto [at, added] = byPath.emplace(resolved[i].path, i);
        if (!added) {
            clashes.push_back({plan[i].path, plan[at->second].owner, plan[i].owner});
            continue;
        }
        if (!resolved[i].exists) continue;
        auto [fileAt, fileAdded] = byFile.emplace(std::pair{resolved[i].device, resolved[i].inode}, i);
        if (!fileAdded) clashes.push_back({plan[i].path, plan[fileAt->second].owner, plan[i].owner});
    }
    return clashes;
}

bool WritesOver(const std::string& output, const std::string& input)
{
    const Resolved out = Resolve(output, false);
    if (out.special) return false;
    return Same(out, Resolve(input, true));
}

std::string ProbeFolder(const std::string& folder)
{
    const std::string where = folder.empty() ? "." : folder;
    std::error_code ec;
    // A link to a folder that is not there is not made into one.
    if (fs::is_symlink(where, ec) && !fs::exists(where, ec))
        return "it is a symbolic link to " + fs::read_symlink(where, ec).string() + ", which does not exist";
    fs::create_directories(where, ec);
    if (ec) return ec.message();
    if (!fs::is_directory(where, ec)) return std::strerror(ENOTDIR);
    static std::atomic<unsigned> counter{0};
    const std::string probe = (fs::path(where) / (".nimbrel-probe-" + std::to_string(::getpid()) + "-" +
                                                  std::to_string(++counter)))
                                  .string();
#if defined(_WIN32)
    const int entry = -1;
#else
    const int entry = ListForQuit(probe);
#endif
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
    }
#if !defined(_WIN32)
    UnlistForQuit(entry);
#else
    (void)entry;
#endif
    return fd >= 0 ? std::string() : std::strerror(error);
}

CFolderLock::~CFolderLock() { Unlock(); }

CFolderLock::Result CFolderLock::Lock(const std::string& folder, std::string& reason, long& holder)
{
    Unlock();
    holder = 0;
    const std::string path = (fs::path(folder.empty() ? "." : folder) / kFileName).string();
#if defined(_WIN32)
    (void)reason;
    path_ = path;
    return Result::kLocked;
#else
    // A lock file removed by its holder meanwhile is made again: the lock must be on the file
    // that the name stands for.
    for (int attempt = 0; attempt < 100; ++attempt) {
        entry_ = ListForQuit(path);
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd < 0) {
            reason = std::strerror(errno);
            UnlistForQuit(entry_);
            entry_ = -1;
            return Result::kFailed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            char text[32] = {};
            const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
            if (n > 0) holder = std::strtol(text, nullptr, 10);
            ::close(fd);
            UnlistForQuit(entry_);
            entry_ = -1;
            if (error == EWOULDBLOCK) return Result::kBusy;
            reason = std::strerror(error);
            return Result::kFailed;
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            const std::string pid = std::to_string(::getpid()) + "\n";
            if (::ftruncate(fd, 0) == 0) {
                const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
                (void)written;
            }
            fd_ = fd;
            path_ = path;
            return Result::kLocked;
        }
        ::close(fd);
        UnlistForQuit(entry_);
        entry_ = -1;
    }
    reason = std::strerror(EAGAIN);
    return Result::kFailed;
#endif
}

void CFolderLock::Unlock()
{
    if (path_.empty()) return;
#if !defined(_WIN32)
    // Removed while still held, so a process that waits finds the name gone and makes its own.
    ::unlink(path_.c_str());
    ::close(fd_);
    UnlistForQuit(entry_);
#endif
    entry_ = -1;
    fd_ = -1;
    path_.clear();
}

}  // namespace nimbrel
