// CStandInHost: the scene, its evaluation at a time, and the service callbacks.
#include "platform/layout/stand_in_host.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "geometry/matrix3d.h"
#include "geometry/rotation.h"

namespace nimbrel {

namespace {

CStandInHost* g_active = nullptr;

// Ids are the item's index plus one, so none is never a valid id.
HostItemID IdOf(size_t index) { return reinterpret_cast<HostItemID>(static_cast<uintptr_t>(index + 1)); }
size_t IndexOf(HostItemID id) { return static_cast<size_t>(reinterpret_cast<uintptr_t>(id)) - 1; }

Vector3D Lerp(const Vector3D& a, const Vector3D& b, double s) { return a + (b - a) * s; }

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
    auto at = std::lower_bound(it->keys.begin(), it->keys.end(), frame,
                               [](const Key& k, double f) { return k.frame < f; });
    if (at != it->keys.end() && at->frame == frame)
        *at = Key{frame, position, hpb};
    else
        it->keys.insert(at, Key{frame, position, hpb});
    return true;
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

void CStandInHost::Sample(const Item& item, double time, Vector3D& position, Vector3D& hpb) const
{
    position = Vector3D();
    hpb = Vector3D();
    const auto& keys = item.keys;
    if (keys.empty()) return;
    const double frame = time * fps_;
    if (!(frame > keys.front().frame)) {  // also NaN times
        position = keys.front().position;
        hpb = keys.front().hpb;
        return;
    }
    if (frame >= keys.back().frame) {
        position = keys.back().position;
        hpb = keys.back().hpb;
        return;
    }
    auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                 [](double f, const Key& k) { return f < k.frame; });
    auto prev = next - 1;
    const double s = (frame - prev->frame) / (next->frame - prev->frame);
    position = Lerp(prev->position, next->position, s);
    hpb = Lerp(prev->hpb, next->hpb, s);
}

Vector3D CStandInHost::PositionAt(HostItemID item, double time) const
{
    Vector3D p, r;
    if (const Item* it = Find(item)) Sample(*it, time, p, r);
    return p;
}

Vector3D CStandInHost::RotationAt(HostItemID item, double time) const
{
    Vector3D p, r;
    if (const Item* it = Find(item)) Sample(*it, time, p, r);
    return r;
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
    const Item* it = Find(id);
    if (!it) return;
    Vector3D position, hpb;
    Sample(*it, time, position, hpb);
    Vector3D v;
    switch (code) {
    case NB_PARAM_WORLD_POSITION:
        v = position;
        break;
    case NB_PARAM_RIGHT:
    case NB_PARAM_UP:
    case NB_PARAM_FORWARD: {
        const Matrix3D m = MatrixFromHPB(hpb);
        const int row = code - NB_PARAM_RIGHT;
        v = Vector3D(m.m[row][0], m.m[row][1], m.m[row][2]);
        break;
    }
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
