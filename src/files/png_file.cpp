// WritePng: the encoded picture through the atomic file writer.
#include "files/png_file.h"

#include "files/atomic_file.h"

namespace nimbrel {

bool WritePng(const std::string& path, const CImage& image, PngChannels channels, std::string* error)
{
    std::string bytes;
    if (!EncodePng(image, channels, bytes, error)) return false;
    return WriteWholeFile(path, bytes, error);
}

}  // namespace nimbrel
