// Particle shader item: apply and the project keys, with the nested block of the colour path.
#include "editor/particle_shader_item.h"

#include <cmath>
#include <string>

#include "editor/item_keys.h"
#include "geometry/real_format.h"
#include "project/block_stream.h"

namespace nimbrel {

CParticleShader::CParticleShader() = default;

CParticleShader::~CParticleShader() = default;

void CParticleShader::Apply(double time)
{
    colouring_.Update(time);
    if (shadingOn_) shading_.Update(time);
}

// The colour path's block: "NumKeys" and a "Key" line per key.
void CParticleShader::WritePath(BlockStream& stream) const
{
    const CColorPath& path = colouring_.Path();
    stream.OpenBlock();
    stream.WriteInteger("NumKeys", static_cast<long long>(path.KeyCount()));
    std::string line;
    for (size_t i = 0; i < path.KeyCount(); ++i) {
        const ColorKey& k = path.Key(i);
        line.clear();
        AppendReal(line, k.value);
        line += ' ';
        AppendColourText(line, k.colour);
        stream.WritePair("Key", line);
    }
    stream.CloseBlock();
}

namespace {
// "NumKeys" is written for other readers; the path is rebuilt from the "Key" lines alone.
constexpr std::string_view kPathKeys[] = {"NumKeys", "Key"};
}  // namespace

KeyList CParticleShader::PathKeys() { return kPathKeys; }

// The path block after a "LivingColor ColorEnvelope" pair: the path is emptied and takes every
// readable "Key" line whose value it does not hold yet. The end of the block is success.
int CParticleShader::ReadPath(BlockStream& stream)
{
    CColorPath& path = colouring_.Path();
    path.Clear();
    int rc = stream.OpenBlock();
    BlockStream::ScopedContext context(stream, "the LivingColor block of " + stream.Context());
    std::string key, value;
    while (rc == BS_OK && (rc = stream.ReadPair(key, value, kPathKeys)) == BS_OK) {
        if (key != "Key") continue;
        double at = 0.0;
        const char* rest = nullptr;
        uint32_t colour = 0;
        if (ParseReal(value.c_str(), at, &rest) && std::isfinite(at) && ColourFromText(rest, colour))
            path.Insert(at, colour);
        else
            stream.RefuseValue(key, value, "a number and four numbers from 0 to 255 in parentheses");
    }
    path.RecomputeSegments();
    return rc == BS_END_OF_BLOCK ? BS_OK : rc;
}

// The shader's keys, in the file's order.
struct CParticleShader::Keys {
    using S = BlockStream&;
    using K = std::string_view;
    using V = const std::string&;
    using P = CParticleShader;
    static constexpr ItemKey<P> kTable[] = {
        {"LivingColor",
         [](S s, K k, P& p) {
             s.WritePair(k, "ColorEnvelope");
             p.WritePath(s);
         },
         nullptr,
         [](S s, V k, V v, P& p) {
             if (v == "ColorEnvelope") return p.ReadPath(s);
             s.RefuseValue(k, v, "ColorEnvelope and a block of keys");
             return static_cast<int>(BS_OK);
         }},
        {"VariableType", [](S s, K k, P& p) { s.WritePair(k, ShaderVariableWord(p.colouring_.Variable())); },
         [](S s, V k, V v, P& p) {
             const int32_t variable = ShaderVariableFromWord(v);
             if (variable >= 0)
                 p.colouring_.SetVariable(variable);
             else
                 s.RefuseValue(k, v, "AGE, SPEED or ACCELERATION");
         }},
        {"CollisionShading", [](S s, K k, P& p) { s.WriteInteger(k, p.shadingOn_ ? 1 : 0); },
         [](S s, V k, V v, P& p) { ReadFlagKey(s, k, v, p.shadingOn_); }},
        {"CollisionDuration", [](S s, K k, P& p) { s.WriteReal(k, p.shading_.Duration()); },
         [](S s, V k, V v, P& p) { ReadRealInto(s, k, v, [&](double x) { p.shading_.SetDuration(x); }); }},
    };
    static constexpr auto kNames = KeyNames(kTable);
};

void CParticleShader::Write(BlockStream& stream) { WriteItemKeys(stream, Keys::kTable, *this); }

KeyList CParticleShader::FileKeys() const { return Keys::kNames; }

int CParticleShader::Read(BlockStream& stream) { return ReadItemKeys(stream, Keys::kTable, Keys::kNames, *this); }

std::vector<CSimulationActor*> CParticleShader::Actors() { return {&colouring_, &shading_}; }

}  // namespace nimbrel
