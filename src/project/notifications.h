// Window message numbers with which pages notify the main dialog, and the sink that receives
// them; and the window messages of the colour editor and the colour key bar. A page works
// without a sink (nothing is notified then).
#pragma once

namespace nimbrel {

inline constexpr int NM_USER_BASE = 1024;
inline constexpr int NM_ITEM_CHANGED = 1124;
inline constexpr int NM_REFRESH_PREVIEW = 1125;
inline constexpr int NM_NAMES_CHANGED = 1126;
inline constexpr int NM_VIEW_SOURCES_CHANGED = 1127;
inline constexpr int NM_RESET_SIMULATION = 1128;
inline constexpr int NM_PAUSE = 1129;
inline constexpr int NM_RESUME = 1131;
inline constexpr int NM_SHOW_VIEW_SOURCE = 1132;

// Colour editor to its owner: wParam the editor's id, lParam the colour as 0x00BBGGRR.
inline constexpr int NM_COLOR_CHANGED = 1225;
// Colour editor to its owner: wParam the editor's id, lParam alpha x 255 (0 to 255).
inline constexpr int NM_ALPHA_CHANGED = 1226;
// Between the colour editor's parts: wParam the template number (or control id) of the part
// that changed the model; containers pass it on, leaves re-read the model.
inline constexpr int NM_COLOR_SYNC = 1227;
// Colour key bar to its owner. wParam of NM_KEY_SELECTED and NM_KEY_MOVED: the ColorKey*.
// NM_RANGE_CHANGED: wParam and lParam point to the range start and end (doubles).
// NM_ADD_KEY_AT: wParam the x position, lParam points to the value under the cursor (double).
// The pointers are valid while the message is handled.
inline constexpr int NM_KEY_SELECTED = 1229;
inline constexpr int NM_RANGE_CHANGED = 1230;
inline constexpr int NM_KEY_MOVED = 1232;
inline constexpr int NM_ADD_KEY_AT = 1233;

class CNotificationSink {
public:
    virtual ~CNotificationSink() = default;
    // Delivered at once.
    virtual void SendNotification(int message, void* param) = 0;
    // Queued and delivered after the current event.
    virtual void PostNotification(int message, void* param) = 0;
};

}  // namespace nimbrel
