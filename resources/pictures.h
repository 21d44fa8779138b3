// The pictures of the transport buttons, the preview switch and the information box, drawn in
// code on the dialog face at 16 x 16 (48 x 48 for the information box) and enlarged by whole
// pixels for a dialog scale above 1.
#pragma once

#include "platform/gfx/image.h"

namespace nimbrel::resources {

enum class Picture { kReset, kRecord, kPause, kPlay, kStep, kPreviewOn, kPreviewOff, kAboutFountain, kAboutEmblem, kStepBack };

CImage MakePicture(Picture picture, int scale = 1);

}  // namespace nimbrel::resources
