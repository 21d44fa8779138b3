// CAtomicFile: the temporary file beside the target, the stream buffer over its descriptor
// (so every failure keeps its errno, and a long file goes to the disk as it grows), the
// rename, the batches, and the table of unfinished temporary files that a signal handler may
// remove.
#include "files/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace nimbrel {

namespace {

// Temporary files not yet renamed or removed, for RemoveUnfinishedTemporaries. Fixed slots of
// atomic pointers, so a signal handler can read them while the program adds and removes.
constexpr int kSlots = 4096;
std::atomic<char*> g_unfinished[kSlots];
static_assert(std::atomic<char*>::is_always_lock_free);

int Track(const std::string& path)
{
    char* copy = static_cast<char*>(std::malloc(path.size() + 1));
    if (!copy) return -1;
    std::memcpy(copy, path.c_str(), path.size() + 1);
    for (int i = 0; i < kSlots; ++i) {
        char* expected = nullptr;
        if (g_unfinished[i].compare_exchange_strong(expected, copy)) return i;
    }
    // Untracked: written and committed all the same, only not removed by a hasty quit.
    std::free(copy);
    return -1;
}

void Untrack(int slot)
{
    if (slot < 0) return;
    std::free(g_unfinished[slot].exchange(nullptr));
}


std::string ReasonText(int error) { return std::strerror(error); }

// What sync_file_range answers where it cannot be used (another system, a file system
// without it); every other answer is a failure of the file's data.
bool IsUnsupported(int error) { return error == EINVAL || error == ESPIPE || error == ENOSYS || error == EOPNOTSUPP; }

// A replaced file of at least this size is let go on a thread of its own.
constexpr off_t kLargeReplaced = 64 << 20;

// The file a rename is about to replace, held open when it is large, so that the rename does
// not free its blocks (a second or more for gigabytes on a disk told of every freed block)
// and ReleaseReplaced can do that elsewhere. -1 when it is not held.
int HoldReplaced(const std::string& target)
{
    const auto large = [](const struct stat& st) {
        return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_size >= kLargeReplaced;
    };
    struct stat before {}, st {};
    // Only a large regular file is opened, so no device or pipe sees an open.
    if (::lstat(target.c_str(), &before) != 0 || !large(before)) return -1;
    const int fd = ::open(target.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !large(st) || st.st_ino != before.st_ino || st.st_dev != before.st_dev) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Closes a held file after its rename, on a thread that nobody waits for.
void ReleaseReplaced(int fd)
{
    if (fd < 0) return;
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

// rename() with a large replaced file let go afterwards; errno as rename() left it. With
// `keep`, a replaced file held open is added to it instead of let go, for the caller to let
// go once its other renames are done: they would otherwise queue behind the freeing in the
// file system's journal.
int RenameOver(const std::string& from, const std::string& to, std::vector<int>* keep = nullptr)
{
    const int held = HoldReplaced(to);
    const int result = ::rename(from.c_str(), to.c_str());
    const int error = errno;
    if (result != 0) {
        if (held >= 0) ::close(held);
    } else if (held >= 0 && keep) {
        try {
            keep->push_back(held);
        } catch (const std::bad_alloc&) {
            ReleaseReplaced(held);
        }
    } else {
        ReleaseReplaced(held);
    }
    errno = error;
    return result;
}

// A name such as /dev/stdout or /proc/self/fd/1 stands for a descriptor the program already
// has: it is written through, never replaced, even when the descriptor is a regular file.
bool NamesADescriptor(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path link = fs::read_symlink(path, ec);
    if (!ec && link.string().starts_with("/proc/")) return true;
    const fs::path folder = fs::weakly_canonical(fs::absolute(path, ec).parent_path(), ec);
    return !ec && folder.string().starts_with("/proc/");
}

}  // namespace

void RemoveUnfinishedTemporaries() noexcept
{
    for (std::atomic<char*>& slot : g_unfinished)
        if (const char* path = slot.load()) ::unlink(path);
}

int ListForQuit(const std::string& path) { return Track(path); }

void UnlistForQuit(int entry) { Untrack(entry); }

std::vector<std::string> RemoveStaleTemporaries(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> removed;
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // NAME.part-PID-N or NAME.old-PID-N
        const size_t dash = name.rfind('-');
        if (dash == std::string::npos || dash + 1 >= name.size()) continue;
        size_t mark = std::string::npos;
        for (const char* kind : {".part-", ".old-"}) {
            const size_t at = name.rfind(kind, dash);
            if (at != std::string::npos && at > 0 && (mark == std::string::npos || at > mark)) mark = at;
        }
        if (mark == std::string::npos) continue;
        const size_t pidFrom = name.find('-', mark) + 1;
        const std::string pidText = name.substr(pidFrom, dash - pidFrom);
        const std::string number = name.substr(dash + 1);
        const auto digits = [](const std::string& t) {
            return !t.empty() && t.size() <= 10 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        if (!digits(pidText) || !digits(number)) continue;
        const long long pid = std::stoll(pidText);
        if (pid <= 0 || pid > INT_MAX || pid == ::getpid()) continue;
        // A process that still runs (or that this one may not signal) keeps its files.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError) && !it->is_symlink(typeError)) continue;
        if (::unlink(it->path().c_str()) == 0) removed.push_back(name);
    }
    return removed;
}

CDescriptorBuffer::CDescriptorBuffer(int fd, bool owned) : fd_(fd), owned_(owned) { setp(data_, data_ + sizeof data_); }

CDescriptorBuffer::~CDescriptorBuffer()
{
    if (owned_) Close();
    FinishStreaming();
}

void CDescriptorBuffer::SetError(int error)
{
    if (error_ == 0) error_ = error != 0 ? error : EIO;
    setp(data_, data_);  // no more room: the next write fails
}

bool CDescriptorBuffer::Close()
{
    FinishStreaming();
    if (fd_ < 0 || !owned_) return error_ == 0;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        SetError(errno);
        return false;
    }
    return error_ == 0;
}

bool CDescriptorBuffer::WriteOut(const char* a, std::size_t aSize, const char* b, std::size_t bSize)
{
    iovec parts[2] = {{const_cast<char*>(a), aSize}, {const_cast<char*>(b), bSize}};
    iovec* part = parts;
    int count = bSize > 0 ? 2 : 1;
    const auto skipEmpty = [&] {
        while (count > 0 && part->iov_len == 0) {
            ++part;
            --count;
        }
    };
    skipEmpty();
    while (count > 0 && error_ == 0) {
        const ssize_t n = ::writev(fd_, part, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            SetError(n < 0 ? errno : EIO);
            return false;
        }
        auto left = static_cast<size_t>(n);
        while (left > 0) {
            const size_t taken = std::min(left, part->iov_len);
            part->iov_base = static_cast<char*>(part->iov_base) + taken;
            part->iov_len -= taken;
            left -= taken;
            skipEmpty();
        }
        Advance(static_cast<size_t>(n));
    }
    return error_ == 0;
}

// Streaming to the disk. `started` and `published` belong to the writing thread; the rest is
// shared with the flushing thread under the mutex.
struct CDescriptorBuffer::Streaming {
    DiskStreaming sizes;
    long long started = 0;    // the disk was asked to write up to here
    long long published = 0;  // the flushing thread was told of the file up to here
    std::thread flusher;
    std::mutex mutex;
    std::condition_variable wake;
    long long end = 0;      // the flushing thread is to flush up to here
    long long flushed = 0;  // on the disk and out of the cache up to here
    bool stop = false;
    int error = 0;
    std::atomic<bool> failed{false};  // error is set; read by the writing thread without the lock
};

// The flushing thread: flushes the file to the disk up to what it was told, drops that from
// the page cache, and waits to be told of more. A failure ends it; it must be taken, as the
// flush at the end would not report it again.
void CDescriptorBuffer::RunFlusher(int fd, Streaming& s)
{
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        s.wake.wait(lock, [&] { return s.stop || s.end > s.flushed; });
        // What is left is flushed before the rename.
        if (s.stop) return;
        const long long from = s.flushed;
        const long long upTo = s.end;
        lock.unlock();
        int error = 0;
        while (::fdatasync(fd) != 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        if (error == 0)
            ::posix_fadvise(fd, static_cast<off_t>(from), static_cast<off_t>(upTo - from), POSIX_FADV_DONTNEED);
        lock.lock();
        if (error != 0) {
            s.error = error;
            s.failed.store(true, std::memory_order_release);
            return;
        }
        s.flushed = upTo;
    }
}

void CDescriptorBuffer::StreamToDisk(const DiskStreaming& sizes)
{
    if (streaming_ || fd_ < 0 || !owned_) return;
    streaming_ = std::make_unique<Streaming>();
    streaming_->sizes = sizes;
    streaming_->started = streaming_->published = end_;
}

bool CDescriptorBuffer::FinishStreaming()
{
    if (!streaming_) return error_ == 0;
    Streaming& s = *streaming_;
    if (s.flusher.joinable()) {
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.stop = true;
        }
        s.wake.notify_one();
        s.flusher.join();
    }
    if (s.error != 0) SetError(s.error);
    streaming_.reset();
    return error_ == 0;
}

void CDescriptorBuffer::Advance(std::size_t n)
{
    offset_ += static_cast<long long>(n);
    if (offset_ > end_) end_ = offset_;
    if (!streaming_) return;
    Streaming& s = *streaming_;
    if (s.failed.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(s.mutex);
        SetError(s.error);
        return;
    }
    if (end_ - s.started >= s.sizes.piece) {
        // Whole pieces only: the last one is still being written.
        const long long upTo = end_ - end_ % s.sizes.piece;
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
        if (::sync_file_range(fd_, s.started, upTo - s.started, SYNC_FILE_RANGE_WRITE) != 0) {
            if (IsUnsupported(errno)) s.sizes.piece = LLONG_MAX;
            else if (errno != EINTR) SetError(errno);
        }
#else
        s.sizes.piece = LLONG_MAX;
#endif
        s.started = upTo;
    }
    if (end_ - s.published >= s.sizes.flushEvery) {
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.end = end_;
        }
        if (!s.flusher.joinable()) {
            try {
                s.flusher = std::thread([fd = fd_, &s] { RunFlusher(fd, s); });
            } catch (const std::system_error&) {
                // Without the thread all of it is flushed at the end.
                s.sizes.flushEvery = LLONG_MAX;
            }
        }
        s.wake.notify_one();
        s.published = end_;
    }
}

std::streamsize CDescriptorBuffer::xsputn(const char* s, std::streamsize count)
{
    if (count <= 0 || error_ != 0) return 0;
    const auto n = static_cast<size_t>(count);
    if (n < sizeof data_) return std::streambuf::xsputn(s, count);
    // A large block goes out with what is buffered in one call, without a copy through the
    // buffer.
    if (!WriteOut(pbase(), static_cast<size_t>(pptr() - pbase()), s, n)) return 0;
    setp(data_, data_ + sizeof data_);
    return count;
}

CDescriptorBuffer::pos_type CDescriptorBuffer::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode)
{
    if (!Flush()) return pos_type(off_type(-1));
    const int whence = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
    const off_t at = ::lseek(fd_, static_cast<off_t>(off), whence);
    if (at < 0) {
        SetError(errno);
        return pos_type(off_type(-1));
    }
    offset_ = static_cast<long long>(at);
    return pos_type(static_cast<off_type>(at));
}

std::string CAtomicFile::Reason() const
{
    if (reason_.empty() && buffer_ && buffer_->Error() != 0) return ReasonText(buffer_->Error());
    return reason_;
}

void CAtomicFile::Fail(int error)
{
    if (buffer_) buffer_->SetError(error);
    if (reason_.empty()) reason_ = ReasonText(error != 0 ? error : EIO);
}

bool CAtomicFile::Open(const std::string& path, LinkPolicy links)
{
    Discard();
    path_ = path;
    target_ = path;
    reason_.clear();
    replacedLink_.clear();
    inPlace_ = false;
    if (path.empty()) {
        reason_ = ReasonText(ENOENT);
        return false;
    }

    struct stat st {};
    const bool isLink = ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    if (isLink && links == LinkPolicy::kFollow) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target_ = resolved;
            std::free(resolved);
        }
    }
    bool exists = ::stat(target_.c_str(), &st) == 0;
    if (!exists && errno != ENOENT && !(isLink && links == LinkPolicy::kReplace)) {
        reason_ = ReasonText(errno);
        return false;
    }
    // A link to a device, FIFO or socket is written through, as the special file itself is;
    // a link to anything else (or to nothing) is replaced by the new file, so a link planted
    // in an output folder cannot aim the write elsewhere.
    const bool special = exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
    if (isLink && links == LinkPolicy::kReplace && !special && !NamesADescriptor(path)) {
        std::error_code ec;
        replacedLink_ = std::filesystem::read_symlink(path, ec).string();
        if (replacedLink_.empty()) replacedLink_ = "?";
        exists = false;  // the new file takes no permissions from the link's target
    }
    if (exists && S_ISDIR(st.st_mode)) {
        reason_ = ReasonText(EISDIR);
        return false;
    }

    int fd = -1;
    if (exists && (!S_ISREG(st.st_mode) || NamesADescriptor(path))) {
        // A device, FIFO, socket or open descriptor is written where it is. Without
        // O_NONBLOCK a FIFO nobody reads would hang the program; with it, that fails at once.
        fd = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            reason_ = ReasonText(errno);
            return false;
        }
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        inPlace_ = true;
        working_ = target_;
    } else {
        namespace fs = std::filesystem;
        const fs::path target(target_);
        std::string name = target.filename().string();
        // Room for the suffix within the longest file name.
        if (name.size() > 200) name.resize(200);
        static std::atomic<unsigned> counter{0};
        int error = 0;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            const std::string temporary =
                (target.parent_path() / (name + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(++counter)))
                    .string();
            // Listed before it exists, so no moment passes in which a quit would leave it.
            slot_ = Track(temporary);
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            error = errno;
            if (fd >= 0) {
                working_ = temporary;
                break;
            }
            Untrack(slot_);
            slot_ = -1;
            if (error != EEXIST) break;
        }
        if (fd < 0) {
            reason_ = ReasonText(error);
            return false;
        }
        // The new file keeps the old one's permissions.
        if (exists) ::fchmod(fd, st.st_mode & 07777);
    }
    buffer_ = std::make_unique<CDescriptorBuffer>(fd, true);
    stream_.rdbuf(buffer_.get());
    return true;
}

void CAtomicFile::StreamToDisk(const DiskStreaming& sizes)
{
    // A file written in place may be a device, a pipe or a descriptor's file at any position.
    if (!buffer_ || inPlace_) return;
    buffer_->StreamToDisk(sizes);
    streamed_ = true;
}

bool CAtomicFile::Commit(CCommitBatch* batch)
{
    if (!buffer_) return false;
    // An ended batch would neither rename the file nor remove it.
    if (batch && batch->ended_) {
        reason_ = "the batch it was to join has ended";
        Discard();
        return false;
    }
    bool ok = buffer_->Flush();
    ok = buffer_->FinishStreaming() && ok;
    if (ok && !inPlace_ && ::fsync(buffer_->Fd()) != 0) {
        Fail(errno);
        ok = false;
    }
    // A streamed file leaves the cache as the rest of it did.
    if (ok && streamed_) ::posix_fadvise(buffer_->Fd(), 0, 0, POSIX_FADV_DONTNEED);
    ok = buffer_->Close() && ok && stream_.good();
    if (!ok) {
        if (reason_.empty()) reason_ = ReasonText(buffer_->Error());
        Discard();
        return false;
    }
    if (inPlace_) {
        Close();
        return true;
    }
    if (batch) {
        batch->Add({working_, target_, path_, slot_});
        slot_ = -1;
        Close();
        return true;
    }
    if (RenameOver(working_, target_) != 0) {
        reason_ = ReasonText(errno);
        Discard();
        return false;
    }
    Untrack(slot_);
    slot_ = -1;
    Close();
    return true;
}

void CAtomicFile::Discard()
{
    if (!buffer_) return;
    if (reason_.empty() && buffer_->Error() != 0) reason_ = ReasonText(buffer_->Error());
    buffer_->Close();
    if (!inPlace_) ::unlink(working_.c_str());
    Untrack(slot_);
    slot_ = -1;
    Close();
}

// ---- batches ----

namespace {

// A second name for the file at `target` (held until the batch's renames are done), so that it
// can be put back: a hard link, else a copy. Empty when there is no file there or it cannot be
// kept; `error` is the system's reason then (0 when nothing is there).
std::string KeepOld(const std::string& target, int& error)
{
    error = 0;
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) error = errno;
        return std::string();
    }
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string keep = target + ".old-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        // A hard link of a symbolic link is a link to the link itself, as it should be.
        if (::link(target.c_str(), keep.c_str()) == 0) return keep;
        if (errno == EEXIST) continue;
        if (S_ISDIR(st.st_mode)) {
            error = EISDIR;
            return std::string();
        }
        // A file system without hard links: a copy of a regular file does.
        std::error_code ec;
        if (S_ISREG(st.st_mode) &&
            std::filesystem::copy_file(target, keep, std::filesystem::copy_options::none, ec))
            return keep;
        error = ec ? ec.value() : errno;
        return std::string();
    }
    error = EEXIST;
    return std::string();
}

// Removes a kept old file; a large one is let go on a thread of its own.
void DropKept(const std::string& keep)
{
    if (keep.empty()) return;
    const int held = HoldReplaced(keep);
    ::unlink(keep.c_str());
    ReleaseReplaced(held);
}

}  // namespace

std::vector<CCommitBatch::Failure> CCommitBatch::CommitAll()
{
    End();
    std::vector<Failure> failures;
    struct Renamed {
        const Waiting* waiting;
        std::string keep;  // the old file's second name; empty when there was none
    };
    std::vector<Renamed> renamed;
    renamed.reserve(waiting_.size());
    size_t next = 0;
    for (; next < waiting_.size(); ++next) {
        const Waiting& w = waiting_[next];
        int error = 0;
        std::string keep = KeepOld(w.target, error);
        if (error != 0) {
            failures.push_back({w.path, "its previous file cannot be kept aside: " + ReasonText(error)});
            break;
        }
        if (::rename(w.temporary.c_str(), w.target.c_str()) != 0) {
            failures.push_back({w.path, ReasonText(errno)});
            ::unlink(keep.c_str());
            break;
        }
        renamed.push_back({&w, std::move(keep)});
    }
    if (!failures.empty()) {
        // Every file already in place gets its old file back, latest first.
        for (auto it = renamed.rbegin(); it != renamed.rend(); ++it) {
            const Waiting& w = *it->waiting;
            const int result = it->keep.empty() ? ::unlink(w.target.c_str())
                                                : ::rename(it->keep.c_str(), w.target.c_str());
            if (result != 0)
                failures.push_back({w.path, "its previous file could not be put back (" + ReasonText(errno) + ")" +
                                                (it->keep.empty() ? std::string() : "; it is kept as " + it->keep)});
        }
        for (; next < waiting_.size(); ++next) ::unlink(waiting_[next].temporary.c_str());
    } else {
        for (const Renamed& r : renamed) DropKept(r.keep);
    }
    for (const Waiting& w : waiting_) Untrack(w.slot);
    waiting_.clear();
    return failures;
}

void CCommitBatch::DiscardAll()
{
    End();
    for (const Waiting& w : waiting_) {
        ::unlink(w.temporary.c_str());
        Untrack(w.slot);
    }
    waiting_.clear();
}

}  // namespace nimbrel
