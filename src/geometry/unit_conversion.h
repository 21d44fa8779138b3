// Unit vocabularies and conversions of the unit edit boxes, and the parsing of what the user
// types into them. Pure functions without any window; each conversion multiplies the value in
// place and returns false, leaving it unchanged, when a unit is not of its vocabulary. Unit
// names compare exactly, case-sensitively.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nimbrel {

// Length: the metric group "km" "m" "cm" "mm" "um" "nm" "pm" "fm" and the imperial group "mi"
// "yd" "ft" "in"; between the groups through centimetres and inches.
bool ConvertLength(double& value, std::string_view from, std::string_view to);
bool IsLengthUnit(std::string_view unit);

// Time units "yr" (365 days) "day" "hr" "min" "s" "ms" "us" "ps" (ps is a thousandth of us).
std::optional<double> SecondsPerTimeUnit(std::string_view unit);
// A duration in `from` becomes one in `to`.
bool ConvertTime(double& value, std::string_view from, std::string_view to);
// A rate per `from` becomes a rate per `to`.
bool ConvertPerTime(double& value, std::string_view from, std::string_view to);

// Per time squared, written as two time units joined by "*" ("s*s", "min*s").
enum class TimeSquaredResult { kOk, kNoStar, kInvalidUnit };
TimeSquaredResult ConvertPerTimeSquared(double& value, std::string_view from, std::string_view to);

// Force "N" "dyne" "lb": into newtons ×1, ×0.00001, ×4.45; out of newtons ×1, ×100000, ×0.225.
bool ConvertForce(double& value, std::string_view from, std::string_view to);

// Angle "deg" and "rad" with the fixed factors 0.017453292519944444 and 57.29577951307855.
bool ConvertAngle(double& value, std::string_view from, std::string_view to);

// Percent "%" and the plain fraction "".
bool ConvertPercent(double& value, std::string_view from, std::string_view to);

// What the user typed into a unit edit box: optional blanks, a decimal number (sign, fraction,
// exponent), optional blanks, then a unit word: the next run of non-blank characters; anything
// after it is ignored. Without a leading number the first word is the unit word. An empty or
// blank text is the number 0 without a unit word. A number too large for a double is infinite.
struct UnitEntry {
    bool hasNumber = false;
    double number = 0.0;
    std::string unitWord;
};
UnitEntry ParseUnitEntry(std::string_view text);

// A unit word split at its first "/" after any leading slashes: the numerator (none when the
// word is empty) and the denominator (none when nothing follows the slash).
struct UnitParts {
    std::optional<std::string> numerator;
    std::optional<std::string> denominator;
};
UnitParts SplitUnitWord(std::string_view word);

}  // namespace nimbrel
