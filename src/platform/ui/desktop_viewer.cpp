// The desktop viewer: xdg-open found on PATH and spawned with the file as its one argument.
#include "platform/ui/desktop_viewer.h"

#ifndef _WIN32
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;
#endif

namespace nimbrel {

#ifndef _WIN32
namespace {

bool IsRegular(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The first executable `name` on PATH, empty when there is none.
std::string FindOnPath(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    size_t from = 0;
    while (from <= folders.size()) {
        size_t to = folders.find(':', from);
        if (to == std::string::npos) to = folders.size();
        const std::string folder = folders.substr(from, to - from);
        if (!folder.empty()) {
            const std::string candidate = folder + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0 && IsRegular(candidate)) return candidate;
        }
        from = to + 1;
    }
    return {};
}

}  // namespace

bool OpenWithDesktopViewer(const std::string& path, std::string& error)
{
    const std::string viewer = FindOnPath("xdg-open");
    if (viewer.empty()) {
        error = "no desktop viewer (xdg-open) was found";
        return false;
    }
    // The path is one argument of its own: nothing in it reaches a shell.
    std::vector<std::string> args{viewer, path};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, viewer.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        error = viewer + ": " + std::strerror(rc);
        return false;
    }
    // The viewer may stay for as long as the user reads: reaped in the background.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

#else
bool OpenWithDesktopViewer(const std::string&, std::string& error)
{
    error = "this build has no desktop viewer";
    return false;
}
#endif

}  // namespace nimbrel
