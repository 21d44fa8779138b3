// The USD text layer of one particle set: spooling the frames, then writing every attribute's
// time samples.
#include "files/usd_points_writer.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>

#include <stdio.h>
#include <sys/types.h>

#include "files/atomic_file.h"
#include "particles/particle_set.h"

namespace nimbrel {

namespace {

// Bytes per born particle of a spooled frame: id, point, velocity, width, colour.
constexpr std::size_t kIdBytes = 4, kPointBytes = 12, kVelocityBytes = 12, kWidthBytes = 4, kColourBytes = 4;
constexpr std::size_t kSpooledBytes = kIdBytes + kPointBytes + kVelocityBytes + kWidthBytes + kColourBytes;

// The linear value of each sRGB byte.
const std::array<float, 256>& LinearOfByte()
{
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[i] = static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return t;
    }();
    return table;
}

std::string ErrnoText() { return std::strerror(errno); }

// Text with the characters USD's quoted strings need escaped.
std::string Quoted(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::string Real(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Writes the time samples of one attribute, frame by frame, from the spool.
class SampleWriter {
public:
    SampleWriter(std::FILE* spool, std::ostream& out) : spool_(spool), out_(out) { text_.reserve(1 << 16); }

    // Reads `count` values of `bytes` each at `offset` and writes them through `format`
    // (which appends one value's text for the value's bytes).
    template <typename Format>
    bool Array(long long offset, uint32_t count, std::size_t bytes, Format format)
    {
        text_ += '[';
        if (count && fseeko(spool_, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
        unsigned char buffer[kSpooledBytes * 256];
        const std::size_t perRead = sizeof buffer / bytes;
        for (uint32_t done = 0; done < count;) {
            const std::size_t n = std::min<std::size_t>(perRead, count - done);
            if (std::fread(buffer, bytes, n, spool_) != n) return false;
            for (std::size_t i = 0; i < n; ++i) {
                if (done + i) text_ += ", ";
                format(buffer + i * bytes);
            }
            done += static_cast<uint32_t>(n);
            if (text_.size() > (1 << 15)) Flush();
        }
        text_ += ']';
        return true;
    }
    void Text(std::string_view text)
    {
        text_ += text;
        if (text_.size() > (1 << 15)) Flush();
    }
    void Float(float value)
    {
        char text[16];
        text_.append(text, FormatUsdFloat(value, text));
    }
    void Vector(const float* v)
    {
        text_ += '(';
        Float(v[0]);
        text_ += ", ";
        Float(v[1]);
        text_ += ", ";
        Float(v[2]);
        text_ += ')';
    }
    void Unsigned(uint32_t value)
    {
        char text[16];
        text_.append(text, std::to_chars(text, text + sizeof text, value).ptr);
    }
    void Flush()
    {
        out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
        text_.clear();
    }

private:
    std::FILE* spool_;
    std::ostream& out_;
    std::string text_;
};

float LoadFloat(const unsigned char* p)
{
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

uint32_t LoadWord(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

std::string UsdPrimName(std::string_view name)
{
    std::string out;
    for (char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        out += letter || (c >= '0' && c <= '9') ? c : '_';
    }
    if (out.empty() || (out[0] >= '0' && out[0] <= '9')) out.insert(out.begin(), '_');
    return out;
}

std::size_t FormatUsdFloat(float value, char* out)
{
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return 3;
    }
    if (std::isinf(value)) {
        if (value < 0) {
            std::memcpy(out, "-inf", 4);
            return 4;
        }
        std::memcpy(out, "inf", 3);
        return 3;
    }
    // -0 is written as 0: the same point, and the same bytes whatever produced it.
    if (value == 0.0f) value = 0.0f;
    return static_cast<std::size_t>(std::to_chars(out, out + 16, value).ptr - out);
}

CUsdPointsWriter::CUsdPointsWriter(const CParticleSet& set) : set_(set) {}

CUsdPointsWriter::~CUsdPointsWriter() { Discard(); }

bool CUsdPointsWriter::Fail(std::string reason)
{
    if (!failed_) reason_ = std::move(reason);
    failed_ = true;
    return false;
}

bool CUsdPointsWriter::Open(const std::string& path, const UsdPointsOptions& options)
{
    Discard();
    path_ = path;
    options_ = options;
    reason_.clear();
    failed_ = false;
    pending_ = false;
    frames_.clear();
    capacity_ = set_.Capacity();
    const std::size_t n = capacity_;
    position_.reset(new (std::nothrow) float[3 * n]);
    ownVelocity_.reset(new (std::nothrow) float[3 * n]);
    born_.reset(new (std::nothrow) unsigned char[n]);
    birth_.reset(new (std::nothrow) float[n]);
    colour_.reset(new (std::nothrow) uint32_t[n]);
    size_.reset(new (std::nothrow) float[n]);
    out_.reset(new (std::nothrow) unsigned char[kSpooledBytes * n]);
    if (n && !(position_ && ownVelocity_ && born_ && birth_ && colour_ && size_ && out_))
        return Fail("Not enough memory for " + std::to_string(n) + " particles");
    try {
        frames_.reserve(options.expectedFrames);
    } catch (const std::bad_alloc&) {
        return Fail("Not enough memory for the frame table");
    }
    spool_ = std::tmpfile();
    if (!spool_) return Fail("Cannot make a temporary file: " + ErrnoText());
    open_ = true;
    return true;
}

void CUsdPointsWriter::Take(int32_t frame)
{
    const Particle* records = set_.Records();
    for (uint32_t i = 0; i < capacity_; ++i) {
        const Particle& p = records[i];
        float* at = &position_[3 * i];
        at[0] = static_cast<float>(p.position.x);
        at[1] = static_cast<float>(p.position.y);
        at[2] = static_cast<float>(-p.position.z);
        float* v = &ownVelocity_[3 * i];
        v[0] = static_cast<float>(p.velocity.x);
        v[1] = static_cast<float>(p.velocity.y);
        v[2] = static_cast<float>(-p.velocity.z);
        born_[i] = p.IsBorn() ? 1 : 0;
        birth_[i] = p.birthTime;
        colour_[i] = p.colour;
        size_[i] = p.size;
    }
    pendingFrame_ = frame;
    pending_ = true;
}

bool CUsdPointsWriter::SpoolPending(bool next)
{
    const Particle* records = set_.Records();
    const double fps = options_.framesPerSecond;
    uint32_t m = 0;
    for (uint32_t i = 0; i < capacity_; ++i) m += born_[i];
    unsigned char* ids = out_.get();
    unsigned char* points = ids + kIdBytes * m;
    unsigned char* velocities = points + kPointBytes * m;
    unsigned char* widths = velocities + kVelocityBytes * m;
    unsigned char* colours = widths + kWidthBytes * m;
    uint32_t k = 0;
    for (uint32_t i = 0; i < capacity_; ++i) {
        if (!born_[i]) continue;
        const float* p = &position_[3 * i];
        float v[3] = {ownVelocity_[3 * i], ownVelocity_[3 * i + 1], ownVelocity_[3 * i + 2]};
        if (next && records[i].IsBorn() && records[i].birthTime == birth_[i]) {
            const Particle& q = records[i];
            const float after[3] = {static_cast<float>(q.position.x), static_cast<float>(q.position.y),
                                    static_cast<float>(-q.position.z)};
            for (int c = 0; c < 3; ++c) v[c] = static_cast<float>((double(after[c]) - double(p[c])) * fps);
        }
        const float width = static_cast<float>(double(size_[i]) * options_.widthPerSize);
        std::memcpy(ids + kIdBytes * k, &i, kIdBytes);
        std::memcpy(points + kPointBytes * k, p, kPointBytes);
        std::memcpy(velocities + kVelocityBytes * k, v, kVelocityBytes);
        std::memcpy(widths + kWidthBytes * k, &width, kWidthBytes);
        std::memcpy(colours + kColourBytes * k, &colour_[i], kColourBytes);
        ++k;
    }
    const long long offset = ftello(spool_);
    if (offset < 0) return Fail("Cannot write the temporary file: " + ErrnoText());
    if (m && std::fwrite(out_.get(), kSpooledBytes, m, spool_) != m)
        return Fail("Cannot write the temporary file: " + ErrnoText());
    try {
        frames_.push_back({pendingFrame_, m, offset});
    } catch (const std::bad_alloc&) {
        return Fail("Not enough memory for the frame table");
    }
    pending_ = false;
    return true;
}

bool CUsdPointsWriter::AddFrame(int32_t frame)
{
    if (!open_ || failed_) return false;
    if (set_.Capacity() != capacity_) return Fail("The particle count changed while exporting");
    if (pending_ && frame <= pendingFrame_) return Fail("Frame " + std::to_string(frame) + " is not after the last");
    if (pending_ && !SpoolPending(true)) return false;
    Take(frame);
    return true;
}

bool CUsdPointsWriter::Close()
{
    if (!open_) return false;
    if (!failed_ && set_.Capacity() != capacity_) Fail("The particle count changed while exporting");
    if (!failed_ && pending_) SpoolPending(true);
    if (!failed_ && frames_.empty()) Fail("No frames were exported");
    if (!failed_) WriteLayer();
    std::fclose(spool_);
    spool_ = nullptr;
    open_ = false;
    return !failed_;
}

void CUsdPointsWriter::Discard()
{
    if (spool_) std::fclose(spool_);
    spool_ = nullptr;
    open_ = false;
    pending_ = false;
}

bool CUsdPointsWriter::WriteLayer()
{
    if (std::fflush(spool_) != 0) return Fail("Cannot write the temporary file: " + ErrnoText());
    CAtomicFile file;
    if (!file.Open(path_)) return Fail(file.Reason());
    std::ostream& out = file.Stream();
    const std::string prim = UsdPrimName(options_.groupName);
    const std::string fps = Real(options_.framesPerSecond);
    out << "#usda 1.0\n(\n"
        << "    defaultPrim = " << Quoted(prim) << "\n"
        << "    doc = " << Quoted("Particle group \"" + options_.groupName +
                                  "\" baked by Nimbrel Create. Metres, y up, right-handed: the "
                                  "host's left-handed (x, y, z) is written as (x, y, -z). Only born "
                                  "particles are in a frame's arrays; ids are record indices. Widths "
                                  "are the size times " + Real(options_.widthPerSize) + " metres.")
        << "\n"
        << "    endTimeCode = " << frames_.back().frame << "\n"
        << "    framesPerSecond = " << fps << "\n"
        << "    metersPerUnit = 1\n"
        << "    startTimeCode = " << frames_.front().frame << "\n"
        << "    timeCodesPerSecond = " << fps << "\n"
        << "    upAxis = \"Y\"\n"
        << ")\n\n"
        << "def Points " << Quoted(prim) << "\n{\n";

    SampleWriter w(spool_, out);
    const std::array<float, 256>& linear = LinearOfByte();
    bool good = true;
    auto attribute = [&](std::string_view declaration, std::size_t sectionBefore, std::size_t bytes, auto format) {
        w.Text("    ");
        w.Text(declaration);
        w.Text(".timeSamples = {\n");
        for (const Spooled& f : frames_) {
            w.Text("        ");
            char number[16];
            w.Text(std::string_view(number, std::to_chars(number, number + sizeof number, f.frame).ptr - number));
            w.Text(": ");
            good = good && w.Array(f.offset + static_cast<long long>(sectionBefore * f.count), f.count, bytes, format);
            w.Text(",\n");
        }
        w.Text("    }\n");
    };
    const auto vector = [&](const unsigned char* p) {
        const float v[3] = {LoadFloat(p), LoadFloat(p + 4), LoadFloat(p + 8)};
        w.Vector(v);
    };

    // extent: the points' bounds widened by half the largest width, per frame.
    w.Text("    float3[] extent.timeSamples = {\n");
    for (const Spooled& f : frames_) {
        float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0}, halfWidth = 0;
        if (f.count && fseeko(spool_, static_cast<off_t>(f.offset + kIdBytes * f.count), SEEK_SET) == 0) {
            for (int c = 0; c < 3; ++c) lo[c] = std::numeric_limits<float>::infinity(), hi[c] = -lo[c];
            for (uint32_t i = 0; i < f.count && good; ++i) {
                float p[3];
                good = std::fread(p, sizeof p, 1, spool_) == 1;
                for (int c = 0; c < 3 && good; ++c) lo[c] = std::min(lo[c], p[c]), hi[c] = std::max(hi[c], p[c]);
            }
            fseeko(spool_, static_cast<off_t>(f.offset + (kIdBytes + kPointBytes + kVelocityBytes) * f.count),
                   SEEK_SET);
            for (uint32_t i = 0; i < f.count && good; ++i) {
                float width;
                good = std::fread(&width, sizeof width, 1, spool_) == 1;
                if (good) halfWidth = std::max(halfWidth, 0.5f * width);
            }
            for (int c = 0; c < 3; ++c) lo[c] -= halfWidth, hi[c] += halfWidth;
        }
        char number[16];
        w.Text("        ");
        w.Text(std::string_view(number, std::to_chars(number, number + sizeof number, f.frame).ptr - number));
        w.Text(": [");
        w.Vector(lo);
        w.Text(", ");
        w.Vector(hi);
        w.Text("],\n");
    }
    w.Text("    }\n");

    attribute("int64[] ids", 0, kIdBytes, [&](const unsigned char* p) { w.Unsigned(LoadWord(p)); });
    attribute("point3f[] points", kIdBytes, kPointBytes, vector);
    w.Text("    color3f[] primvars:displayColor (\n        interpolation = \"vertex\"\n    )\n");
    attribute("color3f[] primvars:displayColor", kIdBytes + kPointBytes + kVelocityBytes + kWidthBytes,
              kColourBytes, [&](const unsigned char* p) {
                  const uint32_t c = LoadWord(p);
                  const float v[3] = {linear[c & 0xFF], linear[(c >> 8) & 0xFF], linear[(c >> 16) & 0xFF]};
                  w.Vector(v);
              });
    w.Text("    float[] primvars:displayOpacity = [1] (\n        interpolation = \"constant\"\n    )\n");
    attribute("vector3f[] velocities", kIdBytes + kPointBytes, kVelocityBytes, vector);
    w.Text("    float[] widths (\n        interpolation = \"vertex\"\n    )\n");
    attribute("float[] widths", kIdBytes + kPointBytes + kVelocityBytes, kWidthBytes,
              [&](const unsigned char* p) { w.Float(LoadFloat(p)); });
    w.Text("}\n");
    w.Flush();
    if (!good || std::ferror(spool_)) {
        file.Discard();
        return Fail("Cannot read the temporary file back: " + ErrnoText());
    }
    if (!file.Commit()) return Fail(file.Reason());
    return true;
}

}  // namespace nimbrel
