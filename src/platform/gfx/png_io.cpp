// PNG encoding and reading with libpng's simplified interface (no setjmp in our code).
#include "platform/gfx/png_io.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace nimbrel {

namespace {

// Pictures whose largest encoding is above this are measured before they are encoded.
constexpr png_alloc_size_t kOnePassBytes = png_alloc_size_t{64} << 20;

void SetError(std::string* error, const std::string& text)
{
    if (error) *error = text;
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
    const size_t bytesPerPixel = alpha ? 4 : 3;
    std::vector<unsigned char> buffer;
    try {
        buffer.resize(static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height()) * bytesPerPixel);
    } catch (const std::bad_alloc&) {
        SetError(error, "out of memory");
        return false;
    }
    // Explicit byte order, so the file does not depend on the machine's endianness.
    unsigned char* out = buffer.data();
    for (int y = 0; y < image.Height(); ++y) {
        const Colour* row = image.Row(y);
        for (int x = 0; x < image.Width(); ++x) {
            const Colour c = row[x];
            *out++ = static_cast<unsigned char>(RedOf(c));
            *out++ = static_cast<unsigned char>(GreenOf(c));
            *out++ = static_cast<unsigned char>(BlueOf(c));
            if (alpha) *out++ = static_cast<unsigned char>(AlphaOf(c));
        }
    }

    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.Width());
    png.height = static_cast<png_uint_32>(image.Height());
    png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    if (compression == PngCompression::kFast) png.flags |= PNG_IMAGE_FLAG_FAST;

    // One pass into a buffer of the largest size the picture can take; a large picture is
    // measured first instead, and a buffer the encoder finds too small gets a second pass
    // at the size it asks for.
    std::string encoded;
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
    bool ok = true;
    if (size > kOnePassBytes)
        ok = png_image_write_to_memory(&png, nullptr, &size, 0, buffer.data(), 0, nullptr) != 0;
    for (int attempt = 0; ok; ++attempt) {
        try {
            encoded.resize(size);
        } catch (const std::bad_alloc&) {
            png_image_free(&png);
            SetError(error, "out of memory");
            return false;
        }
        const png_alloc_size_t room = size;
        ok = png_image_write_to_memory(&png, encoded.data(), &size, 0, buffer.data(), 0, nullptr) != 0;
        // Too small a buffer leaves in `size` what it needs.
        if (ok || size <= room || attempt > 0) break;
        ok = true;
    }
    if (!ok) {
        SetError(error, png.message[0] ? png.message : "the picture could not be encoded");
        png_image_free(&png);
        return false;
    }
    encoded.resize(size);
    bytes = std::move(encoded);
    return true;
}

bool ReadPng(const std::string& path, CImage& image, bool keepAlpha, std::string* error)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        SetError(error, std::string("cannot read \"") + path + "\": " + png.message);
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    if (png.width == 0 || png.height == 0 || png.width > static_cast<png_uint_32>(CImage::kMaxSide) ||
        png.height > static_cast<png_uint_32>(CImage::kMaxSide)) {
        SetError(error, std::string("cannot read \"") + path + "\": unsupported picture size");
        png_image_free(&png);
        return false;
    }
    std::vector<unsigned char> buffer;
    CImage result;
    try {
        buffer.resize(PNG_IMAGE_SIZE(png));
    } catch (const std::bad_alloc&) {
        png_image_free(&png);
        SetError(error, "out of memory");
        return false;
    }
    if (!png_image_finish_read(&png, nullptr, buffer.data(), 0, nullptr)) {
        SetError(error, std::string("cannot read \"") + path + "\": " + png.message);
        png_image_free(&png);
        return false;
    }
    if (!result.Create(static_cast<int>(png.width), static_cast<int>(png.height))) {
        SetError(error, "out of memory");
        return false;
    }
    const unsigned char* in = buffer.data();
    for (int y = 0; y < result.Height(); ++y) {
        Colour* row = result.Row(y);
        for (int x = 0; x < result.Width(); ++x, in += 4)
            row[x] = MakeRGBA(in[0], in[1], in[2], keepAlpha ? in[3] : 0u);
    }
    image = std::move(result);
    return true;
}

}  // namespace nimbrel
