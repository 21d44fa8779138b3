// CStandInHost: the scene, the composed placement of its items at a time, and the service
// callbacks.
#include "platform/layout/stand_in_host.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "geometry/matrix3d.h"
#include "geometry/rotation.h"

namespace nimbrel {

namespace {

CStandInHost* g_active = nullptr;

// Ids are the item's index plus one, so none is never a valid id.
HostItemID IdOf(size_t index) { return reinterpret_cast<HostItemID>(static_cast<uintptr_t>(index + 1)); }
size_t IndexOf(HostItemID id) { return static_cast<size_t>(reinterpret_cast<uintptr_t>(id)) - 1; }

}  // namespace

CStandInHost::CStandInHost()
{
    scene_.framesPerSecond = &CbFramesPerSecond;
    itemInfo_.first = &CbFirst;
    itemInfo_.next = &CbNext;
    itemInfo_.name = &CbName;
    itemInfo_.type = &CbType;
    itemInfo_.param = &CbParam;
    directoryInfo_.lookup = &CbLookup;
    play_.editorClosed = &CbEditorClosed;
}

CStandInHost::~CStandInHost() { Uninstall(); }

HostItemID CStandInHost::AddItem(int type, const std::string& name)
{
    if (type != NB_ITEM_OBJECT && type != NB_ITEM_LIGHT && type != NB_ITEM_CAMERA) return nullptr;
    Item item;
    item.type = type;
    item.name = name;
    items_.push_back(std::move(item));
    localState_.push_back(LocalState::kNotYet);
    local_.emplace_back();
    return IdOf(items_.size() - 1);
}

const CStandInHost::Item* CStandInHost::Find(HostItemID id) const
{
    if (!id) return nullptr;
    const size_t index = IndexOf(id);
    if (index >= items_.size() || !items_[index].alive) return nullptr;
    return &items_[index];
}

CStandInHost::Item* CStandInHost::Find(HostItemID id)
{
    return const_cast<Item*>(static_cast<const CStandInHost*>(this)->Find(id));
}

bool CStandInHost::RemoveItem(HostItemID item)
{
    Item* it = Find(item);
    if (!it) return false;
    it->alive = false;
    return true;
}

bool CStandInHost::RenameItem(HostItemID item, const std::string& name)
{
    Item* it = Find(item);
    if (!it) return false;
    it->name = name;
    return true;
}

bool CStandInHost::SetKey(HostItemID item, double frame, const Vector3D& position, const Vector3D& hpb)
{
    Item* it = Find(item);
    if (!it) return false;
    CurveKey key;
    key.time = it->motion.timesInSeconds ? frame / fps_ : frame;
    key.shape = SpanShape::kLinear;
    const double values[6] = {position.x, position.y, position.z, hpb.x, hpb.y, hpb.z};
    bool ok = true;
    for (int c = 0; c < 6; ++c) {
        key.value = values[c];
        ok = it->motion.channels[c].SetKey(key) && ok;
    }
    return ok;
}

bool CStandInHost::SetMotion(HostItemID item, const ItemMotion& motion)
{
    Item* it = Find(item);
    if (!it) return false;
    it->motion = motion;
    return true;
}

const ItemMotion* CStandInHost::Motion(HostItemID item) const
{
    const Item* it = Find(item);
    return it ? &it->motion : nullptr;
}

bool CStandInHost::SetPivot(HostItemID item, const Vector3D& pivot)
{
    Item* it = Find(item);
    if (!it) return false;
    it->pivot = pivot;
    return true;
}

bool CStandInHost::SetParent(HostItemID item, HostItemID parent)
{
    Item* it = Find(item);
    if (!it) return false;
    if (!parent) {
        it->parent = kNone;
        return true;
    }
    if (!Find(parent) || parent == item) return false;
    const size_t self = IndexOf(item);
    size_t steps = 0;
    for (size_t up = IndexOf(parent); up != kNone && steps <= items_.size(); up = LiveIndex(items_[up].parent), ++steps)
        if (up == self) return false;
    it->parent = IndexOf(parent);
    return true;
}

HostItemID CStandInHost::Parent(HostItemID item) const
{
    const Item* it = Find(item);
    const size_t parent = it ? LiveIndex(it->parent) : kNone;
    return parent == kNone ? nullptr : IdOf(parent);
}

bool CStandInHost::SetTarget(HostItemID item, HostItemID target)
{
    Item* it = Find(item);
    if (!it) return false;
    if (!target) {
        it->target = kNone;
        return true;
    }
    if (!Find(target) || target == item) return false;
    it->target = IndexOf(target);
    return true;
}

HostItemID CStandInHost::Target(HostItemID item) const
{
    const Item* it = Find(item);
    const size_t target = it ? LiveIndex(it->target) : kNone;
    return target == kNone ? nullptr : IdOf(target);
}

bool CStandInHost::SetFrameRate(double framesPerSecond)
{
    if (!(framesPerSecond > 0.0)) return false;
    fps_ = framesPerSecond;
    return true;
}

void CStandInHost::SetMainWindow(void* window, unsigned long thread)
{
    display_.mainWindow = window;
    display_.mainThread = thread;
}

size_t CStandInHost::LiveIndex(size_t index) const
{
    return index < items_.size() && items_[index].alive ? index : kNone;
}

namespace {

// Nested target look-ups deeper than this turn no further item towards its target, so that
// long chains of targets stay cheap and shallow.
constexpr int kMaxTargetDepth = 32;

struct Channels {
    Vector3D position;
    Vector3D hpb;
    Vector3D scale;
};

// The frame a time in seconds stands for. A time made from a whole frame, F / rate, comes
// back to F only within a rounding step, and a key on frame F must be found on it.
double FrameOf(double time, double fps)
{
    const double frame = time * fps;
    const double whole = std::nearbyint(frame);
    const double step = 4.0 * std::numeric_limits<double>::epsilon() * std::fabs(whole);
    return std::fabs(frame - whole) <= step ? whole : frame;
}

Channels ChannelsAt(const ItemMotion& motion, double time, double fps)
{
    const double t = motion.timesInSeconds ? time : FrameOf(time, fps);
    const CMotionCurve* c = motion.channels;
    return {{c[ItemMotion::kX].Evaluate(t), c[ItemMotion::kY].Evaluate(t), c[ItemMotion::kZ].Evaluate(t)},
            {c[ItemMotion::kHeading].Evaluate(t), c[ItemMotion::kPitch].Evaluate(t), c[ItemMotion::kBank].Evaluate(t)},
            {c[ItemMotion::kScaleX].Evaluate(t), c[ItemMotion::kScaleY].Evaluate(t), c[ItemMotion::kScaleZ].Evaluate(t)}};
}

// Row vectors: a point p of the item's space lands at (p - pivot) · scale · rotation + position
// in its parent's space.
Matrix4D Compose(const Vector3D& pivot, const Vector3D& scale, const Matrix3D& rotation, const Vector3D& position)
{
    Matrix4D m;
    const double s[3] = {scale.x, scale.y, scale.z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] = s[i] * rotation.m[i][j];
    const double p[3] = {pivot.x, pivot.y, pivot.z};
    const double t[3] = {position.x, position.y, position.z};
    for (int j = 0; j < 3; ++j) m.m[3][j] = t[j] - (p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j]);
    return m;
}

Vector3D Row(const Matrix4D& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

}  // namespace

Matrix4D CStandInHost::ParentFrameOf(size_t index, double time, int depth) const
{
    Matrix4D frame;
    size_t steps = 0;
    for (size_t up = LiveIndex(items_[index].parent); up != kNone && steps < items_.size();
         up = LiveIndex(items_[up].parent), ++steps)
        frame = frame * LocalOf(up, time, depth);
    return frame;
}

const Matrix4D& CStandInHost::LocalOf(size_t index, double time, int depth) const
{
    // An item met again while its own target is being looked for (its target hangs from it)
    // answers with its untargeted transform.
    if (localState_[index] != LocalState::kNotYet) return local_[index];
    const Item& item = items_[index];
    Channels c = ChannelsAt(item.motion, time, fps_);
    local_[index] = Compose(item.pivot, c.scale, MatrixFromHPB(c.hpb), c.position);
    localState_[index] = LocalState::kInProgress;

    const size_t target = LiveIndex(item.target);
    if (target != kNone && target != index && depth < kMaxTargetDepth) {
        const Matrix4D parentFrame = ParentFrameOf(index, time, depth + 1);
        const Vector3D from = TransformPoint(c.position, parentFrame);
        const Channels aim = ChannelsAt(items_[target].motion, time, fps_);
        const Vector3D to = TransformPoint(aim.position, ParentFrameOf(target, time, depth + 1));
        // Heading and pitch are the item's own, so the direction is taken into the parent's
        // space (its axes, without the translation).
        Vector3D d = to - from;
        Matrix4D axes = parentFrame;
        axes.m[3][0] = axes.m[3][1] = axes.m[3][2] = 0.0;
        Matrix4D inverse;
        if (Inverse(axes, inverse)) d = TransformPoint(d, inverse);
        if (d.x != 0.0 || d.y != 0.0 || d.z != 0.0) {
            c.hpb.x = std::atan2(d.x, d.z);
            c.hpb.y = std::atan2(-d.y, std::hypot(d.x, d.z));
            local_[index] = Compose(item.pivot, c.scale, MatrixFromHPB(c.hpb), c.position);
        }
    }
    localState_[index] = LocalState::kDone;
    return local_[index];
}

CStandInHost::World CStandInHost::Evaluate(size_t index, double time) const
{
    std::fill(localState_.begin(), localState_.end(), LocalState::kNotYet);
    const Matrix4D parentFrame = ParentFrameOf(index, time, 0);
    World w;
    w.pivot = TransformPoint(ChannelsAt(items_[index].motion, time, fps_).position, parentFrame);
    w.frame = LocalOf(index, time, 0) * parentFrame;
    return w;
}

Vector3D CStandInHost::PositionAt(HostItemID item, double time) const
{
    return Find(item) ? Evaluate(IndexOf(item), time).pivot : Vector3D();
}

Vector3D CStandInHost::RotationAt(HostItemID item, double time) const
{
    if (!Find(item)) return {};
    const World w = Evaluate(IndexOf(item), time);
    Matrix3D axes;
    for (int i = 0; i < 3; ++i) {
        Vector3D row = Row(w.frame, i);
        Normalize(row);
        axes.m[i][0] = row.x;
        axes.m[i][1] = row.y;
        axes.m[i][2] = row.z;
    }
    return HPBFromMatrix(axes);
}

HostItemID CStandInHost::NextOfType(size_t from, int type) const
{
    for (size_t i = from; i < items_.size(); ++i)
        if (items_[i].alive && items_[i].type == type) return IdOf(i);
    return nullptr;
}

void CStandInHost::Param(HostItemID id, int code, double time, double out[3])
{
    if (logging_) paramLog_.push_back(ParamCall{id, code, time});
    out[0] = out[1] = out[2] = 0.0;
    if (!Find(id)) return;
    Vector3D v;
    switch (code) {
    case NB_PARAM_WORLD_POSITION:
        v = Evaluate(IndexOf(id), time).pivot;
        break;
    case NB_PARAM_RIGHT:
    case NB_PARAM_UP:
    case NB_PARAM_FORWARD:
        // The directions of the item's axes in the world, whatever the scales along the way.
        v = Row(Evaluate(IndexOf(id), time).frame, code - NB_PARAM_RIGHT);
        Normalize(v);
        break;
    default:
        return;
    }
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

void CStandInHost::Install()
{
    g_active = this;
    SetHostGlobalFunction(&Global);
}

void CStandInHost::Uninstall()
{
    if (g_active != this) return;
    g_active = nullptr;
    if (GetHostGlobalFunction() == &Global) SetHostGlobalFunction(nullptr);
}

CStandInHost* CStandInHost::Active() { return g_active; }

void* CStandInHost::Global(const char* serviceName, int /*useMode*/)
{
    CStandInHost* h = g_active;
    if (!h || !serviceName) return nullptr;
    if (std::strcmp(serviceName, NB_GLOBAL_DISPLAY_INFO) == 0) return &h->display_;
    if (std::strcmp(serviceName, NB_GLOBAL_SCENE_INFO) == 0) return &h->scene_;
    if (std::strcmp(serviceName, NB_GLOBAL_ITEM_INFO) == 0) return &h->itemInfo_;
    if (std::strcmp(serviceName, NB_GLOBAL_DIRECTORY_INFO) == 0) return h->offersDirectory_ ? &h->directoryInfo_ : nullptr;
    if (std::strcmp(serviceName, NB_GLOBAL_PLAY_SERVICES) == 0) return h->offersPlay_ ? &h->play_ : nullptr;
    if (std::strcmp(serviceName, NB_GLOBAL_EDITOR_OPTIONS) == 0) return const_cast<EditorOptions*>(h->editorOptions_);
    return nullptr;
}

// The callbacks answer for the installed stand-in; with none installed they give nothing.

HostItemID CStandInHost::CbFirst(int type, HostItemID /*owner*/)
{
    return g_active ? g_active->NextOfType(0, type) : nullptr;
}

HostItemID CStandInHost::CbNext(HostItemID item)
{
    if (!g_active) return nullptr;
    const Item* it = g_active->Find(item);
    return it ? g_active->NextOfType(IndexOf(item) + 1, it->type) : nullptr;
}

const char* CStandInHost::CbName(HostItemID item)
{
    const Item* it = g_active ? g_active->Find(item) : nullptr;
    return it ? it->name.c_str() : nullptr;
}

int CStandInHost::CbType(HostItemID item)
{
    const Item* it = g_active ? g_active->Find(item) : nullptr;
    return it ? it->type : -1;
}

void CStandInHost::CbParam(HostItemID item, int code, double time, double out[3])
{
    if (!out) return;
    if (!g_active) {
        out[0] = out[1] = out[2] = 0.0;
        return;
    }
    g_active->Param(item, code, time, out);
}

double CStandInHost::CbFramesPerSecond() { return g_active ? g_active->fps_ : 0.0; }

const char* CStandInHost::CbLookup(const char* kind)
{
    if (!g_active || !g_active->offersDirectory_ || !kind) return nullptr;
    return std::strcmp(kind, "Content") == 0 ? g_active->content_.c_str() : nullptr;
}

void CStandInHost::CbEditorClosed()
{
    if (g_active) ++g_active->playCalls_;
}

}  // namespace nimbrel
