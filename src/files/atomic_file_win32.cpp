// CAtomicFile on Windows: the temporary file beside the target made with exclusive creation,
// flushed with FlushFileBuffers and moved over the target with MoveFileExW (replace, write
// through); a device (NUL, CON, COM1, \\.\...) is written in place. Descriptors are the C
// runtime's, over the file's handle; a failure keeps the system's error code, and every reason
// is the system's own text (FormatMessage). Streaming to the disk while writing is left to
// the system here: the flush before the move writes what is left.
#include "files/atomic_file.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <process.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

namespace nimbrel {

namespace {

std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Narrow(const wchar_t* text, int length)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
    return out;
}

// The system's text for an error code ("Access is denied."), without the line end.
std::string ReasonText(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out = n > 0 && text ? Narrow(text, static_cast<int>(n)) : std::string();
    if (text) LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
    if (out.empty()) out = "system error " + std::to_string(error);
    return out;
}

HANDLE HandleOf(int fd) { return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Temporary files not yet moved or removed, for RemoveUnfinishedTemporaries (which a console
// control handler may call from its own thread): fixed slots of atomic pointers.
constexpr int kSlots = 4096;
std::atomic<wchar_t*> g_unfinished[kSlots];

int Track(const std::wstring& path)
{
    auto* copy = static_cast<wchar_t*>(std::malloc((path.size() + 1) * sizeof(wchar_t)));
    if (!copy) return -1;
    std::memcpy(copy, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    for (int i = 0; i < kSlots; ++i) {
        wchar_t* expected = nullptr;
        if (g_unfinished[i].compare_exchange_strong(expected, copy)) return i;
    }
    std::free(copy);
    return -1;
}

void Untrack(int slot)
{
    if (slot < 0) return;
    std::free(g_unfinished[slot].exchange(nullptr));
}


// The names that stand for a device in every folder (CON, NUL, COM1, LPT1..., with or
// without an extension), and the device namespace \\.\: written in place, never replaced.
bool NamesADevice(const std::string& path)
{
    if (path.starts_with("\\\\.\\") || path.starts_with("//./")) return true;
    const size_t slash = path.find_last_of("/\\:");
    std::string stem = path.substr(slash == std::string::npos ? 0 : slash + 1);
    stem = stem.substr(0, stem.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$")
        return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' && stem[3] <= '9';
}

BOOL MoveOver(const std::string& from, const std::string& to)
{
    return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

}  // namespace

void RemoveUnfinishedTemporaries() noexcept
{
    for (std::atomic<wchar_t*>& slot : g_unfinished)
        if (const wchar_t* path = slot.load()) DeleteFileW(path);
}

int ListForQuit(const std::string& path) { return Track(Wide(path)); }

void UnlistForQuit(int entry) { Untrack(entry); }

std::vector<std::string> RemoveStaleTemporaries(const std::string& folder)
{
    // NAME.part-PID-N and NAME.old-PID-N of processes that no longer run.
    std::vector<std::string> removed;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(Wide(folder)), ec)) {
        const std::wstring name = entry.path().filename().wstring();
        size_t at = name.rfind(L".part-");
        size_t skip = 6;
        if (at == std::wstring::npos) {
            at = name.rfind(L".old-");
            skip = 5;
        }
        if (at == std::wstring::npos) continue;
        const size_t dash = name.find(L'-', at + skip);
        if (dash == std::wstring::npos) continue;
        wchar_t* end = nullptr;
        const unsigned long pid = std::wcstoul(name.c_str() + at + skip, &end, 10);
        if (end != name.c_str() + dash || pid == 0 || pid == static_cast<unsigned long>(_getpid())) continue;
        if (HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid))) {
            DWORD code = 0;
            const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
            CloseHandle(process);
            if (running) continue;
        } else if (GetLastError() != ERROR_INVALID_PARAMETER) {
            continue;  // it may run under another user: leave its files alone
        }
        const std::wstring full = entry.path().wstring();
        if (DeleteFileW(full.c_str())) removed.push_back(Narrow(name.c_str(), static_cast<int>(name.size())));
    }
    return removed;
}

// ---- the stream buffer over a C runtime descriptor ----

struct CDescriptorBuffer::Streaming {};

CDescriptorBuffer::CDescriptorBuffer(int fd, bool owned) : fd_(fd), owned_(owned) { setp(data_, data_ + sizeof data_); }

CDescriptorBuffer::~CDescriptorBuffer()
{
    if (owned_) Close();
}

void CDescriptorBuffer::SetError(int error)
{
    if (error_ == 0) error_ = error != 0 ? error : static_cast<int>(ERROR_WRITE_FAULT);
    setp(data_, data_);
}

bool CDescriptorBuffer::Close()
{
    if (fd_ < 0 || !owned_) return error_ == 0;
    const int fd = fd_;
    fd_ = -1;
    if (_close(fd) != 0) {
        SetError(static_cast<int>(ERROR_WRITE_FAULT));
        return false;
    }
    return error_ == 0;
}

bool CDescriptorBuffer::WriteOut(const char* a, std::size_t aSize, const char* b, std::size_t bSize)
{
    const HANDLE h = HandleOf(fd_);
    for (const auto& [data, size] : {std::pair{a, aSize}, std::pair{b, bSize}}) {
        std::size_t done = 0;
        while (done < size && error_ == 0) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
            DWORD written = 0;
            if (h == INVALID_HANDLE_VALUE || !WriteFile(h, data + done, chunk, &written, nullptr)) {
                SetError(static_cast<int>(h == INVALID_HANDLE_VALUE ? ERROR_INVALID_HANDLE : GetLastError()));
                return false;
            }
            if (written == 0) {
                SetError(static_cast<int>(ERROR_WRITE_FAULT));
                return false;
            }
            done += written;
            Advance(written);
        }
    }
    return error_ == 0;
}

void CDescriptorBuffer::StreamToDisk(const DiskStreaming&) {}

bool CDescriptorBuffer::FinishStreaming() { return error_ == 0; }

void CDescriptorBuffer::Advance(std::size_t n)
{
    offset_ += static_cast<long long>(n);
    if (offset_ > end_) end_ = offset_;
}

std::streamsize CDescriptorBuffer::xsputn(const char* s, std::streamsize count)
{
    if (count <= 0 || error_ != 0) return 0;
    const auto n = static_cast<size_t>(count);
    if (n < sizeof data_) return std::streambuf::xsputn(s, count);
    if (!WriteOut(pbase(), static_cast<size_t>(pptr() - pbase()), s, n)) return 0;
    setp(data_, data_ + sizeof data_);
    return count;
}

CDescriptorBuffer::pos_type CDescriptorBuffer::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode)
{
    if (!Flush()) return pos_type(off_type(-1));
    const DWORD method = dir == std::ios_base::beg ? FILE_BEGIN : dir == std::ios_base::cur ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER distance, at;
    distance.QuadPart = static_cast<LONGLONG>(off);
    if (!SetFilePointerEx(HandleOf(fd_), distance, &at, method)) {
        SetError(static_cast<int>(GetLastError()));
        return pos_type(off_type(-1));
    }
    offset_ = static_cast<long long>(at.QuadPart);
    return pos_type(static_cast<off_type>(at.QuadPart));
}

// ---- the atomic file ----

std::string CAtomicFile::Reason() const
{
    if (reason_.empty() && buffer_ && buffer_->Error() != 0) return ReasonText(static_cast<DWORD>(buffer_->Error()));
    return reason_;
}

void CAtomicFile::Fail(int error)
{
    if (buffer_) buffer_->SetError(error);
    if (reason_.empty()) reason_ = ReasonText(static_cast<DWORD>(error != 0 ? error : ERROR_WRITE_FAULT));
}

bool CAtomicFile::Open(const std::string& path, LinkPolicy links)
{
    Discard();
    path_ = path;
    target_ = path;
    reason_.clear();
    replacedLink_.clear();
    inPlace_ = false;
    // A symbolic link at the name: the move over it replaces the link itself, unless the
    // caller follows it to its target.
    if (const DWORD a = GetFileAttributesW(Wide(path).c_str());
        a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT) && !(a & FILE_ATTRIBUTE_DIRECTORY)) {
        std::error_code ec;
        const std::filesystem::path pointed = std::filesystem::read_symlink(std::filesystem::path(Wide(path)), ec);
        if (!ec) {
            const std::wstring w = pointed.wstring();
            if (links == LinkPolicy::kFollow) {
                const std::filesystem::path full =
                    pointed.is_absolute() ? pointed : std::filesystem::path(Wide(path)).parent_path() / pointed;
                const std::wstring f = full.wstring();
                target_ = Narrow(f.c_str(), static_cast<int>(f.size()));
            } else {
                replacedLink_ = Narrow(w.c_str(), static_cast<int>(w.size()));
            }
        }
    }
    if (path.empty()) {
        reason_ = ReasonText(ERROR_FILE_NOT_FOUND);
        return false;
    }
    HANDLE h = INVALID_HANDLE_VALUE;
    if (NamesADevice(path)) {
        h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            reason_ = ReasonText(GetLastError());
            return false;
        }
        inPlace_ = true;
        working_ = target_;
    } else {
        const DWORD attributes = GetFileAttributesW(Wide(target_).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const DWORD error = GetLastError();
            // A missing file is made; a missing folder fails below with its own reason.
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
                reason_ = ReasonText(error);
                return false;
            }
        } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            reason_ = "it is a folder";
            return false;
        }
        namespace fs = std::filesystem;
        const fs::path target(Wide(target_));
        std::wstring name = target.filename().wstring();
        if (name.size() > 200) name.resize(200);
        static std::atomic<unsigned> counter{0};
        DWORD error = 0;
        for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
            const std::wstring temporary =
                (target.parent_path() /
                 (name + L".part-" + std::to_wstring(_getpid()) + L"-" + std::to_wstring(++counter)))
                    .wstring();
            slot_ = Track(temporary);
            h = CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
            error = GetLastError();
            if (h != INVALID_HANDLE_VALUE) {
                working_ = Narrow(temporary.c_str(), static_cast<int>(temporary.size()));
                break;
            }
            Untrack(slot_);
            slot_ = -1;
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
        }
        if (h == INVALID_HANDLE_VALUE) {
            reason_ = ReasonText(error);
            return false;
        }
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY | _O_WRONLY);
    if (fd < 0) {
        CloseHandle(h);
        if (!inPlace_) DeleteFileW(Wide(working_).c_str());
        Untrack(slot_);
        slot_ = -1;
        reason_ = ReasonText(ERROR_TOO_MANY_OPEN_FILES);
        return false;
    }
    buffer_ = std::make_unique<CDescriptorBuffer>(fd, true);
    stream_.rdbuf(buffer_.get());
    return true;
}

void CAtomicFile::StreamToDisk(const DiskStreaming& sizes)
{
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
    if (ok && !inPlace_ && !FlushFileBuffers(HandleOf(buffer_->Fd()))) {
        Fail(static_cast<int>(GetLastError()));
        ok = false;
    }
    ok = buffer_->Close() && ok && stream_.good();
    if (!ok) {
        if (reason_.empty()) reason_ = ReasonText(static_cast<DWORD>(buffer_->Error() ? buffer_->Error() : ERROR_WRITE_FAULT));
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
    if (!MoveOver(working_, target_)) {
        reason_ = ReasonText(GetLastError());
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
    if (reason_.empty() && buffer_->Error() != 0) reason_ = ReasonText(static_cast<DWORD>(buffer_->Error()));
    buffer_->Close();
    if (!inPlace_) DeleteFileW(Wide(working_).c_str());
    Untrack(slot_);
    slot_ = -1;
    Close();
}

// ---- batches ----

std::vector<CCommitBatch::Failure> CCommitBatch::CommitAll()
{
    End();
    // Each old file is kept under a second name until every new one is in place; when a move
    // fails, the files already moved get their old files back, so all targets are replaced
    // or none is.
    struct Done {
        const Waiting* w;
        std::string kept;  // empty: there was no old file
    };
    std::vector<Done> done;
    std::vector<Failure> failures;
    static std::atomic<unsigned> counter{0};
    for (const Waiting& w : waiting_) {
        std::string kept;
        if (GetFileAttributesW(Wide(w.target).c_str()) != INVALID_FILE_ATTRIBUTES) {
            kept = w.target + ".old-" + std::to_string(_getpid()) + "-" + std::to_string(++counter);
            if (!MoveFileExW(Wide(w.target).c_str(), Wide(kept).c_str(), MOVEFILE_WRITE_THROUGH)) {
                failures.push_back({w.path, ReasonText(GetLastError())});
                break;
            }
        }
        if (!MoveOver(w.temporary, w.target)) {
            failures.push_back({w.path, ReasonText(GetLastError())});
            if (!kept.empty()) MoveOver(kept, w.target);
            break;
        }
        done.push_back({&w, kept});
    }
    if (!failures.empty()) {
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            const bool back = it->kept.empty() ? DeleteFileW(Wide(it->w->target).c_str()) != 0
                                               : MoveOver(it->kept, it->w->target) != 0;
            if (!back)
                failures.push_back({it->w->path, "the old file could not be put back: " + ReasonText(GetLastError())});
        }
    } else {
        for (const Done& d : done)
            if (!d.kept.empty()) DeleteFileW(Wide(d.kept).c_str());
    }
    for (const Waiting& w : waiting_) {
        DeleteFileW(Wide(w.temporary).c_str());
        Untrack(w.slot);
    }
    waiting_.clear();
    return failures;
}

void CCommitBatch::DiscardAll()
{
    End();
    for (const Waiting& w : waiting_) {
        DeleteFileW(Wide(w.temporary).c_str());
        Untrack(w.slot);
    }
    waiting_.clear();
}

}  // namespace nimbrel
