// CViewOptions: the preview's look: four pens, the background brush, five visibility
// switches and the ground grid. Colours are 0xAABBGGRR with alpha 0 (drawn opaque).
#pragma once

#include <cstdint>

#include "platform/gfx/colour.h"
#include "platform/gfx/device_context.h"

namespace nimbrel {

// Pens of the view options are the drawing layer's solid pens (width 0 is one pixel).
using ViewPen = CPen;

class CViewOptions {
public:
    // Order of the pen table that drawables pick from.
    enum PenIndex { kPenNormal = 0, kPenStatic = 1, kPenDynamic = 2, kPenSpecial = 3 };

    ViewPen normalPen{MakeRGB(200, 200, 200), 0};   // items other than the active one
    ViewPen staticPen{MakeRGB(0, 0, 0), 0};         // grid and its labels
    ViewPen dynamicPen{MakeRGB(255, 255, 0), 0};    // the active instance of the page shown
    ViewPen specialPen{MakeRGB(0, 255, 0), 0};      // the part the mouse target changes
    uint32_t backgroundBrush = MakeRGB(128, 128, 128);
    uint32_t viewGrid = 1;
    uint32_t viewAllCollisionShapes = 1;
    uint32_t viewAllFountains = 1;
    uint32_t viewParticleTails = 1;
    uint32_t viewLoadedObjects = 1;
    double gridSpacing = 1.0;
    int32_t gridSize = 5;

    const ViewPen& Pen(int index) const
    {
        switch (index) {
        case kPenStatic: return staticPen;
        case kPenDynamic: return dynamicPen;
        case kPenSpecial: return specialPen;
        default: return normalPen;
        }
    }
};

}  // namespace nimbrel
