// Sines and cosines that give the same doubles on every machine. The angles that the wind and
// the emitters draw are a whole number of 32767ths of a turn, so their sines and cosines are
// looked up in tables (generated once, shipped as constants); the emitter's cone half-angle,
// which depends on its spreads, is computed in double-double arithmetic and rounded once.
// A library's sin and cos may pick code paths by processor features and differ in the last
// bit, which a branch on a value can turn into different files.
#pragma once

#include <cstdint>

namespace nimbrel {

struct SineCosine {
    double sine;
    double cosine;
};

// Number of values the random source yields (indices 0 to 32767).
inline constexpr uint32_t kRandomValueCount = 32768;
// The wind's turn for its turbulence angles, 6.28318530718 (a little below 2π).
inline constexpr double kWindTurn = 6.28318530718;

// Sine and cosine of (index / 32767.0) × 6.28318530718, the wind's turbulence angle.
extern const SineCosine kWindAngles[kRandomValueCount];
// Sine and cosine of 2π × (index / 32767.0), the emitters' angles.
extern const SineCosine kTurnAngles[kRandomValueCount];

inline const SineCosine& WindAngle(uint32_t index) { return kWindAngles[index & 0x7FFFu]; }
inline const SineCosine& TurnAngle(uint32_t index) { return kTurnAngles[index & 0x7FFFu]; }

// Sine and cosine of x, correctly rounded but for cases far rarer than one in a billion,
// from IEEE double arithmetic alone. Beyond |x| of a million (far outside any angle the
// program draws) the standard library's functions are used.
SineCosine PortableSineCosine(double x);

}  // namespace nimbrel
