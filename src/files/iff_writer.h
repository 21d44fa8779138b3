// CIffWriter: the big-endian IFF chunk writer shared by the motion file and the particle
// object and mapping files; plus what those writers share: the reason of a failed file and the
// output base path of a particle group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

// The reason of a failed IFF file: the system's reason, or, without one, that the data
// outgrew the 32-bit size fields.
std::string IffFailureReason(const std::string& systemReason);

// A four-character chunk identifier, given as a literal ("FORM", "CAT ").
struct ChunkId {
    char c[4];
    constexpr ChunkId(const char (&s)[5]) : c{s[0], s[1], s[2], s[3]} {}
    constexpr bool operator==(const ChunkId&) const = default;
};

// Writes nested chunks to one binary stream that the caller opens and closes. A chunk
// opened with an unknown size (-1) gets its size written when it is closed; a chunk whose
// data size is odd is followed by one zero pad byte.
//
// Byte accounting: a chunk's eight header bytes count into the chunks that enclose it; its
// form type and data count into it and every enclosing chunk; a pad byte counts into the
// enclosing chunks.
//
// Every write failure of the stream, a size that does not fit the 32-bit size field and a
// chunk whose data differs from its declared size make Good() false.
class CIffWriter {
public:
    static constexpr int32_t kUnknownSize = -1;

    CIffWriter();

    // Forgets all open chunks and writes to `stream` from its current position on.
    void Begin(std::ostream& stream);
    // Writes id and size (0xFFFFFFFF for an unknown size), then, for "FORM", "LIST", "CAT "
    // and "PROP", the form type.
    void OpenChunk(ChunkId type, ChunkId id, int32_t size);
    // Writes the size of a chunk opened with an unknown size, pads an odd chunk, pops it.
    void CloseChunk();
    void CloseAll();

    void WriteBytes(const void* data, std::size_t count);
    // Each value as four bytes, big-endian.
    void WriteInts(const uint32_t* values, std::size_t count);
    // Each value as two bytes, big-endian.
    void WriteShorts(const uint16_t* values, std::size_t count);
    // elementSize × count bytes, already in file order.
    void WriteArray(const void* data, std::size_t elementSize, std::size_t count);
    // One zero byte when the top chunk's count is odd (inside chunks that hold sub-chunks).
    void PadIfOdd();

    // No write has failed and every closed size was right.
    bool Good() const;
    std::size_t Depth() const { return stack_.size(); }

private:
    struct Entry {
        ChunkId id;
        int32_t declared;
        uint64_t written;
        uint64_t sizeFieldPos;  // offset of the size field from the start position
    };

    // Writes raw bytes and counts them into every open chunk.
    void Put(const void* data, std::size_t count);

    std::ostream* stream_ = nullptr;
    long long startPos_ = 0;     // the stream position at Begin, -1 when it cannot seek
    uint64_t position_ = 0;      // bytes written since Begin
    bool failed_ = false;
    std::vector<Entry> stack_;
};

// The four bytes of v, most significant first, at p.
inline void StoreBigEndian32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// A group name is used as a file name inside an output folder: it must be a plain name, so
// an empty name, "." and "..", and names with '/', '\' or a zero character are refused, and
// so are names with a double quote, which the scene's quoted file names cannot hold.
bool IsPlainFileName(std::string_view name);

// Why a group's name cannot be its file name (`group "" has no name`, `group "a/b" is not a
// plain file name`); empty when it can.
std::string GroupNameProblem(std::string_view name);

// The directory with a separator unless it ends with one, then the name; an empty directory
// stands for the current one and gives the name alone.
std::string OutputBasePath(std::string_view directory, std::string_view name);

}  // namespace nimbrel
