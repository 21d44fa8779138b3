// IFF chunk writer: chunk stack, byte accounting, size patching and padding.
#include "files/iff_writer.h"

#include <algorithm>
#include <ostream>

#include "files/path_names.h"

namespace nimbrel {

namespace {

constexpr ChunkId kGroupIds[] = {"FORM", "LIST", "CAT ", "PROP"};
// The largest size a size field can hold; 0xFFFFFFFF is the mark of a size not yet known.
constexpr uint64_t kMaxChunkSize = 0xFFFFFFFEu;
// Typical nesting is three deep (form, frame form, channel); more only grows the stack.
constexpr std::size_t kReservedDepth = 8;
// Values converted per write.
constexpr std::size_t kBatch = 1024;

}  // namespace

CIffWriter::CIffWriter() { stack_.reserve(kReservedDepth); }

void CIffWriter::Begin(std::ostream& stream)
{
    stream_ = &stream;
    stack_.clear();
    position_ = 0;
    failed_ = false;
    const auto pos = stream.tellp();
    startPos_ = pos == std::streampos(-1) ? -1 : static_cast<long long>(pos);
}

void CIffWriter::Put(const void* data, std::size_t count)
{
    if (count == 0) return;
    if (!stream_) {
        failed_ = true;
        return;
    }
    stream_->write(static_cast<const char*>(data), static_cast<std::streamsize>(count));
    position_ += count;
    for (Entry& e : stack_) e.written += count;
}

void CIffWriter::OpenChunk(ChunkId type, ChunkId id, int32_t size)
{
    // The header counts into the enclosing chunks only, so it is written before the push.
    unsigned char header[8];
    std::copy(id.c, id.c + 4, header);
    StoreBigEndian32(header + 4, static_cast<uint32_t>(size));
    Put(header, sizeof header);
    stack_.push_back({id, size, 0, position_ - 4});
    if (std::find(std::begin(kGroupIds), std::end(kGroupIds), id) != std::end(kGroupIds)) Put(type.c, 4);
}

void CIffWriter::CloseChunk()
{
    if (stack_.empty()) return;
    const Entry top = stack_.back();
    stack_.pop_back();
    if (top.declared == kUnknownSize) {
        unsigned char field[4];
        StoreBigEndian32(field, static_cast<uint32_t>(top.written));
        if (top.written > kMaxChunkSize || startPos_ < 0 || !stream_) {
            failed_ = true;
        } else {
            const long long end = startPos_ + static_cast<long long>(position_);
            stream_->seekp(static_cast<std::streamoff>(startPos_ + static_cast<long long>(top.sizeFieldPos)));
            stream_->write(reinterpret_cast<const char*>(field), 4);
            stream_->seekp(static_cast<std::streamoff>(end));
        }
    } else if (top.written != static_cast<uint64_t>(static_cast<uint32_t>(top.declared))) {
        // The size field already written does not describe the data.
        failed_ = true;
    }
    if (top.written % 2 != 0) {
        const unsigned char pad = 0;
        Put(&pad, 1);
    }
}

void CIffWriter::CloseAll()
{
    while (!stack_.empty()) CloseChunk();
}

void CIffWriter::WriteBytes(const void* data, std::size_t count) { Put(data, count); }

void CIffWriter::WriteInts(const uint32_t* values, std::size_t count)
{
    unsigned char buffer[kBatch * 4];
    while (count > 0) {
        const std::size_t n = std::min(count, kBatch);
        for (std::size_t i = 0; i < n; ++i) StoreBigEndian32(buffer + 4 * i, values[i]);
        Put(buffer, 4 * n);
        values += n;
        count -= n;
    }
}

void CIffWriter::WriteShorts(const uint16_t* values, std::size_t count)
{
    unsigned char buffer[kBatch * 2];
    while (count > 0) {
        const std::size_t n = std::min(count, kBatch);
        for (std::size_t i = 0; i < n; ++i) {
            buffer[2 * i] = static_cast<unsigned char>(values[i] >> 8);
            buffer[2 * i + 1] = static_cast<unsigned char>(values[i]);
        }
        Put(buffer, 2 * n);
        values += n;
        count -= n;
    }
}

void CIffWriter::WriteArray(const void* data, std::size_t elementSize, std::size_t count)
{
    Put(data, elementSize * count);
}

void CIffWriter::PadIfOdd()
{
    if (stack_.empty() || stack_.back().written % 2 == 0) return;
    const unsigned char pad = 0;
    Put(&pad, 1);
}

bool CIffWriter::Good() const { return !failed_ && stream_ && stream_->good(); }

bool IsPlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..") return false;
    // A double quote would end the quoted file name of the scene's MotionDataFile line.
    return name.find_first_of(std::string_view("/\\\0\"", 4)) == std::string_view::npos;
}

std::string GroupNameProblem(std::string_view name)
{
    if (IsPlainFileName(name)) return std::string();
    const std::string quoted = "group \"" + std::string(name) + "\"";
    if (name.empty()) return quoted + " has no name";
    if (name.find('"') != std::string_view::npos && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos)
        return quoted + " holds a double quote, which the scene file cannot quote";
    return quoted + " is not a plain file name";
}

std::string IffFailureReason(const std::string& systemReason)
{
    return systemReason.empty() ? std::string("The data outgrew the file's 32-bit size fields") : systemReason;
}

std::string OutputBasePath(std::string_view directory, std::string_view name)
{
    if (directory.empty()) return std::string(name);
    return WithTrailingSeparator(directory) + std::string(name);
}

}  // namespace nimbrel
