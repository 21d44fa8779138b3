// What the atomic file, its stream buffer and the commit batch do alike on every system; the
// system's own parts (opening, flushing to the disk, renaming) are in atomic_file.cpp (POSIX)
// and atomic_file_win32.cpp (Windows).
#include "files/atomic_file.h"

namespace nimbrel {

namespace {

// The batch in force, for the files committed without naming one.
CCommitBatch* g_batch = nullptr;

}  // namespace

bool CDescriptorBuffer::Flush()
{
    if (error_ != 0) return false;
    if (!WriteOut(pbase(), static_cast<size_t>(pptr() - pbase()), nullptr, 0)) return false;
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

CDescriptorBuffer::pos_type CDescriptorBuffer::seekpos(pos_type pos, std::ios_base::openmode mode)
{
    return seekoff(off_type(pos), std::ios_base::beg, mode);
}

CAtomicFile::CAtomicFile() : stream_(nullptr) {}

CAtomicFile::~CAtomicFile() { Discard(); }

bool CAtomicFile::IsOpen() const { return buffer_ != nullptr; }

bool CAtomicFile::Good() const { return buffer_ && buffer_->Error() == 0 && stream_.good(); }

std::ostream& CAtomicFile::Stream() { return stream_; }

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
    streamed_ = false;
}

bool CAtomicFile::Commit() { return Commit(CCommitBatch::Active()); }

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* reason, LinkPolicy links)
{
    CAtomicFile file;
    const bool ok = file.Open(path, links) && file.Write(bytes) && file.Commit();
    if (!ok && reason) *reason = file.Reason();
    return ok;
}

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

}  // namespace nimbrel
