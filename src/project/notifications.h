// Window message numbers with which pages notify the main dialog, and the sink that receives
// them. A page works without a sink (nothing is notified then).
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

class CNotificationSink {
public:
    virtual ~CNotificationSink() = default;
    // Delivered at once.
    virtual void SendNotification(int message, void* param) = 0;
    // Queued and delivered after the current event.
    virtual void PostNotification(int message, void* param) = 0;
};

}  // namespace nimbrel
