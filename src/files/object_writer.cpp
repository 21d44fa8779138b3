// Particle object writer: splitting and the object and mapping file contents.
#include "files/object_writer.h"

#include <algorithm>

#include "files/atomic_file.h"

namespace nimbrel {

namespace {

constexpr std::size_t kBatch = 1024;
constexpr uint32_t kMaxShortLength = 0xFFFF;

void WriteZeros(CIffWriter& w, std::size_t count)
{
    static const unsigned char zeros[4096] = {};
    while (count > 0) {
        const std::size_t n = std::min(count, sizeof zeros);
        w.WriteBytes(zeros, n);
        count -= n;
    }
}

// The name and its terminating zero byte.
void WriteName(CIffWriter& w, std::string_view name)
{
    const unsigned char zero = 0;
    w.WriteBytes(name.data(), name.size());
    w.WriteBytes(&zero, 1);
}

// A name as the object format stores it: zero-terminated and padded to an even length, the
// pad belonging to the name (so chunk and sub-chunk sizes count it).
uint32_t PaddedNameLength(std::string_view name) { return static_cast<uint32_t>((name.size() + 2) & ~std::size_t{1}); }

void WritePaddedName(CIffWriter& w, std::string_view name)
{
    WriteName(w, name);
    if ((name.size() + 1) % 2 != 0) {
        const unsigned char pad = 0;
        w.WriteBytes(&pad, 1);
    }
}

// A surface sub-chunk: identifier, 16-bit length, data.
void WriteSubChunk(CIffWriter& w, const char (&id)[5], const unsigned char* data, uint16_t length)
{
    w.WriteBytes(id, 4);
    w.WriteShorts(&length, 1);
    w.WriteBytes(data, length);
}

void WriteSubChunk(CIffWriter& w, const char (&id)[5], uint16_t value)
{
    const unsigned char data[2] = {static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    WriteSubChunk(w, id, data, 2);
}

void WriteObject(CIffWriter& w, uint32_t count, std::string_view surface, std::optional<std::string_view> shader)
{
    w.OpenChunk("LWOB", "FORM", CIffWriter::kUnknownSize);

    // Every point at the origin: the playback plug-in moves them.
    w.OpenChunk("LWOB", "PNTS", static_cast<int32_t>(12 * count));
    WriteZeros(w, 12 * static_cast<std::size_t>(count));
    w.CloseChunk();

    w.OpenChunk("LWOB", "SRFS", static_cast<int32_t>(PaddedNameLength(surface)));
    WritePaddedName(w, surface);
    w.CloseChunk();

    // Polygon k: one vertex, point k, surface 1.
    w.OpenChunk("LWOB", "POLS", static_cast<int32_t>(6 * count));
    uint16_t polygons[3 * kBatch];
    for (uint32_t k = 0; k < count;) {
        const uint32_t n = std::min<uint32_t>(count - k, kBatch);
        for (uint32_t j = 0; j < n; ++j) {
            polygons[3 * j] = 1;
            polygons[3 * j + 1] = static_cast<uint16_t>(k + j);
            polygons[3 * j + 2] = 1;
        }
        w.WriteShorts(polygons, 3 * n);
        k += n;
    }
    w.CloseChunk();

    w.OpenChunk("LWOB", "SURF", CIffWriter::kUnknownSize);
    WriteName(w, surface);
    w.PadIfOdd();
    // Yellow, opaque, fully diffuse, not specular.
    const unsigned char yellow[4] = {255, 255, 0, 0};
    WriteSubChunk(w, "COLR", yellow, 4);
    WriteSubChunk(w, "TRAN", 0);
    WriteSubChunk(w, "DIFF", 256);
    WriteSubChunk(w, "SPEC", 0);
    if (shader) {
        const uint16_t length = static_cast<uint16_t>(PaddedNameLength(*shader));
        w.WriteBytes("SHDR", 4);
        w.WriteShorts(&length, 1);
        WritePaddedName(w, *shader);
        const uint16_t markerLength = 10;
        w.WriteBytes("SDAT", 4);
        w.WriteShorts(&markerLength, 1);
        WriteName(w, "NimbreEnd");
        w.PadIfOdd();
    }
    w.CloseChunk();

    w.CloseChunk();
}

// Writes each global index first … first + count − 1 as a 32-bit value.
void WriteIndices(CIffWriter& w, uint32_t first, uint32_t count)
{
    uint32_t values[kBatch];
    for (uint32_t k = 0; k < count;) {
        const uint32_t n = std::min<uint32_t>(count - k, kBatch);
        for (uint32_t j = 0; j < n; ++j) values[j] = first + k + j;
        w.WriteInts(values, n);
        k += n;
    }
}

void WriteMapping(CIffWriter& w, uint32_t first, uint32_t count)
{
    w.OpenChunk("NBOM", "FORM", CIffWriter::kUnknownSize);
    w.OpenChunk("NBOM", "V2PT", static_cast<int32_t>(4 * count));
    WriteIndices(w, first, count);
    w.CloseChunk();
    w.OpenChunk("NBOM", "VFLG", static_cast<int32_t>(count));
    WriteZeros(w, count);
    w.CloseChunk();
    w.OpenChunk("NBOM", "P2PT", static_cast<int32_t>(4 * count));
    WriteIndices(w, first, count);
    w.CloseChunk();
    w.CloseChunk();
}

// Writes `path` with `body`, replacing an old file only when the new one is complete, and
// reports the outcome.
template <typename Body>
bool WriteFile(const std::string& path, ReportList& report, Body body)
{
    CAtomicFile file;
    bool ok = file.Open(path);
    if (ok) {
        CIffWriter writer;
        writer.Begin(file.Stream());
        body(writer);
        ok = writer.Good() && file.Commit();
    }
    if (ok) {
        AddCreatedLine(report, path);
    } else {
        const std::string reason = IffFailureReason(file.Reason());
        file.Discard();
        AddFailedLine(report, "Could not create " + path + ": " + reason, path, reason);
    }
    return ok;
}

}  // namespace

std::vector<ParticleObjectPart> ParticleObjectParts(uint32_t n)
{
    std::vector<ParticleObjectPart> parts;
    uint32_t remaining = n;
    uint32_t first = 0;
    for (uint32_t i = 1; remaining > 0; ++i) {
        const uint32_t count = std::min(remaining, kMaxParticlesPerObject);
        remaining -= count;
        // The remainder is compared with a whole object, not with zero.
        const bool single = i == 1 && remaining < kMaxParticlesPerObject;
        parts.push_back({single ? std::string() : "_" + std::to_string(i), first, count, !single});
        first += count;
    }
    return parts;
}

int WriteParticleObjects(uint32_t n, std::string_view basePath, std::string_view surfaceName,
                         std::optional<std::string_view> shaderName, ReportList& report)
{
    if (shaderName && shaderName->empty()) shaderName.reset();
    if (basePath.empty() || surfaceName.empty() || n == 0 ||
        (shaderName && shaderName->size() >= kMaxShortLength)) {
        AddReportLine(report, "Error: Insufficient parameters.", ReportKind::kError);
        return kWriteFailed;
    }
    const std::string base(basePath);
    int result = 0;
    for (const ParticleObjectPart& part : ParticleObjectParts(n)) {
        if (part.mapping && !WriteFile(base + part.suffix + ".nbo", report, [&](CIffWriter& w) {
                WriteMapping(w, part.first, part.count);
            }))
            result = kWriteFailed;
        if (!WriteFile(base + part.suffix + ".lwo", report,
                       [&](CIffWriter& w) { WriteObject(w, part.count, surfaceName, shaderName); }))
            result = kWriteFailed;
        if (result != 0) break;
    }
    return result;
}

}  // namespace nimbrel
