// CManipulator: the base of the mouse manipulators through which preview drags change up to
// three of a page's unit edit boxes.
#pragma once

#include <cstdint>

namespace nimbrel {

class CUnitEditBox;

class CManipulator {
public:
    enum Lock : uint32_t { kLockFirst = 1, kLockSecond = 2, kLockThird = 4 };

    CManipulator() = default;
    CManipulator(const CManipulator&) = delete;
    CManipulator& operator=(const CManipulator&) = delete;

    // buttons: 1 left, 2 right, 3 both; dx positive to the right, dy positive upwards (pixels).
    virtual void Drag(int buttons, int dx, int dy) = 0;
    virtual ~CManipulator() = default;

    double step = 0.01;
    uint32_t locks = 0;
    CUnitEditBox* value1 = nullptr;
    CUnitEditBox* value2 = nullptr;
    CUnitEditBox* value3 = nullptr;
};

}  // namespace nimbrel
