// CAtomicFile: an output file that takes its target's place only when it is complete. A
// regular (or missing) target is written to a temporary file beside it, flushed to the disk
// and renamed over it on Commit; a failure or Discard removes the temporary file and leaves
// the old file as it was. A device, FIFO or socket, or a name of an open descriptor such as
// /dev/stdout, is written in place and never renamed over. A symbolic link to anything else
// is itself replaced: what it points to is left alone (a project save may ask to follow it).
// Every failure keeps the system's reason ("No space left on device").
//
// CCommitBatch holds renames back, so a run of several files (a bake) replaces all of them at
// the end or none: when one rename fails, the files already renamed get their old files back.
// A file joins a batch at Commit: the one passed in, or, by Commit() without one, the batch in
// force (see CCommitBatch). RemoveUnfinishedTemporaries is for a signal handler that must
// quit at once; RemoveStaleTemporaries clears what processes that died left in a folder. CDescriptorBuffer, the stream buffer beneath, serves any
// descriptor whose failures must be told with their reason (the tool's standard output).
//
// A long file can be streamed to the disk while it is written, so the flush before the rename
// has little left to do (DiskStreaming). A large file that a rename replaces is let go on a
// thread of its own, since freeing its blocks can take as long as writing them.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "files/report.h"

namespace nimbrel {

class CCommitBatch;

// How a long file goes to the disk while it is written (CAtomicFile::StreamToDisk): the disk is
// asked to write each piece as soon as it is finished, and whenever the file has grown by
// `flushEvery` a thread of the buffer's own flushes it to the disk and drops what is there
// from the page cache. The flush before the rename then has only the last stretch left, and
// the file does not crowd the cache.
struct DiskStreaming {
    long long piece = 8ll << 20;
    long long flushEvery = 128ll << 20;
};

// A stream buffer over a file descriptor that keeps the first failure with its errno and then
// fails every later write and seek, so the system's reason can be told. It seeks when the
// descriptor does. Large writes go out directly, not through the buffer. An owned descriptor
// is closed on destruction.
class CDescriptorBuffer : public std::streambuf {
public:
    CDescriptorBuffer(int fd, bool owned);
    ~CDescriptorBuffer() override;
    CDescriptorBuffer(const CDescriptorBuffer&) = delete;
    CDescriptorBuffer& operator=(const CDescriptorBuffer&) = delete;

    int Fd() const { return fd_; }
    // The errno of the first failure, 0 without one.
    int Error() const { return error_; }
    void SetError(int error);
    // Writes what is buffered; false after any failure.
    bool Flush();
    // Closes an owned descriptor; false (with the error kept) when closing reports a failure.
    bool Close();
    // For a regular file written from its start, owned by the buffer: streams it to the disk
    // as it grows. A failure the disk reports fails the buffer, at a later write or at
    // FinishStreaming.
    void StreamToDisk(const DiskStreaming& sizes = {});
    // Waits for the streaming thread's flush, ends the streaming and takes its failure; false
    // after any failure.
    bool FinishStreaming();

protected:
    int_type overflow(int_type ch) override;
    int sync() override;
    std::streamsize xsputn(const char* s, std::streamsize count) override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode mode) override;

private:
    struct Streaming;
    // The streaming thread's work.
    static void RunFlusher(int fd, Streaming& s);

    // Writes a and then b whole; false after a failure.
    bool WriteOut(const char* a, std::size_t aSize, const char* b, std::size_t bSize);
    // Counts n bytes written at the descriptor's position and streams what is finished.
    void Advance(std::size_t n);

    int fd_;
    bool owned_;
    int error_ = 0;
    // From where the descriptor was at first: the position of the next write and the end of
    // what was written.
    long long offset_ = 0;
    long long end_ = 0;
    std::unique_ptr<Streaming> streaming_;
    char data_[1 << 16];
};

// What Open does with a symbolic link at the path that does not name a special file.
enum class LinkPolicy {
    kReplace,  // the link itself is replaced; its target is left alone
    kFollow,   // the link's target is replaced and the link stays
};

class CAtomicFile {
public:
    CAtomicFile();
    // Discards a file that was not committed.
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Starts writing `path`. False when the file cannot be started (a folder, a missing
    // folder, no permission): Reason() says why.
    bool Open(const std::string& path, LinkPolicy links = LinkPolicy::kReplace);
    // The binary stream to write to; it can seek when the file can. After a failure every
    // write fails and Good() is false.
    std::ostream& Stream();
    bool Write(std::string_view bytes);
    // Streams a long file to the disk as it is written (see DiskStreaming), for a file that is
    // not written in place. Call it before writing.
    void StreamToDisk(const DiskStreaming& sizes = {});
    // Writes what is buffered, flushes it to the disk and puts the file in the target's
    // place, with an old file's permissions; with a batch, the complete file waits beside its
    // target for the batch's CommitAll instead. False when anything failed since Open: the
    // temporary file is removed and an old file is unchanged.
    bool Commit(CCommitBatch* batch);
    // Commit into the batch in force, if any (CCommitBatch::Active()). The library's writers
    // commit this way (motion, object, scene, project, PNG and USD files, WriteWholeFile), so
    // each joins a bake's batch without being handed it.
    bool Commit();
    // Closes and removes the temporary file; an old file is unchanged.
    void Discard();

    bool IsOpen() const;
    bool Good() const;
    // The target is a special file written in place.
    bool InPlace() const { return inPlace_; }
    // The target as given to Open.
    const std::string& Path() const { return path_; }
    // Open found a symbolic link at the path and will replace it: what it pointed to (empty
    // when there was no such link).
    const std::string& ReplacedLink() const { return replacedLink_; }
    // Why the first failure happened, as the system says it; empty without a failure.
    std::string Reason() const;

private:
    void Fail(int error);
    void Close();

    std::string path_;
    std::string target_;   // the file replaced: the path, or a link's target
    std::string working_;  // where the bytes go
    std::string reason_;
    std::string replacedLink_;
    std::unique_ptr<CDescriptorBuffer> buffer_;
    std::ostream stream_;
    bool inPlace_ = false;
    bool streamed_ = false;
    int slot_ = -1;        // the temporary file's entry among the unfinished ones
};

// Writes `bytes` as the whole file `path` through CAtomicFile. False with the reason.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* reason = nullptr,
                    LinkPolicy links = LinkPolicy::kReplace);

// Removes every temporary file of an unfinished CAtomicFile or of a batch not committed.
// Async-signal-safe: only atomic loads and unlink.
void RemoveUnfinishedTemporaries() noexcept;

// Lists a file of the caller's (a lock file) for RemoveUnfinishedTemporaries to remove as
// well; returns its entry (-1 when it cannot be listed) for UnlistForQuit.
int ListForQuit(const std::string& path);
void UnlistForQuit(int entry);

// Removes from `folder` the temporary files ("NAME.part-PID-N") and kept old files
// ("NAME.old-PID-N") of processes that no longer run, as a process killed outright leaves
// them. Returns the names removed.
std::vector<std::string> RemoveStaleTemporaries(const std::string& folder);

// A batch of files that replace their targets together: CAtomicFile::Commit(batch) does
// everything but the rename, and the complete file waits beside its target until CommitAll. A
// batch destroyed without CommitAll removes the waiting files, so every old file stays.
//
// From its construction until it ends, a batch is also the batch in force (Active()), the one
// that CAtomicFile::Commit() without a batch joins: that is how the bake's batch reaches the
// editor's writers, which know nothing of bakes. This is the only coupling by a global in the
// files; a batch made inside another is in force until it ends, then the outer one again.
class CCommitBatch {
public:
    struct Failure {
        std::string path;
        std::string reason;
    };

    CCommitBatch();
    ~CCommitBatch();
    CCommitBatch(const CCommitBatch&) = delete;
    CCommitBatch& operator=(const CCommitBatch&) = delete;

    // Renames every waiting file over its target, in the order committed, each old file kept
    // under a second name until the end. When a rename fails, every file already renamed
    // gets its old file back (or is removed when it had none), so either all targets are
    // replaced or none is; the failures are returned (the failed file with the system's
    // reason, then any file that could not be put back) and every temporary file is removed.
    // The batch ends. Large files the renames replace are let go after the last rename, so
    // the renames need not wait while the file system frees them.
    std::vector<Failure> CommitAll();
    // CommitAll, each failure added to `report` as a file that could not be written. True
    // when every file was replaced.
    bool CommitAll(ReportList& report);
    // Removes every waiting file. The batch ends.
    void DiscardAll();

    // The batch in force, or none: the latest one made that has not ended.
    static CCommitBatch* Active();

private:
    friend class CAtomicFile;
    struct Waiting {
        std::string temporary;
        std::string target;
        std::string path;  // as given
        int slot;
    };
    void Add(Waiting waiting) { waiting_.push_back(std::move(waiting)); }
    void End();

    CCommitBatch* previous_;
    std::vector<Waiting> waiting_;
    bool ended_ = false;
};

inline bool CCommitBatch::CommitAll(ReportList& report)
{
    const std::vector<Failure> failures = CommitAll();
    for (const Failure& f : failures) AddFailedLine(report, "Could not replace " + f.path + ": " + f.reason, f.path, f.reason);
    return failures.empty();
}

}  // namespace nimbrel
