// WritePng: a picture as a PNG file that replaces an old one only when it is complete.
#pragma once

#include <string>

#include "platform/gfx/image.h"
#include "platform/gfx/png_io.h"

namespace nimbrel {

// Writes the image (which must not be empty) to `path` through CAtomicFile: a failure leaves
// an old file as it was. False on any failure, with the reason in `error` when given.
bool WritePng(const std::string& path, const CImage& image, PngChannels channels = PngChannels::kRgb,
              std::string* error = nullptr);

}  // namespace nimbrel
