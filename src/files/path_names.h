// Path helpers for the files the program writes and reads: separators, joining, absolute and
// relative forms, the file name part.
//
// Paths use '/' on this system; the helpers also accept '\' and, when they add a separator to
// a directory, use the one that directory already uses, so paths written with backslashes keep
// their form.
#pragma once

#include <string>
#include <string_view>

namespace nimbrel {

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

}  // namespace nimbrel
