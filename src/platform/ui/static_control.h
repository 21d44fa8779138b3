// CStatic: a text or frame that takes no input; mouse hits pass through it to what lies below.
#pragma once

#include "platform/ui/window.h"

namespace nimbrel {

class CStatic : public CWnd {
public:
    bool IsHitTestable() const override { return false; }
};

}  // namespace nimbrel
