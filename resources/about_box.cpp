// Dialog 129.
#include "resources/about_box.h"

namespace nimbrel::resources {

namespace {

constexpr ControlTemplate kControls[] = {
    {kAboutPicture1, ControlKind::kStatic, "", 7, 7, 32, 30, 0},
    {kIdStatic, ControlKind::kStatic, "Nimbrel Create", 45, 12, 130, 20, kStyleCenter},
    {kAboutPicture2, ControlKind::kStatic, "", 181, 7, 32, 30, 0},
    {kAboutLines, ControlKind::kListBox, "", 7, 42, 206, 84, 0},
    {kIdOk, ControlKind::kPushButton, "OK", 53, 132, 50, 14, kStyleDefault},
    {kAboutHelp, ControlKind::kPushButton, "Help...", 117, 132, 50, 14, 0},
};

}  // namespace

const DialogTemplate kAboutBox{129, "About Nimbrel Create", 220, 153, 0, kControls};

}  // namespace nimbrel::resources
