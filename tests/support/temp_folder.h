// A fresh folder under the system's temporary folder for one test, named after the process so
// that parallel test programs never meet.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace nimbrel::test {

inline std::filesystem::path NewTempFolder(const std::string& prefix)
{
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       (prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

}  // namespace nimbrel::test
