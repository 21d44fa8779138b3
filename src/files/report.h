// The report of an output operation: the lines the Messages dialog lists, each with the kind
// that says what it tells. The kind is the only truth a reader goes by (a failure, a file
// written and its path, a reason); the text is for people and is never read back.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace nimbrel {

// Result of the writers that report into a list (WriteParticleObjects, WriteSceneFile, the
// motion recorder, a group's files): 0 on success, kWriteFailed when something was not
// written. They keep the int their callers compare; a result code added from now on is an enum
// class naming each outcome, as LoadResult and SaveResult do.
inline constexpr int kWriteFailed = -6;

enum class ReportKind {
    kNote,     // tells of no failure: "Operation successful."
    kError,    // the editor's own line of a failure that has no file line of its own:
               // "Error: Insufficient parameters.", a failed group's closing line
    kCreated,  // `file` was written
    kFailed,   // `file` could not be written; `reason` is the system's reason
    kRefused,  // nothing was written for an input; `reason` says what is wrong with it
    // The name kError had while the editor's lines were one kind; tests written then use it.
    kMessage = kError,
};

// Whether a line of this kind tells of a failure: everything but a note and a file written.
constexpr bool IsFailure(ReportKind kind) { return kind != ReportKind::kNote && kind != ReportKind::kCreated; }

// One line of a report: `text` as the Messages dialog lists it (at indent `level`), and what
// it tells.
struct ReportLine {
    int level = 0;
    std::string text;
    ReportKind kind = ReportKind::kNote;
    std::string file;    // kCreated, kFailed
    std::string reason;  // kFailed, kRefused
};
using ReportList = std::vector<ReportLine>;

// A line that names no file: a note, or with kError the editor's own line of a failure.
inline void AddReportLine(ReportList& report, std::string text, ReportKind kind = ReportKind::kNote)
{
    report.push_back({0, std::move(text), kind, {}, {}});
}
// "Created " and the file.
inline void AddCreatedLine(ReportList& report, const std::string& file)
{
    report.push_back({0, "Created " + file, ReportKind::kCreated, file, {}});
}
// `text` (which names the file and gives the reason) for a file that could not be written.
inline void AddFailedLine(ReportList& report, std::string text, std::string file, std::string reason)
{
    report.push_back({0, std::move(text), ReportKind::kFailed, std::move(file), std::move(reason)});
}
// `text` for an input that wrote nothing, and `reason`, what is wrong with it.
inline void AddRefusedLine(ReportList& report, std::string text, std::string reason)
{
    report.push_back({0, std::move(text), ReportKind::kRefused, {}, std::move(reason)});
}

}  // namespace nimbrel
