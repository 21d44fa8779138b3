// Whole-window pictures compared with golden PNGs kept in the source tree. On a mismatch the
// actual picture is written beside the golden (NAME.actual.png) to look at; with the variable
// NIMBREL_UPDATE_GOLDENS=1 the golden itself is rewritten. Goldens depend on the FreeType and
// DejaVu versions, so there are only a few.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/gfx/image.h"
#include "files/png_file.h"
#include "platform/gfx/png_io.h"

namespace nimbrel::test {

inline ::testing::AssertionResult MatchesGolden(const CImage& actual, const std::string& name)
{
    const std::string golden = std::string(NIMBREL_SOURCE_DIR) + "/tests/golden/" + name + ".png";
    const std::string beside = std::string(NIMBREL_SOURCE_DIR) + "/tests/golden/" + name + ".actual.png";
    const char* update = std::getenv("NIMBREL_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        WritePng(golden, actual);
        return ::testing::AssertionSuccess() << "golden rewritten";
    }
    CImage expected;
    std::string error;
    if (!ReadPng(golden, expected, false, &error)) {
        WritePng(beside, actual);
        return ::testing::AssertionFailure() << "no golden " << golden << " (" << error << "); the picture is in " << beside;
    }
    if (expected.Width() != actual.Width() || expected.Height() != actual.Height()) {
        WritePng(beside, actual);
        return ::testing::AssertionFailure() << "size " << actual.Width() << "x" << actual.Height() << " instead of "
                                             << expected.Width() << "x" << expected.Height() << "; see " << beside;
    }
    long differing = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < actual.Height(); ++y)
        for (int x = 0; x < actual.Width(); ++x)
            if (RGBOf(actual.GetPixel(x, y)) != RGBOf(expected.GetPixel(x, y)) && differing++ == 0) {
                firstX = x;
                firstY = y;
            }
    if (differing == 0) return ::testing::AssertionSuccess();
    WritePng(beside, actual);
    return ::testing::AssertionFailure() << differing << " pixels differ from " << golden << ", the first at (" << firstX
                                         << ", " << firstY << "); the picture is in " << beside;
}

}  // namespace nimbrel::test
