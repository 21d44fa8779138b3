// What the colour control tests share: a context with a virtual cursor, scripted prompts and a
// driver; a host dialog that records the notifications its children send; pictures of a
// control's Paint; and comparison with the golden pictures in tests/controls/golden/.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/device_context.h"
#include "platform/gfx/image.h"
#include "files/png_file.h"
#include "platform/gfx/png_io.h"
#include "platform/ui/dialog.h"
#include "platform/ui/scripted_prompts.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_driver.h"

namespace nimbrel::test {

struct Notification {
    Msg msg;
    WParam w;
    LParam l;
    double start = 0.0, end = 0.0;  // NM_RANGE_CHANGED: the range it pointed to
    double value = 0.0;             // NM_ADD_KEY_AT: the value it pointed to
};

// A modeless top-level dialog from `tmpl` that records every message numbered 1225 to 1233.
class RecordingHost : public CDialog {
public:
    explicit RecordingHost(const DialogTemplate& tmpl) : CDialog(tmpl) {}

    std::vector<Notification> received;

    std::vector<Notification> Of(Msg msg) const
    {
        std::vector<Notification> out;
        for (const Notification& n : received)
            if (n.msg == msg) out.push_back(n);
        return out;
    }

    LResult WindowProc(Msg msg, WParam w, LParam l) override
    {
        if (msg >= 1225 && msg <= 1233) {
            Notification n{msg, w, l};
            if (msg == 1230) {
                n.start = *reinterpret_cast<const double*>(w);
                n.end = *reinterpret_cast<const double*>(l);
            }
            if (msg == 1233) n.value = *reinterpret_cast<const double*>(l);
            received.push_back(n);
            return 0;
        }
        return CDialog::WindowProc(msg, w, l);
    }
};

struct UiFixture : ::testing::Test {
    UiFixture()
    {
        ctx.SetCursor(&cursor);
        ctx.SetPrompts(&prompts);
    }
    CUiContext ctx;
    VirtualCursor cursor;
    ScriptedPrompts prompts;
    CUiDriver driver{ctx};
};

// The control's Paint into a picture of its client size.
template <typename Control>
CImage PictureOf(Control& control)
{
    const Rect r = control.GetClientRect();
    CImage image(r.Width(), r.Height(), MakeRGB(255, 0, 255));
    CDeviceContext dc(&image);
    control.Paint(dc);
    return image;
}

// Compares with tests/controls/golden/NAME.png. A missing golden is written and the test fails
// so that it is looked at; on a mismatch the picture is written beside it as NAME.actual.png.
inline void ExpectGolden(const CImage& image, const std::string& name)
{
    const std::filesystem::path dir = std::filesystem::path(NIMBREL_SOURCE_DIR) / "tests/controls/golden";
    const std::string golden = (dir / (name + ".png")).string();
    const std::string actual = (dir / (name + ".actual.png")).string();
    std::string error;
    if (!std::filesystem::exists(golden)) {
        ASSERT_TRUE(WritePng(golden, image, PngChannels::kRgb, &error)) << error;
        ADD_FAILURE() << "no golden picture yet; wrote " << golden;
        return;
    }
    CImage expected;
    ASSERT_TRUE(ReadPng(golden, expected, false, &error)) << error;
    int differing = 0;
    Point first{-1, -1};
    if (expected.Width() == image.Width() && expected.Height() == image.Height()) {
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                if (RGBOf(expected.GetPixel(x, y)) != RGBOf(image.GetPixel(x, y)) && differing++ == 0) first = {x, y};
    } else {
        differing = -1;
    }
    if (differing == 0) {
        std::filesystem::remove(actual);
        return;
    }
    WritePng(actual, image, PngChannels::kRgb);
    if (differing < 0)
        ADD_FAILURE() << name << ": size " << image.Width() << " x " << image.Height() << ", golden "
                      << expected.Width() << " x " << expected.Height() << "; wrote " << actual;
    else
        ADD_FAILURE() << name << ": " << differing << " pixels differ, the first at (" << first.x << ", " << first.y
                      << "); wrote " << actual;
}

}  // namespace nimbrel::test
