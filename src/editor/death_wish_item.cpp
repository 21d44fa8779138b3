// Death wish item: apply and the project keys.
#include "editor/death_wish_item.h"

#include <string>

#include "editor/item_keys.h"
#include "geometry/real_format.h"
#include "project/block_stream.h"

namespace nimbrel {

CDeathWish::CDeathWish() = default;

CDeathWish::~CDeathWish() = default;

void CDeathWish::Apply(double time) { actor_.Update(time); }

namespace {

// Reads "METHOD VALUE": the method word, then the death value if one follows.
void ReadDeathMethod(BlockStream& stream, const std::string& key, const std::string& value, CDeathActor& actor)
{
    const size_t start = value.find_first_not_of(' ');
    const size_t end = start == std::string::npos ? start : value.find(' ', start);
    const int32_t method =
        start == std::string::npos ? -1 : DeathMethodFromWord(std::string_view(value).substr(start, end - start));
    if (method < 0) {
        stream.RefuseValue(key, value, "AGE, COLLISIONAGE, SLOWNESS or QUICKNESS and a number");
        return;
    }
    actor.SetMethod(method);
    if (end != std::string::npos) {
        double number = 0.0;
        if (ReadReal(value.substr(end), number))
            actor.SetDeathValue(number);
        else
            stream.RefuseValue(key, value, "a number after the method");
    }
}

}  // namespace

// The death wish's keys, in the file's order.
struct CDeathWish::Keys {
    using S = BlockStream&;
    using K = std::string_view;
    using V = const std::string&;
    static constexpr ItemKey<CDeathWish> kTable[] = {
        {"DeathMethod",
         [](S s, K k, CDeathWish& d) {
             std::string value = DeathMethodWord(d.actor_.Method());
             value += ' ';
             AppendReal(value, d.actor_.DeathValue());
             s.WritePair(k, value);
         },
         [](S s, V k, V v, CDeathWish& d) { ReadDeathMethod(s, k, v, d.actor_); }},
        {"PreDeathDuration", [](S s, K k, CDeathWish& d) { s.WriteReal(k, d.actor_.PreDeathDuration()); },
         [](S s, V k, V v, CDeathWish& d) { ReadRealInto(s, k, v, [&](double x) { d.actor_.SetPreDeathDuration(x); }); }},
        {"Probability", [](S s, K k, CDeathWish& d) { s.WriteReal(k, d.actor_.Probability()); },
         [](S s, V k, V v, CDeathWish& d) { ReadRealInto(s, k, v, [&](double x) { d.actor_.SetProbability(x); }); }},
    };
    static constexpr auto kNames = KeyNames(kTable);
};

void CDeathWish::Write(BlockStream& stream) { WriteItemKeys(stream, Keys::kTable, *this); }

KeyList CDeathWish::FileKeys() const { return Keys::kNames; }

int CDeathWish::Read(BlockStream& stream) { return ReadItemKeys(stream, Keys::kTable, Keys::kNames, *this); }

std::vector<CSimulationActor*> CDeathWish::Actors() { return {&actor_}; }

}  // namespace nimbrel
