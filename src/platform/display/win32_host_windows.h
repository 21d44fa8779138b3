// The host's windows while the editor is modal over them: the enabled top-level windows of the
// host's thread whose class is "WMgrRequest" or "WMgrBasic" are disabled and remembered, and
// enabled again afterwards; windows that were disabled already stay as they were.
#pragma once

#include <vector>

namespace nimbrel {

// The windows (HWNDs) disabled, for EnableHostWindows.
using HostWindowList = std::vector<void*>;

// Disables the enabled top-level windows of the thread `threadId` (0: the calling thread) of
// the host's two window classes and returns them.
HostWindowList DisableHostWindows(unsigned long threadId = 0);
// Enables the windows again (those that still exist) and empties the list.
void EnableHostWindows(HostWindowList& windows);

// The two steps around one run of the editor, remembering the windows between them; windows
// still disabled when it is destroyed are enabled again.
class CHostWindowsDisabler {
public:
    CHostWindowsDisabler() = default;
    ~CHostWindowsDisabler() { Enable(); }
    CHostWindowsDisabler(const CHostWindowsDisabler&) = delete;
    CHostWindowsDisabler& operator=(const CHostWindowsDisabler&) = delete;

    // Disables the host's windows of the thread (0: the calling one); windows of an earlier
    // call not enabled yet are enabled first.
    void Disable(unsigned long threadId = 0)
    {
        Enable();
        disabled_ = DisableHostWindows(threadId);
    }
    void Enable() { EnableHostWindows(disabled_); }
    const HostWindowList& Disabled() const { return disabled_; }

private:
    HostWindowList disabled_;
};

}  // namespace nimbrel
