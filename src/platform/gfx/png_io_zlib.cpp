// PNG encoding and reading over zlib alone, for a build without libpng (Windows): 8-bit RGB or
// RGBA files written with one filter per row, and the 8-bit, non-interlaced grey, RGB, grey
// with alpha and RGBA files read back (what our own writers and common tools make). Other
// forms are refused with a reason.
#include "platform/gfx/png_io.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

namespace nimbrel {

namespace {

constexpr unsigned char kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};

void SetError(std::string* error, const std::string& text)
{
    if (error) *error = text;
}

void Put32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

uint32_t Get32(const unsigned char* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void PutChunk(std::string& out, const char type[4], const unsigned char* data, size_t size)
{
    Put32(out, static_cast<uint32_t>(size));
    const size_t start = out.size();
    out.append(type, 4);
    out.append(reinterpret_cast<const char*>(data), size);
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data() + start), static_cast<uInt>(size + 4));
    Put32(out, static_cast<uint32_t>(crc));
}

int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// What a row filter predicts for a byte from its left (a), upper (b) and upper-left (c)
// neighbours; filter 0 predicts nothing.
int Predicted(int filter, int a, int b, int c)
{
    switch (filter) {
    case 1: return a;
    case 2: return b;
    case 3: return (a + b) / 2;
    case 4: return Paeth(a, b, c);
    default: return 0;
    }
}

// Row filtering: `filter` of `row` against the previous row `up` (zeros for the first).
void FilterRow(int filter, const unsigned char* row, const unsigned char* up, size_t size, size_t bpp, unsigned char* out)
{
    for (size_t i = 0; i < size; ++i) {
        const int a = i >= bpp ? row[i - bpp] : 0, b = up[i], c = i >= bpp ? up[i - bpp] : 0;
        out[i] = static_cast<unsigned char>(row[i] - Predicted(filter, a, b, c));
    }
}

// The reverse, in place: the left neighbours are already the row's own bytes.
void UnfilterRow(int filter, unsigned char* row, const unsigned char* up, size_t size, size_t bpp)
{
    for (size_t i = 0; i < size; ++i) {
        const int a = i >= bpp ? row[i - bpp] : 0, b = up[i], c = i >= bpp ? up[i - bpp] : 0;
        row[i] = static_cast<unsigned char>(row[i] + Predicted(filter, a, b, c));
    }
}

}  // namespace

bool EncodePng(const CImage& image, PngChannels channels, std::string& bytes, std::string* error,
               PngCompression compression)
{
    if (image.Empty()) {
        SetError(error, "the picture is empty");
        return false;
    }
    const bool alpha = channels == PngChannels::kRgba;
    const size_t bpp = alpha ? 4 : 3;
    const size_t rowSize = static_cast<size_t>(image.Width()) * bpp;
    const bool fast = compression == PngCompression::kFast;
    std::vector<unsigned char> filtered, row, previous, trial, best;
    try {
        filtered.reserve((rowSize + 1) * static_cast<size_t>(image.Height()));
        row.resize(rowSize);
        previous.assign(rowSize, 0);
        trial.resize(rowSize);
        best.resize(rowSize);
    } catch (const std::bad_alloc&) {
        SetError(error, "out of memory");
        return false;
    }
    for (int y = 0; y < image.Height(); ++y) {
        const Colour* in = image.Row(y);
        unsigned char* out = row.data();
        for (int x = 0; x < image.Width(); ++x) {
            *out++ = static_cast<unsigned char>(RedOf(in[x]));
            *out++ = static_cast<unsigned char>(GreenOf(in[x]));
            *out++ = static_cast<unsigned char>(BlueOf(in[x]));
            if (alpha) *out++ = static_cast<unsigned char>(AlphaOf(in[x]));
        }
        // The filter whose bytes sum smallest as signed values, as encoders commonly choose.
        int chosen = 0;
        if (fast) {
            best = row;
        } else {
            unsigned long long bestSum = ~0ull;
            for (int filter = 0; filter <= 4; ++filter) {
                FilterRow(filter, row.data(), previous.data(), rowSize, bpp, trial.data());
                unsigned long long sum = 0;
                for (const unsigned char v : trial) sum += static_cast<unsigned long long>(std::abs(static_cast<signed char>(v)));
                if (sum < bestSum) {
                    bestSum = sum;
                    chosen = filter;
                    best.swap(trial);
                }
            }
        }
        filtered.push_back(static_cast<unsigned char>(chosen));
        filtered.insert(filtered.end(), best.begin(), best.end());
        previous.swap(row);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
    std::vector<unsigned char> packed;
    try {
        packed.resize(packedSize);
    } catch (const std::bad_alloc&) {
        SetError(error, "out of memory");
        return false;
    }
    if (compress2(packed.data(), &packedSize, filtered.data(), static_cast<uLong>(filtered.size()), fast ? 1 : 6) != Z_OK) {
        SetError(error, "the picture could not be compressed");
        return false;
    }
    std::string out(reinterpret_cast<const char*>(kSignature), sizeof kSignature);
    unsigned char header[13] = {};
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<unsigned char>(static_cast<uint32_t>(image.Width()) >> (24 - 8 * i));
        header[4 + i] = static_cast<unsigned char>(static_cast<uint32_t>(image.Height()) >> (24 - 8 * i));
    }
    header[8] = 8;
    header[9] = alpha ? 6 : 2;
    PutChunk(out, "IHDR", header, sizeof header);
    PutChunk(out, "IDAT", packed.data(), packedSize);
    PutChunk(out, "IEND", nullptr, 0);
    bytes = std::move(out);
    return true;
}

bool ReadPng(const std::string& path, CImage& image, bool keepAlpha, std::string* error)
{
    const auto fail = [&](const std::string& reason) {
        SetError(error, "cannot read \"" + path + "\": " + reason);
        return false;
    };
    std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary);
    if (!in) return fail("the file cannot be opened");
    std::vector<unsigned char> file;
    try {
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0) return fail("not a PNG file");
    uint32_t width = 0, height = 0;
    int colourType = -1;
    std::vector<unsigned char> packed;
    bool ended = false;
    for (size_t at = 8; at + 12 <= file.size() && !ended;) {
        const uint32_t size = Get32(&file[at]);
        if (size > file.size() - at - 12) return fail("a chunk runs past the end of the file");
        const unsigned char* type = &file[at + 4];
        const unsigned char* data = &file[at + 8];
        if (Get32(data + size) != static_cast<uint32_t>(crc32(0L, type, size + 4))) return fail("a chunk is damaged");
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (size != 13) return fail("a damaged header");
            width = Get32(data);
            height = Get32(data + 4);
            colourType = data[9];
            if (data[8] != 8 || data[12] != 0 || (colourType != 0 && colourType != 2 && colourType != 4 && colourType != 6))
                return fail("only 8-bit, non-interlaced grey and RGB pictures can be read here");
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            packed.insert(packed.end(), data, data + size);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        }
        at += size + 12;
    }
    if (colourType < 0) return fail("no header");
    if (width == 0 || height == 0 || width > static_cast<uint32_t>(CImage::kMaxSide) ||
        height > static_cast<uint32_t>(CImage::kMaxSide))
        return fail("unsupported picture size");
    const size_t bpp = colourType == 0 ? 1 : colourType == 4 ? 2 : colourType == 2 ? 3 : 4;
    const size_t rowSize = width * bpp;
    std::vector<unsigned char> raw;
    CImage result;
    try {
        raw.resize((rowSize + 1) * height);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) != Z_OK || rawSize != raw.size())
        return fail("the picture data is damaged");
    if (!result.Create(static_cast<int>(width), static_cast<int>(height))) return fail("out of memory");
    std::vector<unsigned char> zeros(rowSize, 0);
    const unsigned char* up = zeros.data();
    for (uint32_t y = 0; y < height; ++y) {
        unsigned char* line = &raw[y * (rowSize + 1)];
        if (line[0] > 4) return fail("the picture data is damaged");
        UnfilterRow(line[0], line + 1, up, rowSize, bpp);
        up = line + 1;
        Colour* out = result.Row(static_cast<int>(y));
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = line + 1 + x * bpp;
            unsigned r = p[0], g = p[0], b = p[0], a = 255;
            if (colourType == 2 || colourType == 6) {
                g = p[1];
                b = p[2];
            }
            if (colourType == 4) a = p[1];
            if (colourType == 6) a = p[3];
            out[x] = MakeRGBA(r, g, b, keepAlpha ? a : 0u);
        }
    }
    image = std::move(result);
    return true;
}

}  // namespace nimbrel
