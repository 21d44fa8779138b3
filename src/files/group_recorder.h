// CGroupRecorder: the open motion file of a recording particle group. The motion file's
// recorder implements it; the group owns the one the begin-recording hook attaches and
// finishes it before discarding it.
#pragma once

namespace nimbrel {

class CGroupRecorder {
public:
    virtual ~CGroupRecorder() = default;
    // Ends the motion file with the frames written so far.
    virtual void Finish() = 0;
};

}  // namespace nimbrel
