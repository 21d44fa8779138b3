// CCamera: evaluation with parent and target, drawing, and the project file keys.
#include "editor/camera_item.h"

#include <cmath>
#include <string>

#include "editor/item_keys.h"
#include "geometry/rotation.h"
#include "project/block_stream.h"
#include "project/layout_items.h"
#include "project/view_options.h"

namespace nimbrel {

namespace {

constexpr const char* kTargetLWItemKey = "TargetLWItem";

}  // namespace

CCamera::CCamera()
{
    view_.window = &perspectiveWindow_;
    SetLocalPosition(position_);
}

bool CCamera::SetProjection(int projection)
{
    if (projection != kProjectionPerspective && projection != kProjectionParallel) return false;
    projection_ = static_cast<int16_t>(projection);
    return true;
}

void CCamera::Apply(double time)
{
    SetLocalPosition(position_);
    SetLocalRotation(QuaternionFromHPB(rotation_));
    if (projection_ == kProjectionParallel) {
        view_.window = &parallelWindow_;
        view_.projection = kProjectionParallel;
    } else {
        view_.window = &perspectiveWindow_;
        view_.projection = kProjectionPerspective;
    }
    Update(time);
}

void CCamera::Update(double time)
{
    CPositionedActor::Update(time);
    const Vector3D& position = WorldPosition();
    aim_ = WorldRotation();

    const auto* info = target_ ? static_cast<const HostItemInfo*>(LookUpHostGlobal(NB_GLOBAL_ITEM_INFO)) : nullptr;
    if (info && info->param) {
        double out[3] = {0.0, 0.0, 0.0};
        info->param(target_, NB_PARAM_WORLD_POSITION, HostTimesFor(time).now, out);
        Vector3D d = Vector3D(out[0], out[1], out[2]) - position;
        Normalize(d);
        const double r = std::sqrt(d.x * d.x + d.z * d.z);
        double heading = 0.0, pitch = 0.0;
        // Straight above or below there is no horizontal direction to turn to.
        if (r > 1e-10) {
            heading = std::atan2(d.x, d.z);
            pitch = std::atan2(-d.y, r);
        }
        const double bank = HPBFromQuaternion(aim_).z;
        aim_ = QuaternionFromHPB({heading, pitch, bank});
    }

    view_.SetFromPositionQuaternion(position, aim_, zoom_);
    const double k = iconScale_ ? *iconScale_ : 1.0;
    drawMatrix_ = ComposeTransform(position, aim_, {k, k, k});
}

int CCamera::RegisterDrawables(DrawList& list, const CViewOptions& options, unsigned flags)
{
    const bool active = (flags & kDrawActive) != 0;
    const ViewPen& pen = options.Pen(active ? CViewOptions::kPenDynamic : CViewOptions::kPenNormal);
    icon_.SetPen(CPen(pen.colour, pen.width));
    list.Insert(&icon_, Name(), active ? kActivePriority : 0);
    return 1;
}

// The camera's keys, in the file's order.
struct CCamera::Keys {
    using S = BlockStream&;
    using K = std::string_view;
    using V = const std::string&;
    static constexpr ItemKey<CCamera> kTable[] = {
        {"Position", [](S s, K k, CCamera& c) { s.WriteVector(k, c.position_); },
         [](S s, V k, V v, CCamera& c) { ReadVectorKey(s, k, v, c.position_); }},
        {"Rotation", [](S s, K k, CCamera& c) { s.WriteVector(k, c.rotation_); },
         [](S s, V k, V v, CCamera& c) { ReadVectorKey(s, k, v, c.rotation_); }},
        {"Zoom", [](S s, K k, CCamera& c) { s.WriteReal(k, c.zoom_); },
         [](S s, V k, V v, CCamera& c) {
             // The page never lets the zoom below its minimum; a file is held to the same.
             ReadRealInto(s, k, v, [&](double zoom) { c.zoom_ = zoom < kMinZoom ? kMinZoom : zoom; });
         }},
        {"Projection", [](S s, K k, CCamera& c) { s.WriteInteger(k, c.projection_); },
         [](S s, V k, V v, CCamera& c) {
             long long projection = 0;
             if (ReadInteger(v, projection) && projection >= INT16_MIN && projection <= INT16_MAX &&
                 c.SetProjection(static_cast<int>(projection)))
                 return;
             s.RefuseValue(k, v, "1 (perspective) or 2 (parallel)");
         }},
        {kParentLWItemKey, [](S s, K k, CCamera& c) { WriteLayoutItemRef(s, k, c.Parent()); },
         [](S s, V k, V v, CCamera& c) { c.SetParent(ReadLayoutItemRef(s, k, v)); }},
        {kTargetLWItemKey, [](S s, K k, CCamera& c) { WriteLayoutItemRef(s, k, c.target_); },
         [](S s, V k, V v, CCamera& c) { c.target_ = ReadLayoutItemRef(s, k, v); }},
    };
    static constexpr auto kNames = KeyNames(kTable);
};

void CCamera::Write(BlockStream& stream) { WriteItemKeys(stream, Keys::kTable, *this); }

KeyList CCamera::FileKeys() const { return Keys::kNames; }

int CCamera::Read(BlockStream& stream) { return ReadItemKeys(stream, Keys::kTable, Keys::kNames, *this); }

}  // namespace nimbrel
