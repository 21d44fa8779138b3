// CStandInHost: a stand-in for the animation program. It keeps an in-memory scene of objects,
// lights and cameras (names, types, motion curves, pivot points, parents and targets), a frame
// rate and a content directory, and answers the host's global services from it: an item's
// placement is composed through its parents and turned towards its target as the host does.
// One stand-in at a time is installed as the current global function.
#pragma once

#include <string>
#include <vector>

#include "geometry/matrix4d.h"
#include "geometry/vector3d.h"
#include "host_api/host_interface.h"
#include "platform/layout/motion_curve.h"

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
    // key and after the last the nearest key holds (as long as the item's motion keeps the
    // default behaviours).
    bool SetKey(HostItemID item, double frame, const Vector3D& position, const Vector3D& hpb);
    // Replaces the item's whole motion.
    bool SetMotion(HostItemID item, const ItemMotion& motion);
    const ItemMotion* Motion(HostItemID item) const;
    // The point of the item's own space that its position places and about which it turns;
    // the item's children ride in its own space, so the pivot moves them too.
    bool SetPivot(HostItemID item, const Vector3D& pivot);
    // The item moves in its parent's space; none detaches it. Refused for unknown items, the
    // item itself and a parent that (through its own parents) hangs from the item.
    bool SetParent(HostItemID item, HostItemID parent);
    HostItemID Parent(HostItemID item) const;
    // The item's heading and pitch turn its forward axis towards the target's position; its
    // bank stays its own. None clears; refused for unknown items and the item itself.
    bool SetTarget(HostItemID item, HostItemID target);
    HostItemID Target(HostItemID item) const;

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
    // Our own hosts' "Nimbrel Editor Options" (not owned; none by default: not offered).
    void SetEditorOptions(const EditorOptions* options) { editorOptions_ = options; }

    // The scene at a time in seconds, in world space: the position of the item's pivot and
    // the heading, pitch and bank (radians) of its axes. Unknown items give zeros.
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
    static constexpr size_t kNone = static_cast<size_t>(-1);

    struct Item {
        int type = 0;
        std::string name;
        bool alive = true;
        ItemMotion motion;
        Vector3D pivot;
        size_t parent = kNone;
        size_t target = kNone;
    };

    // The world placement of an item at a time: the origin of its pivot and its own space.
    struct World {
        Vector3D pivot;
        Matrix4D frame;  // the item's space to world space
    };

    const Item* Find(HostItemID id) const;
    Item* Find(HostItemID id);
    size_t LiveIndex(size_t index) const;  // the index, or kNone for none or a removed item
    HostItemID NextOfType(size_t from, int type) const;
    World Evaluate(size_t index, double time) const;
    // The item's own transform (pivot, scale, rotation, position) within its parent's space,
    // worked out once per evaluation; targets may ask for other items' places on the way.
    const Matrix4D& LocalOf(size_t index, double time, int depth) const;
    Matrix4D ParentFrameOf(size_t index, double time, int depth) const;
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
    // Scratch of one evaluation, sized as items are added so that evaluating allocates nothing.
    enum class LocalState : unsigned char { kNotYet, kInProgress, kDone };
    mutable std::vector<LocalState> localState_;
    mutable std::vector<Matrix4D> local_;
    double fps_ = 30.0;
    std::string content_;
    bool offersDirectory_ = true;
    bool offersPlay_ = true;
    int playCalls_ = 0;
    const EditorOptions* editorOptions_ = nullptr;
    bool logging_ = false;
    std::vector<ParamCall> paramLog_;

    HostDisplayInfo display_{nullptr, 0};
    HostSceneInfo scene_{};
    HostItemInfo itemInfo_{};
    HostDirectoryInfo directoryInfo_{};
    PlayServices play_{};
};

}  // namespace nimbrel
