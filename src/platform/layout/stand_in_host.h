// CStandInHost: a stand-in for the animation program. It keeps an in-memory scene of objects,
// lights and cameras (names, types, motion keyed at frames and interpolated linearly), a
// frame rate and a content directory, and answers the host's global services from it. One
// stand-in at a time is installed as the current global function.
#pragma once

#include <string>
#include <vector>

#include "geometry/vector3d.h"
#include "host_api/host_interface.h"

namespace nimbrel {

class CStandInHost {
public:
    struct ParamCall {
        HostItemID item;
        int code;
        double time;
    };

    CStandInHost();
    ~CStandInHost();  // uninstalls itself when installed
    CStandInHost(const CStandInHost&) = delete;
    CStandInHost& operator=(const CStandInHost&) = delete;

    // Adds an item of type NB_ITEM_OBJECT, NB_ITEM_LIGHT or NB_ITEM_CAMERA at rest at the
    // origin. Returns its id (never null); other types give nullptr.
    HostItemID AddItem(int type, const std::string& name);
    // The item is forgotten: the services answer for it as for an unknown id.
    bool RemoveItem(HostItemID item);
    bool RenameItem(HostItemID item, const std::string& name);

    // Keys the position and the heading, pitch and bank (radians) at a frame; a key at the
    // same frame is replaced. Between keys both are interpolated linearly; before the first
    // key and after the last the nearest key holds.
    bool SetKey(HostItemID item, double frame, const Vector3D& position, const Vector3D& hpb);

    // Non-positive rates are refused (the rate stays).
    bool SetFrameRate(double framesPerSecond);
    double FrameRate() const { return fps_; }
    void SetContentDirectory(const std::string& dir) { content_ = dir; }
    const std::string& ContentDirectory() const { return content_; }
    void SetMainWindow(void* window, unsigned long thread);

    // Whether the optional services are offered (both are by default).
    void SetOffersDirectoryInfo(bool offered) { offersDirectory_ = offered; }
    void SetOffersPlayServices(bool offered) { offersPlay_ = offered; }
    int PlayServicesCalls() const { return playCalls_; }

    // The scene at a time in seconds.
    Vector3D PositionAt(HostItemID item, double time) const;
    Vector3D RotationAt(HostItemID item, double time) const;

    // Records every param call while enabled (off by default, so a long bake does not grow it).
    void SetParamLogging(bool enabled) { logging_ = enabled; }
    const std::vector<ParamCall>& ParamLog() const { return paramLog_; }
    void ClearParamLog() { paramLog_.clear(); }

    // Becomes the current global function (replacing any other stand-in) or stops being it.
    void Install();
    void Uninstall();
    static CStandInHost* Active();
    // The global function itself.
    static void* Global(const char* serviceName, int useMode);

private:
    struct Key {
        double frame;
        Vector3D position;
        Vector3D hpb;
    };
    struct Item {
        int type = 0;
        std::string name;
        bool alive = true;
        std::vector<Key> keys;  // sorted by frame
    };

    const Item* Find(HostItemID id) const;
    Item* Find(HostItemID id);
    HostItemID NextOfType(size_t from, int type) const;
    void Sample(const Item& item, double time, Vector3D& position, Vector3D& hpb) const;
    void Param(HostItemID id, int code, double time, double out[3]);

    static HostItemID CbFirst(int type, HostItemID owner);
    static HostItemID CbNext(HostItemID item);
    static const char* CbName(HostItemID item);
    static int CbType(HostItemID item);
    static void CbParam(HostItemID item, int code, double time, double out[3]);
    static double CbFramesPerSecond();
    static const char* CbLookup(const char* kind);
    static void CbEditorClosed();

    std::vector<Item> items_;
    double fps_ = 30.0;
    std::string content_;
    bool offersDirectory_ = true;
    bool offersPlay_ = true;
    int playCalls_ = 0;
    bool logging_ = false;
    std::vector<ParamCall> paramLog_;

    HostDisplayInfo display_{nullptr, 0};
    HostSceneInfo scene_{};
    HostItemInfo itemInfo_{};
    HostDirectoryInfo directoryInfo_{};
    PlayServices play_{};
};

}  // namespace nimbrel
