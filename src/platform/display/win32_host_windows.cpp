// Disabling and enabling the host's windows around the modal editor.
#include "platform/display/win32_host_windows.h"

#include <windows.h>

#include <cstring>

namespace nimbrel {

namespace {

BOOL CALLBACK DisableOne(HWND hwnd, LPARAM param)
{
    auto& list = *reinterpret_cast<HostWindowList*>(param);
    char name[64] = {};
    if (GetClassNameA(hwnd, name, sizeof name) == 0) return TRUE;
    if (std::strcmp(name, "WMgrRequest") != 0 && std::strcmp(name, "WMgrBasic") != 0) return TRUE;
    if (!IsWindowEnabled(hwnd)) return TRUE;
    EnableWindow(hwnd, FALSE);
    list.push_back(hwnd);
    return TRUE;
}

}  // namespace

HostWindowList DisableHostWindows(unsigned long threadId)
{
    HostWindowList list;
    EnumThreadWindows(threadId ? threadId : GetCurrentThreadId(), &DisableOne, reinterpret_cast<LPARAM>(&list));
    return list;
}

void EnableHostWindows(HostWindowList& windows)
{
    for (void* w : windows)
        if (IsWindow(static_cast<HWND>(w))) EnableWindow(static_cast<HWND>(w), TRUE);
    windows.clear();
}

}  // namespace nimbrel
