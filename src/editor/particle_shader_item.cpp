// Particle shader item: apply and the project keys, with the nested block of the colour path.
#include "editor/particle_shader_item.h"

#include <cmath>
#include <string>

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

void CParticleShader::Write(BlockStream& stream)
{
    const CColorPath& path = colouring_.Path();
    stream.WritePair("LivingColor", "ColorEnvelope");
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
    stream.WritePair("VariableType", ShaderVariableWord(colouring_.Variable()));
    stream.WriteInteger("CollisionShading", shadingOn_ ? 1 : 0);
    stream.WriteReal("CollisionDuration", shading_.Duration());
}

namespace {
constexpr std::string_view kKeys[] = {"LivingColor", "VariableType", "CollisionShading", "CollisionDuration"};
// "NumKeys" is written for other readers; the path is rebuilt from the "Key" lines alone.
constexpr std::string_view kPathKeys[] = {"NumKeys", "Key"};
}  // namespace

KeyList CParticleShader::FileKeys() const { return kKeys; }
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

int CParticleShader::Read(BlockStream& stream)
{
    std::string key, value;
    int rc;
    while ((rc = stream.ReadPair(key, value, kKeys)) == BS_OK) {
        if (key == "LivingColor") {
            if (value != "ColorEnvelope") {
                stream.RefuseValue(key, value, "ColorEnvelope and a block of keys");
                continue;
            }
            if ((rc = ReadPath(stream)) != BS_OK) return rc;
        } else if (key == "VariableType") {
            const int32_t variable = ShaderVariableFromWord(value);
            if (variable >= 0)
                colouring_.SetVariable(variable);
            else
                stream.RefuseValue(key, value, "AGE, SPEED or ACCELERATION");
        } else if (key == "CollisionShading") {
            ReadFlagKey(stream, key, value, shadingOn_);
        } else if (key == "CollisionDuration") {
            double number = 0.0;
            if (ReadRealKey(stream, key, value, number)) shading_.SetDuration(number);
        }
    }
    return rc;
}

std::vector<CSimulationActor*> CParticleShader::Actors() { return {&colouring_, &shading_}; }

}  // namespace nimbrel
