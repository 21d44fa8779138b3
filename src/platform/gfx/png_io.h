// PNG files for CImage pictures, through libpng.
#pragma once

#include <string>

#include "platform/gfx/image.h"

namespace nimbrel {

enum class PngChannels {
    kRgb,   // opaque picture; the top byte of each pixel is not written
    kRgba,  // the top byte is written as alpha
};

// Writes the image (which must not be empty) to a temporary file beside `path` and renames it
// over `path`, so a failed write leaves an existing file as it was. False on any failure,
// with the reason in `error` when given.
bool WritePng(const std::string& path, const CImage& image, PngChannels channels = PngChannels::kRgb,
              std::string* error = nullptr);

// Reads any PNG into `image`, converted to 8-bit RGBA. With keepAlpha the alpha goes to the
// top byte; without, the top byte is 0, as drawing leaves it. `image` is unchanged on failure.
bool ReadPng(const std::string& path, CImage& image, bool keepAlpha = false, std::string* error = nullptr);

}  // namespace nimbrel
