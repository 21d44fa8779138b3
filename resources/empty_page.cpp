// The placeholder page: 220 x 190 dialog units.
#include "resources/empty_page.h"

namespace nimbrel::resources {

namespace {

constexpr ControlTemplate kControls[] = {
    {kEmptyPageFrame, ControlKind::kGroupBox, "", 4, 2, 212, 184, 0},
};

}  // namespace

const DialogTemplate kEmptyPage{0, nullptr, 220, 190, 0, kControls};

}  // namespace nimbrel::resources
