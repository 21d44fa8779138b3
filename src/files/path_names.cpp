// The path helpers.
#include "files/path_names.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace nimbrel {

namespace {

bool IsDriveLetter(std::string_view path)
{
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// Lexical clean-up of an absolute path: the root is kept, empty and "." segments go, ".."
// removes the segment before it (never the root). Separators are written as `sep`; a trailing
// separator stays.
std::string NormalizeAbsolute(std::string_view path, char sep)
{
    const bool drive = IsDriveLetter(path);
    std::string root(drive ? path.substr(0, 2) : std::string_view());
    size_t pos = drive ? 2 : 0;
    if (pos < path.size() && IsSeparator(path[pos])) {
        root += sep;
        ++pos;
    }
    std::vector<std::string_view> parts;
    while (pos <= path.size()) {
        size_t end = pos;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        const std::string_view part = path.substr(pos, end - pos);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    std::string out = root;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += sep;
        out += parts[i];
    }
    if (!parts.empty() && !path.empty() && IsSeparator(path.back())) out += sep;
    return out;
}

}  // namespace

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

char SeparatorOf(std::string_view dir)
{
    const size_t at = dir.find_last_of("/\\");
    return at == std::string_view::npos ? '/' : dir[at];
}

std::string WithTrailingSeparator(std::string_view dir)
{
    std::string out(dir);
    if (out.empty() || !IsSeparator(out.back())) out += SeparatorOf(dir);
    return out;
}

std::string JoinPath(std::string_view dir, std::string_view tail)
{
    const char sep = SeparatorOf(dir);
    std::string out = WithTrailingSeparator(dir);
    for (char c : tail) out += IsSeparator(c) ? sep : c;
    return out;
}

bool IsAbsolutePath(std::string_view path)
{
    return (!path.empty() && IsSeparator(path[0])) || IsDriveLetter(path);
}

// Only a leading match counts: a base found in the middle of a path says nothing about where
// the path lies.
std::string MakeRelative(std::string_view path, std::string_view base)
{
    if (base.empty()) return std::string(path);
    const std::string b = WithTrailingSeparator(base);
    if (path.size() < b.size()) return std::string(path);
    for (size_t i = 0; i < b.size(); ++i) {
        const bool same = IsSeparator(b[i]) ? IsSeparator(path[i]) : b[i] == path[i];
        if (!same) return std::string(path);
    }
    return std::string(path.substr(b.size()));
}

bool MakeAbsolute(std::string& path, std::string_view base)
{
    if (path.empty()) return false;
    if (IsAbsolutePath(path)) {
        path = NormalizeAbsolute(path, SeparatorOf(path));
        return true;
    }
    std::string root;
    std::error_code ec;
    if (!base.empty() && IsDriveLetter(base)) {
        root.assign(base);
    } else if (!base.empty() && std::filesystem::is_directory(std::string(base), ec)) {
        const std::filesystem::path abs = std::filesystem::absolute(std::string(base), ec);
        if (ec) return false;
        root = abs.string();
    } else {
        const std::filesystem::path cwd = std::filesystem::current_path(ec);
        if (ec) return false;
        root = cwd.string();
    }
    if (!IsAbsolutePath(root)) return false;
    path = NormalizeAbsolute(WithTrailingSeparator(root) + path, SeparatorOf(root));
    return true;
}

std::string FileNamePart(std::string_view path)
{
    const size_t at = path.find_last_of("/\\:");
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

}  // namespace nimbrel
