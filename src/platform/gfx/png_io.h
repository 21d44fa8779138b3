// PNG files for CImage pictures, through libpng.
#pragma once

#include <string>

#include "platform/gfx/image.h"

namespace nimbrel {

enum class PngChannels {
    kRgb,   // opaque picture; the top byte of each pixel is not written
    kRgba,  // the top byte is written as alpha
};

// How hard the encoder works on the size of the file; the pixels are the same either way.
enum class PngCompression {
    kSmall,  // adaptive filters, the default deflate level: for pictures that are kept
    kFast,   // no filters and a low deflate level: several times faster, files somewhat
             // larger (pictures of a long sequence, written while the next ones are drawn)
};

// The image (which must not be empty) as the bytes of a PNG file. False on failure, with the
// reason in `error` when given. Writing the bytes to a file is the file writers' part.
bool EncodePng(const CImage& image, PngChannels channels, std::string& bytes, std::string* error = nullptr,
               PngCompression compression = PngCompression::kSmall);

// Reads any PNG into `image`, converted to 8-bit RGBA. With keepAlpha the alpha goes to the
// top byte; without, the top byte is 0, as drawing leaves it. `image` is unchanged on failure.
bool ReadPng(const std::string& path, CImage& image, bool keepAlpha = false, std::string* error = nullptr);

}  // namespace nimbrel
