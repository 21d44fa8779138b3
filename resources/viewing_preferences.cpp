// Layout of "Viewing Preferences": the visibility switches with the grid's spacing and size on
// the left, the five colour buttons with their swatches on the right, "Continue" below.
#include "resources/viewing_preferences.h"

#include "resources/dialog_parts.h"

namespace nimbrel {

namespace {

using namespace dlg;

constexpr ControlTemplate kControls[] = {
    Group("Visibility", 4, 4, 118, 118),
    Check(1109, "Grid", 10, 16, 106),
    Label("Spacing", 22, 30, 40),
    Edit(1144, 64, 28, 52),
    Label("Spaces", 22, 44, 40),
    Edit(1145, 64, 42, 52),
    Check(1110, "All Collision Shapes", 10, 60, 106),
    Check(1113, "All Fountains", 10, 74, 106),
    Check(1114, "Particle Tails", 10, 88, 106),
    Check(1121, "Loaded Objects", 10, 102, 106),
    Group("Colors", 128, 4, 118, 118),
    Button(1112, "Normal...", 134, 16, 70),
    Text(1111, "", 210, 16, 30, 14, kStyleBlackFrame),
    Button(1139, "Active Item...", 134, 36, 70),
    Text(1140, "", 210, 36, 30, 14, kStyleBlackFrame),
    Button(1115, "Static Data...", 134, 56, 70),
    Text(1116, "", 210, 56, 30, 14, kStyleBlackFrame),
    Button(1118, "Misc. Data...", 134, 76, 70),
    Text(1117, "", 210, 76, 30, 14, kStyleBlackFrame),
    Button(1119, "BackGround...", 134, 96, 70),
    Text(1120, "", 210, 96, 30, 14, kStyleBlackFrame),
    Button(1156, "Continue", 98, 128, 54, kStyleDefault),
};

}  // namespace

const DialogTemplate kViewingPreferencesTemplate{142, "Viewing Preferences", 250, 148, 0, kControls};

}  // namespace nimbrel
