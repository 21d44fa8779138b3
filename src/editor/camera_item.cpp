// CCamera: evaluation with parent and target, drawing, and the project file keys.
#include "editor/camera_item.h"

#include <cmath>
#include <string>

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

void CCamera::Write(BlockStream& stream)
{
    stream.WriteVector("Position", position_);
    stream.WriteVector("Rotation", rotation_);
    stream.WriteReal("Zoom", zoom_);
    stream.WriteInteger("Projection", projection_);
    WriteLayoutItemRef(stream, kParentLWItemKey, Parent());
    WriteLayoutItemRef(stream, kTargetLWItemKey, target_);
}

namespace {
constexpr std::string_view kKeys[] = {"Position", "Rotation", "Zoom", "Projection", kParentLWItemKey, kTargetLWItemKey};
}

KeyList CCamera::FileKeys() const { return kKeys; }

int CCamera::Read(BlockStream& stream)
{
    std::string key, value;
    int result;
    while ((result = stream.ReadPair(key, value, kKeys)) == BS_OK) {
        if (key == "Position") {
            ReadVectorKey(stream, key, value, position_);
        } else if (key == "Rotation") {
            ReadVectorKey(stream, key, value, rotation_);
        } else if (key == "Zoom") {
            // The page never lets the zoom below its minimum; a file is held to the same.
            double zoom = 0.0;
            if (ReadRealKey(stream, key, value, zoom)) zoom_ = zoom < kMinZoom ? kMinZoom : zoom;
        } else if (key == "Projection") {
            long long projection = 0;
            if (ReadInteger(value, projection) && projection >= INT16_MIN && projection <= INT16_MAX &&
                SetProjection(static_cast<int>(projection)))
                continue;
            stream.RefuseValue(key, value, "1 (perspective) or 2 (parallel)");
        } else if (key == kParentLWItemKey) {
            SetParent(ReadLayoutItemRef(stream, key, value));
        } else if (key == kTargetLWItemKey) {
            target_ = ReadLayoutItemRef(stream, key, value);
        }
    }
    return result;
}

}  // namespace nimbrel
