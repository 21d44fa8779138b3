// nimbrel dump: a readable listing of a motion (.nbm), particle object (.lwo) or mapping
// (.nbo) file: its chunks, sizes and counts, and the values of the first few frames and
// particles. Reads through the file with bounds checks, so a damaged file is listed as far as
// it goes.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"

namespace nimbrel {
namespace tool {

const char* const kDumpHelp =
    "usage: nimbrel dump FILE.nbm|FILE.lwo|FILE.nbo [--frames N] [--frame N] [--particles N]\n"
    "\n"
    "Lists an output file: its chunks with their sizes, the particle, point and polygon counts,\n"
    "and for a motion file the frame count and, for the first frames, every channel's values\n"
    "of the first particles.\n"
    "\n"
    "  --frames N          frames listed with their values (default 3)\n"
    "  --frame N           list only frame N (counted from 0) of a motion file, with the\n"
    "                      count of its living particles (FLAG set) and their bounding box\n"
    "  --particles N       particles listed per frame, points per object (default 5)\n"
    "\n"
    "Exit status: 0 when the file was read to its end, 1 when a motion file is incomplete (its\n"
    "recording did not end normally) or the listing cannot be written, 2 when the file cannot\n"
    "be read or is damaged.\n";

namespace {

constexpr uint32_t kUnknownSize = 0xFFFFFFFFu;
// A motion file whose recording did not end normally.
constexpr int kExitIncomplete = 1;

class FileReader {
public:
    explicit FileReader(const std::string& path) : in_(path, std::ios::binary)
    {
        if (in_) {
            in_.seekg(0, std::ios::end);
            const auto end = in_.tellg();
            size_ = end < 0 ? 0 : static_cast<uint64_t>(end);
            in_.seekg(0);
        }
    }
    bool Open() const { return static_cast<bool>(in_); }
    uint64_t Size() const { return size_; }
    // `n` bytes at `at`; false when the file ends before.
    bool Read(uint64_t at, void* out, size_t n)
    {
        if (at > size_ || n > size_ - at) return false;
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(at));
        in_.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
        return static_cast<size_t>(in_.gcount()) == n;
    }
    bool U32(uint64_t at, uint32_t& v)
    {
        unsigned char b[4];
        if (!Read(at, b, 4)) return false;
        v = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
        return true;
    }
    bool U16(uint64_t at, uint32_t& v)
    {
        unsigned char b[2];
        if (!Read(at, b, 2)) return false;
        v = (uint32_t{b[0]} << 8) | b[1];
        return true;
    }
    bool Id(uint64_t at, std::string& id)
    {
        char b[4];
        if (!Read(at, b, 4)) return false;
        id.assign(b, 4);
        return true;
    }
    bool Float(uint64_t at, float& f)
    {
        uint32_t v = 0;
        if (!U32(at, v)) return false;
        std::memcpy(&f, &v, sizeof f);
        return true;
    }
    // A zero-terminated text of at most `limit` bytes.
    std::string Text(uint64_t at, uint64_t limit)
    {
        std::string out;
        char c = 0;
        while (out.size() < limit && Read(at + out.size(), &c, 1) && c != '\0') out += c;
        return out;
    }

private:
    std::ifstream in_;
    uint64_t size_ = 0;
};

struct Chunk {
    std::string id;
    uint32_t size = 0;    // as stored
    uint64_t data = 0;    // offset of the data
    uint64_t length = 0;  // data bytes present (the stored size, or what the file holds)
    bool truncated = false;
};

// The chunk at `at` within a parent ending at `end`; false when not even the header fits.
bool ReadChunk(FileReader& f, uint64_t at, uint64_t end, Chunk& c)
{
    if (at + 8 > end || !f.Id(at, c.id) || !f.U32(at + 4, c.size)) return false;
    c.data = at + 8;
    const uint64_t room = end - c.data;
    c.truncated = c.size != kUnknownSize && c.size > room;
    c.length = c.size == kUnknownSize || c.truncated ? room : c.size;
    return true;
}

uint64_t NextChunk(const Chunk& c) { return c.data + c.length + (c.length & 1); }

std::string Printable(const std::string& id)
{
    std::string out;
    for (char ch : id) out += (ch >= 32 && ch < 127) ? ch : '?';
    return out;
}

struct Listing {
    FileReader& f;
    unsigned frames;
    unsigned particles;
    std::optional<uint32_t> only;  // the one frame to list
    bool damaged = false;

    void Damage(const std::string& what)
    {
        std::cout << "  damaged: " << what << '\n';
        damaged = true;
    }
};

// ---- motion files ----

struct Channel {
    std::string id;
    Chunk chunk;
};

// The living particles of a frame (FLAG set; every one without the channel) and the box
// their positions span.
void ListLiving(Listing& l, const std::vector<Channel>& channels, uint32_t count)
{
    const Chunk* flags = nullptr;
    const Chunk* positions = nullptr;
    for (const Channel& ch : channels) {
        if (ch.id == "FLAG") flags = &ch.chunk;
        if (ch.id == "POSN") positions = &ch.chunk;
    }
    uint64_t living = 0;
    float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    // Read in blocks, so a frame of millions of particles is not read byte by byte.
    constexpr uint32_t kBlock = 4096;
    std::vector<unsigned char> flagBytes, posBytes;
    for (uint32_t from = 0; from < count; from += kBlock) {
        const uint32_t n = std::min(kBlock, count - from);
        flagBytes.assign(n, 1);
        if (flags) {
            const uint64_t have = flags->length > from ? std::min<uint64_t>(n, flags->length - from) : 0;
            std::fill(flagBytes.begin(), flagBytes.end(), 0);
            if (have) l.f.Read(flags->data + from, flagBytes.data(), static_cast<size_t>(have));
        }
        posBytes.assign(12ull * n, 0);
        uint64_t posHave = 0;
        if (positions && positions->length > 12ull * from) {
            posHave = std::min<uint64_t>(12ull * n, positions->length - 12ull * from) / 12;
            if (posHave) l.f.Read(positions->data + 12ull * from, posBytes.data(), static_cast<size_t>(12 * posHave));
        }
        for (uint32_t i = 0; i < n; ++i) {
            if (!flagBytes[i]) continue;
            if (i < posHave) {
                for (int k = 0; k < 3; ++k) {
                    const unsigned char* b = posBytes.data() + 12ull * i + 4 * k;
                    const uint32_t v = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
                    float x = 0;
                    std::memcpy(&x, &v, sizeof x);
                    if (living == 0 || x < low[k]) low[k] = x;
                    if (living == 0 || x > high[k]) high[k] = x;
                }
            }
            ++living;
        }
    }
    std::cout << "  living: " << living << " of " << count << " particles";
    if (living > 0 && positions) {
        char text[160];
        std::snprintf(text, sizeof text, ", bounding box (%g, %g, %g) to (%g, %g, %g)", double(low[0]), double(low[1]),
                      double(low[2]), double(high[0]), double(high[1]), double(high[2]));
        std::cout << text;
    }
    std::cout << '\n';
}

void ListFrame(Listing& l, const Chunk& frame, uint32_t count, unsigned index, bool values)
{
    std::vector<Channel> channels;
    const uint64_t end = frame.data + frame.length;
    for (uint64_t at = frame.data + 4; at < end;) {
        Chunk c;
        if (!ReadChunk(l.f, at, end, c)) {
            l.Damage("frame " + std::to_string(index) + " ends inside a chunk header");
            break;
        }
        channels.push_back({c.id, c});
        at = NextChunk(c);
    }
    if (!values) {
        for (const Channel& ch : channels) {
            const uint64_t per = ch.id == "FLAG" ? 1 : ch.id == "POSN" ? 12 : 4;
            if (ch.chunk.truncated || ch.chunk.size != per * count)
                l.Damage("frame " + std::to_string(index) + ": " + Printable(ch.id) + " holds " +
                         std::to_string(ch.chunk.size) + " bytes for " + std::to_string(count) + " particles");
        }
        return;
    }
    std::cout << "  frame " << index << ":";
    for (const Channel& ch : channels) std::cout << ' ' << Printable(ch.id) << ' ' << ch.chunk.size;
    std::cout << '\n';
    const uint32_t shown = count < l.particles ? count : l.particles;
    for (uint32_t i = 0; i < shown; ++i) {
        std::cout << "    particle " << i << ':';
        for (const Channel& ch : channels) {
            const Chunk& c = ch.chunk;
            char text[128];
            text[0] = '\0';
            if (ch.id == "POSN") {
                float x = 0, y = 0, z = 0;
                if (12ull * i + 12 <= c.length && l.f.Float(c.data + 12ull * i, x) &&
                    l.f.Float(c.data + 12ull * i + 4, y) && l.f.Float(c.data + 12ull * i + 8, z))
                    std::snprintf(text, sizeof text, " position (%g, %g, %g)", double(x), double(y), double(z));
            } else if (ch.id == "FLAG") {
                unsigned char b = 0;
                if (i < c.length && l.f.Read(c.data + i, &b, 1)) std::snprintf(text, sizeof text, " flag %u", b);
            } else if (ch.id == "COLR") {
                uint32_t v = 0;
                if (4ull * i + 4 <= c.length && l.f.U32(c.data + 4ull * i, v))
                    std::snprintf(text, sizeof text, " colour (r %u, g %u, b %u, a %u)", v & 0xFF, (v >> 8) & 0xFF,
                                  (v >> 16) & 0xFF, v >> 24);
            } else if (ch.id == "PSIZ") {
                float s = 0;
                if (4ull * i + 4 <= c.length && l.f.Float(c.data + 4ull * i, s))
                    std::snprintf(text, sizeof text, " size %g", double(s));
            } else if (ch.id == "PLNK") {
                uint32_t v = 0;
                if (4ull * i + 4 <= c.length && l.f.U32(c.data + 4ull * i, v))
                    std::snprintf(text, sizeof text, " link %" PRId32, static_cast<int32_t>(v));
            }
            std::cout << text;
        }
        std::cout << '\n';
    }
    if (count > shown) std::cout << "    ... " << (count - shown) << " more particles\n";
    if (l.only) ListLiving(l, channels, count);
}

void ListMotion(Listing& l, const Chunk& form)
{
    const uint64_t end = form.data + form.length;
    uint64_t at = form.data + 4;
    Chunk head;
    uint32_t count = 0;
    if (!ReadChunk(l.f, at, end, head) || head.id != "HEAD" || head.length < 4 || !l.f.U32(head.data, count)) {
        l.Damage("no HEAD chunk with the particle count");
        return;
    }
    std::cout << "  HEAD " << head.size << ": " << count << " particles\n";
    at = NextChunk(head);
    unsigned frames = 0;
    while (at < end) {
        Chunk c;
        if (!ReadChunk(l.f, at, end, c)) {
            l.Damage("the file ends inside a chunk header");
            break;
        }
        std::string type;
        if (c.id != "FORM" || c.length < 4 || !l.f.Id(c.data, type) || type != "FRAM") {
            // A motion file holds nothing but frames after its HEAD: anything else is a frame
            // whose header was damaged.
            std::cout << "  chunk " << Printable(c.id) << ' ' << c.size << " (not a frame)\n";
            l.Damage("the chunk at byte " + std::to_string(at) + " after frame " +
                     (frames == 0 ? std::string("HEAD") : std::to_string(frames - 1)) + " is \"" + Printable(c.id) +
                     (c.id == "FORM" ? " " + Printable(type) : std::string()) + "\", not a FORM FRAM");
        } else {
            if (c.truncated) l.Damage("frame " + std::to_string(frames) + " is cut short");
            const bool listed = l.only ? frames == *l.only : frames < l.frames;
            if (!l.only || listed) ListFrame(l, c, count, frames, listed);
            ++frames;
        }
        at = NextChunk(c);
    }
    if (l.only) {
        if (*l.only >= frames) l.Damage("there is no frame " + std::to_string(*l.only) + " (the file has " +
                                        std::to_string(frames) + (frames == 1 ? " frame)" : " frames)"));
    } else if (frames > l.frames) {
        std::cout << "  ... " << (frames - l.frames) << " more frames\n";
    }
    std::cout << "  frames: " << frames << '\n';
}

// ---- object files ----

void ListObject(Listing& l, const Chunk& form)
{
    const uint64_t end = form.data + form.length;
    for (uint64_t at = form.data + 4; at < end;) {
        Chunk c;
        if (!ReadChunk(l.f, at, end, c)) {
            l.Damage("the file ends inside a chunk header");
            break;
        }
        if (c.truncated) l.Damage(Printable(c.id) + " is cut short");
        if (c.id == "PNTS") {
            const uint64_t points = c.length / 12;
            std::cout << "  PNTS " << c.size << ": " << points << " points";
            for (uint64_t i = 0; i < points && i < l.particles; ++i) {
                float x = 0, y = 0, z = 0;
                l.f.Float(c.data + 12 * i, x);
                l.f.Float(c.data + 12 * i + 4, y);
                l.f.Float(c.data + 12 * i + 8, z);
                char text[96];
                std::snprintf(text, sizeof text, "%s(%g, %g, %g)", i == 0 ? " " : ", ", double(x), double(y), double(z));
                std::cout << text;
            }
            std::cout << (points > l.particles ? ", ...\n" : "\n");
        } else if (c.id == "SRFS") {
            std::cout << "  SRFS " << c.size << ": surface \"" << Escaped(l.f.Text(c.data, c.length)) << "\"\n";
        } else if (c.id == "POLS") {
            uint64_t polygons = 0, singles = 0;
            for (uint64_t p = c.data; p + 2 <= c.data + c.length; ++polygons) {
                uint32_t vertices = 0;
                if (!l.f.U16(p, vertices)) break;
                if (vertices == 1) ++singles;
                p += 2 + 2ull * vertices + 2;  // the vertices, then the surface
            }
            std::cout << "  POLS " << c.size << ": " << polygons << " polygons, " << singles << " of one point\n";
        } else if (c.id == "SURF") {
            const std::string name = l.f.Text(c.data, c.length);
            std::cout << "  SURF " << c.size << ": surface \"" << Escaped(name) << "\"";
            uint64_t p = c.data + name.size() + 1;
            p += (p - c.data) & 1;
            while (p + 6 <= c.data + c.length) {
                std::string id;
                uint32_t length = 0;
                if (!l.f.Id(p, id) || !l.f.U16(p + 4, length)) break;
                std::cout << ", " << Printable(id);
                if (id == "SHDR" || id == "SDAT") std::cout << " \"" << Escaped(l.f.Text(p + 6, length)) << "\"";
                p += 6 + length + (length & 1);
            }
            std::cout << '\n';
        } else {
            std::cout << "  " << Printable(c.id) << ' ' << c.size << '\n';
        }
        at = NextChunk(c);
    }
}

// ---- mapping files ----

void ListMapping(Listing& l, const Chunk& form)
{
    const uint64_t end = form.data + form.length;
    for (uint64_t at = form.data + 4; at < end;) {
        Chunk c;
        if (!ReadChunk(l.f, at, end, c)) {
            l.Damage("the file ends inside a chunk header");
            break;
        }
        if (c.truncated) l.Damage(Printable(c.id) + " is cut short");
        if (c.id == "V2PT" || c.id == "P2PT") {
            const uint64_t n = c.length / 4;
            uint32_t first = 0, last = 0;
            l.f.U32(c.data, first);
            l.f.U32(c.data + 4 * (n ? n - 1 : 0), last);
            std::cout << "  " << c.id << ' ' << c.size << ": " << n << (c.id == "V2PT" ? " points" : " polygons");
            if (n) std::cout << " -> particles " << first << " to " << last;
            std::cout << '\n';
        } else if (c.id == "VFLG") {
            uint64_t set = 0;
            for (uint64_t i = 0; i < c.length; ++i) {
                unsigned char b = 0;
                if (l.f.Read(c.data + i, &b, 1) && b) ++set;
            }
            std::cout << "  VFLG " << c.size << ": " << c.length << " flags, " << set << " set\n";
        } else {
            std::cout << "  " << Printable(c.id) << ' ' << c.size << '\n';
        }
        at = NextChunk(c);
    }
}

int Dump(const std::string& path, unsigned frames, unsigned particles, std::optional<uint32_t> only)
{
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        Error(path + " is a folder, not a file");
        return kExitUsage;
    }
    FileReader f(path);
    if (!f.Open()) {
        Error("cannot read " + path);
        return kExitUsage;
    }
    Chunk form;
    std::string type;
    if (!ReadChunk(f, 0, f.Size(), form) || form.id != "FORM" || form.length < 4 || !f.Id(8, type)) {
        Error(path + " is not an IFF file (it does not begin with a FORM chunk)");
        return kExitUsage;
    }
    const char* kind = type == "NBM2" ? "motion file" : type == "LWOB" ? "particle object" : type == "NBOM" ? "mapping file" : "IFF file";
    std::cout << Escaped(path) << ": " << kind << ", " << f.Size() << " bytes\n";
    std::cout << "  FORM " << Printable(type) << ' ';
    const bool motion = type == "NBM2";
    // Only a motion file is written with its size left open until it ends.
    if (form.size == kUnknownSize && motion) std::cout << "size not written (the recording was not closed)\n";
    else std::cout << form.size << '\n';

    Listing l{f, frames, particles, only};
    if (form.size == kUnknownSize && !motion) l.Damage("the FORM size 4294967295 (0xFFFFFFFF) is no size");
    const bool bytesAfter = form.size != kUnknownSize && form.data + form.length + (form.length & 1) < f.Size();
    if (form.truncated) l.Damage("the file is shorter than its FORM size says");
    else if (bytesAfter && !motion)
        std::cout << "  " << (f.Size() - form.data - form.length) << " bytes after the FORM\n";
    if (motion) ListMotion(l, form);
    else if (type == "LWOB") ListObject(l, form);
    else if (type == "NBOM") ListMapping(l, form);
    else std::cout << "  (not a file this program writes)\n";

    // The outer size is written when a recording ends; a motion file whose size was never
    // written, or covers less than the file holds, is the remains of one that did not end.
    std::string incomplete;
    if (motion && form.size == kUnknownSize) incomplete = "its FORM size was never written";
    else if (motion && bytesAfter)
        incomplete = "its FORM size covers " + std::to_string(form.size) + " of the " + std::to_string(f.Size() - 8) +
                     " bytes after it";
    if (!incomplete.empty()) {
        std::cout << "  incomplete: " << incomplete << " (the recording did not end normally)\n";
        Error(path + " is incomplete: " + incomplete + "; the recording did not end normally");
        return kExitIncomplete;
    }
    return l.damaged ? kExitUsage : kExitOk;
}

}  // namespace

int RunDump(const std::vector<std::string>& list)
{
    ArgReader reader(list);
    std::vector<std::string> files;
    uint32_t frames = 3, particles = 5;
    std::optional<uint32_t> only;
    while (!reader.Done()) {
        std::string value;
        if (reader.Is("--frame")) {
            if (!reader.Value(value)) return kExitUsage;
            uint32_t n = 0;
            if (!ParseUnsigned(value, n)) {
                Error("--frame wants a frame number counted from 0, not '" + value + "'");
                return kExitUsage;
            }
            only = n;
            continue;
        }
        if (reader.Is("--frames") || reader.Is("--particles")) {
            const bool isFrames = reader.Is("--frames");
            if (!reader.Value(value)) return kExitUsage;
            if (!ParseUnsigned(value, isFrames ? frames : particles)) {
                Error("--frames and --particles want a whole number, not '" + value + "'");
                return kExitUsage;
            }
            continue;
        }
        if (!reader.Peek().empty() && reader.Peek()[0] == '-') {
            Error("unknown option '" + reader.Peek() + "' (see nimbrel dump --help)");
            return kExitUsage;
        }
        files.push_back(reader.Take());
    }
    if (files.empty()) {
        Error("dump needs a file: nimbrel dump FILE.nbm|FILE.lwo|FILE.nbo");
        return kExitUsage;
    }
    int status = kExitOk;
    for (const std::string& file : files) {
        const int s = Dump(file, frames, particles, only);
        if (s > status) status = s;
    }
    return status;
}

}  // namespace tool
}  // namespace nimbrel
