// Death wish item: apply and the project keys.
#include "editor/death_wish_item.h"

#include <string>

#include "geometry/real_format.h"
#include "project/block_stream.h"

namespace nimbrel {

CDeathWish::CDeathWish() = default;

CDeathWish::~CDeathWish() = default;

void CDeathWish::Apply(double time) { actor_.Update(time); }

void CDeathWish::Write(BlockStream& stream)
{
    std::string value = DeathMethodWord(actor_.Method());
    value += ' ';
    AppendReal(value, actor_.DeathValue());
    stream.WritePair("DeathMethod", value);
    stream.WriteReal("PreDeathDuration", actor_.PreDeathDuration());
    stream.WriteReal("Probability", actor_.Probability());
}

namespace {
constexpr std::string_view kKeys[] = {"DeathMethod", "PreDeathDuration", "Probability"};
}

KeyList CDeathWish::FileKeys() const { return kKeys; }

int CDeathWish::Read(BlockStream& stream)
{
    std::string key, value;
    int rc;
    while ((rc = stream.ReadPair(key, value, kKeys)) == BS_OK) {
        double number = 0.0;
        if (key == "DeathMethod") {
            const size_t start = value.find_first_not_of(' ');
            const size_t end = start == std::string::npos ? start : value.find(' ', start);
            const int32_t method =
                start == std::string::npos ? -1 : DeathMethodFromWord(std::string_view(value).substr(start, end - start));
            if (method < 0) {
                stream.RefuseValue(key, value, "AGE, COLLISIONAGE, SLOWNESS or QUICKNESS and a number");
                continue;
            }
            actor_.SetMethod(method);
            if (end != std::string::npos) {
                if (ReadReal(value.substr(end), number))
                    actor_.SetDeathValue(number);
                else
                    stream.RefuseValue(key, value, "a number after the method");
            }
        } else if (key == "PreDeathDuration") {
            if (ReadRealKey(stream, key, value, number)) actor_.SetPreDeathDuration(number);
        } else if (key == "Probability") {
            if (ReadRealKey(stream, key, value, number)) actor_.SetProbability(number);
        }
    }
    return rc;
}

std::vector<CSimulationActor*> CDeathWish::Actors() { return {&actor_}; }

}  // namespace nimbrel
