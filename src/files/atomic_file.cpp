// CAtomicFile: the temporary file beside the target, the stream buffer over its descriptor
// (so every failure keeps its errno), the rename, the batches, and the table of unfinished
// temporary files that a signal handler may remove.
#include "files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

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

CCommitBatch* g_batch = nullptr;

std::string ReasonText(int error) { return std::strerror(error); }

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

CDescriptorBuffer::CDescriptorBuffer(int fd, bool owned) : fd_(fd), owned_(owned) { setp(data_, data_ + sizeof data_); }

CDescriptorBuffer::~CDescriptorBuffer()
{
    if (owned_) Close();
}

void CDescriptorBuffer::SetError(int error)
{
    if (error_ == 0) error_ = error != 0 ? error : EIO;
    setp(data_, data_);  // no more room: the next write fails
}

bool CDescriptorBuffer::Close()
{
    if (fd_ < 0 || !owned_) return error_ == 0;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        SetError(errno);
        return false;
    }
    return error_ == 0;
}

bool CDescriptorBuffer::Flush()
{
    if (error_ != 0) return false;
    const char* p = pbase();
    size_t left = static_cast<size_t>(pptr() - pbase());
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            SetError(n < 0 ? errno : EIO);
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    setp(data_, data_ + sizeof data_);
    return true;
}

CDescriptorBuffer::int_type CDescriptorBuffer::overflow(int_type ch)
{
    if (!Flush()) return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

int CDescriptorBuffer::sync() { return Flush() ? 0 : -1; }

CDescriptorBuffer::pos_type CDescriptorBuffer::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode)
{
    if (!Flush()) return pos_type(off_type(-1));
    const int whence = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
    const off_t at = ::lseek(fd_, static_cast<off_t>(off), whence);
    if (at < 0) {
        SetError(errno);
        return pos_type(off_type(-1));
    }
    return pos_type(static_cast<off_type>(at));
}

CDescriptorBuffer::pos_type CDescriptorBuffer::seekpos(pos_type pos, std::ios_base::openmode mode)
{
    return seekoff(off_type(pos), std::ios_base::beg, mode);
}

CAtomicFile::CAtomicFile() : stream_(nullptr) {}

CAtomicFile::~CAtomicFile() { Discard(); }

bool CAtomicFile::IsOpen() const { return buffer_ != nullptr; }

bool CAtomicFile::Good() const { return buffer_ && buffer_->Error() == 0 && stream_.good(); }

std::ostream& CAtomicFile::Stream() { return stream_; }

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

bool CAtomicFile::Open(const std::string& path)
{
    Discard();
    path_ = path;
    target_ = path;
    reason_.clear();
    inPlace_ = false;
    if (path.empty()) {
        reason_ = ReasonText(ENOENT);
        return false;
    }

    // A link is followed: its target is replaced and the link stays.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target_ = resolved;
            std::free(resolved);
        }
    }
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        reason_ = ReasonText(errno);
        return false;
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

bool CAtomicFile::Write(std::string_view bytes)
{
    if (!buffer_) return false;
    stream_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return Good();
}

void CAtomicFile::Close()
{
    stream_.rdbuf(nullptr);
    buffer_.reset();
    working_.clear();
}

bool CAtomicFile::Commit()
{
    if (!buffer_) return false;
    bool ok = buffer_->Flush();
    if (ok && !inPlace_ && ::fsync(buffer_->Fd()) != 0) {
        Fail(errno);
        ok = false;
    }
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
    if (CCommitBatch* batch = CCommitBatch::Active()) {
        batch->Add({working_, target_, path_, slot_});
        slot_ = -1;
        Close();
        return true;
    }
    if (::rename(working_.c_str(), target_.c_str()) != 0) {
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

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* reason)
{
    CAtomicFile file;
    const bool ok = file.Open(path) && file.Write(bytes) && file.Commit();
    if (!ok && reason) *reason = file.Reason();
    return ok;
}

// ---- batches ----

CCommitBatch::CCommitBatch() : previous_(g_batch) { g_batch = this; }

CCommitBatch::~CCommitBatch()
{
    if (!ended_) DiscardAll();
}

CCommitBatch* CCommitBatch::Active() { return g_batch; }

void CCommitBatch::End()
{
    ended_ = true;
    if (g_batch == this) g_batch = previous_;
}

std::vector<CCommitBatch::Failure> CCommitBatch::CommitAll()
{
    End();
    std::vector<Failure> failures;
    for (const Waiting& w : waiting_) {
        if (::rename(w.temporary.c_str(), w.target.c_str()) != 0) {
            failures.push_back({w.path, ReasonText(errno)});
            ::unlink(w.temporary.c_str());
        }
        Untrack(w.slot);
    }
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
