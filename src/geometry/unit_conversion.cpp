// Unit tables, conversions and the parsing of typed values with units.
#include "geometry/unit_conversion.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace nimbrel {

namespace {

// ---- length ----

constexpr std::array<std::string_view, 8> kMetricUnits = {"km", "m", "cm", "mm", "um", "nm", "pm", "fm"};
constexpr std::array<int, 8> kMetricPowers = {3, 0, -2, -3, -6, -9, -12, -15};
constexpr int kCentimetre = 2;
// Exact powers of ten from 1e-18 to 1e18, written out so that no rounding of a computed power
// enters a conversion.
constexpr std::array<double, 37> kPowersOfTen = {
    1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7, 1e-6,
    1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,  1e5,  1e6,  1e7,
    1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18};

constexpr std::array<std::string_view, 4> kImperialUnits = {"mi", "yd", "ft", "in"};
constexpr std::array<double, 4> kInches = {63360, 36, 12, 1};
constexpr int kInch = 3;

constexpr double kInchesPerCentimetre = 0.39370078740157477;
constexpr double kCentimetresPerInch = 2.54;

template <std::size_t N>
int IndexOf(const std::array<std::string_view, N>& units, std::string_view unit)
{
    for (std::size_t i = 0; i < N; ++i)
        if (units[i] == unit) return static_cast<int>(i);
    return -1;
}

double MetricFactor(int from, int to) { return kPowersOfTen[static_cast<std::size_t>(kMetricPowers[from] - kMetricPowers[to] + 18)]; }

// From a larger unit to a smaller one the factor is a whole number; the other way its reciprocal.
double ImperialFactor(int from, int to)
{
    const double a = kInches[from], b = kInches[to];
    return a >= b ? a / b : 1.0 / (b / a);
}

// ---- time ----

struct TimeUnit {
    std::string_view name;
    double seconds;
};
constexpr std::array<TimeUnit, 8> kTimeUnits = {{{"yr", 31536000.0},
                                                 {"day", 86400.0},
                                                 {"hr", 3600.0},
                                                 {"min", 60.0},
                                                 {"s", 1.0},
                                                 {"ms", 0.001},
                                                 {"us", 0.000001},
                                                 {"ps", 0.000000001}}};

// ---- force ----

struct ForceUnit {
    std::string_view name;
    double intoNewtons;
    double outOfNewtons;
};
constexpr std::array<ForceUnit, 3> kForceUnits = {{{"N", 1.0, 1.0}, {"dyne", 0.00001, 100000.0}, {"lb", 4.45, 0.225}}};

const ForceUnit* FindForce(std::string_view unit)
{
    for (const ForceUnit& f : kForceUnits)
        if (f.name == unit) return &f;
    return nullptr;
}

constexpr double kRadiansPerDegree = 0.017453292519944444;
constexpr double kDegreesPerRadian = 57.29577951307855;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool IsLengthUnit(std::string_view unit) { return IndexOf(kMetricUnits, unit) >= 0 || IndexOf(kImperialUnits, unit) >= 0; }

bool ConvertLength(double& value, std::string_view from, std::string_view to)
{
    const int mf = IndexOf(kMetricUnits, from), mt = IndexOf(kMetricUnits, to);
    const int jf = IndexOf(kImperialUnits, from), jt = IndexOf(kImperialUnits, to);
    if ((mf < 0 && jf < 0) || (mt < 0 && jt < 0)) return false;
    double v = value;
    if (mf >= 0 && mt >= 0) {
        v *= MetricFactor(mf, mt);
    } else if (jf >= 0 && jt >= 0) {
        v *= ImperialFactor(jf, jt);
    } else if (mf >= 0) {
        v *= MetricFactor(mf, kCentimetre);
        v *= kInchesPerCentimetre;
        v *= ImperialFactor(kInch, jt);
    } else {
        v *= ImperialFactor(jf, kInch);
        v *= kCentimetresPerInch;
        v *= MetricFactor(kCentimetre, mt);
    }
    value = v;
    return true;
}

std::optional<double> SecondsPerTimeUnit(std::string_view unit)
{
    for (const TimeUnit& t : kTimeUnits)
        if (t.name == unit) return t.seconds;
    return std::nullopt;
}

bool ConvertTime(double& value, std::string_view from, std::string_view to)
{
    const auto a = SecondsPerTimeUnit(from), b = SecondsPerTimeUnit(to);
    if (!a || !b) return false;
    value = value * *a / *b;
    return true;
}

bool ConvertPerTime(double& value, std::string_view from, std::string_view to)
{
    const auto a = SecondsPerTimeUnit(from), b = SecondsPerTimeUnit(to);
    if (!a || !b) return false;
    value = value * *b / *a;
    return true;
}

TimeSquaredResult ConvertPerTimeSquared(double& value, std::string_view from, std::string_view to)
{
    const std::size_t sf = from.find('*'), st = to.find('*');
    if (sf == std::string_view::npos || st == std::string_view::npos) return TimeSquaredResult::kNoStar;
    double v = value;
    if (!ConvertPerTime(v, from.substr(0, sf), to.substr(0, st))) return TimeSquaredResult::kInvalidUnit;
    if (!ConvertPerTime(v, from.substr(sf + 1), to.substr(st + 1))) return TimeSquaredResult::kInvalidUnit;
    value = v;
    return TimeSquaredResult::kOk;
}

bool ConvertForce(double& value, std::string_view from, std::string_view to)
{
    const ForceUnit* a = FindForce(from);
    const ForceUnit* b = FindForce(to);
    if (!a || !b) return false;
    // Conversions go into or out of newtons, each with its own factor (0.225 is not 1 / 4.45).
    if (a->name == "N")
        value *= b->outOfNewtons;
    else if (b->name == "N")
        value *= a->intoNewtons;
    else
        value = value * a->intoNewtons * b->outOfNewtons;
    return true;
}

bool ConvertAngle(double& value, std::string_view from, std::string_view to)
{
    const bool fromOk = from == "deg" || from == "rad", toOk = to == "deg" || to == "rad";
    if (!fromOk || !toOk) return false;
    if (from == to) return true;
    value *= from == "deg" ? kRadiansPerDegree : kDegreesPerRadian;
    return true;
}

bool ConvertPercent(double& value, std::string_view from, std::string_view to)
{
    const bool fromOk = from == "%" || from.empty(), toOk = to == "%" || to.empty();
    if (!fromOk || !toOk) return false;
    if (from == to) return true;
    value *= from == "%" ? 0.01 : 100.0;
    return true;
}

UnitEntry ParseUnitEntry(std::string_view text)
{
    UnitEntry entry;
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && IsBlank(text[i])) ++i;
    if (i == n) {
        entry.hasNumber = true;  // an empty text is the number 0
        return entry;
    }

    // Scan a decimal number: sign, digits, fraction, exponent.
    std::size_t j = i;
    const bool negative = text[j] == '-';
    if (text[j] == '+' || text[j] == '-') ++j;
    const std::size_t intStart = j;
    while (j < n && IsDigit(text[j])) ++j;
    const std::size_t intEnd = j;
    std::size_t fracStart = j, fracEnd = j;
    if (j < n && text[j] == '.') {
        fracStart = ++j;
        while (j < n && IsDigit(text[j])) ++j;
        fracEnd = j;
    }
    const bool hasMantissa = intEnd > intStart || fracEnd > fracStart;
    long long exponent = 0;
    if (hasMantissa && j < n && (text[j] == 'e' || text[j] == 'E')) {
        std::size_t k = j + 1;
        const bool expNegative = k < n && text[k] == '-';
        if (k < n && (text[k] == '+' || text[k] == '-')) ++k;
        if (k < n && IsDigit(text[k])) {
            while (k < n && IsDigit(text[k])) {
                if (exponent < 100000) exponent = exponent * 10 + (text[k] - '0');
                ++k;
            }
            if (expNegative) exponent = -exponent;
            j = k;
        }
    }

    if (hasMantissa) {
        double v = 0.0;
        const auto r = std::from_chars(text.data() + intStart, text.data() + j, v, std::chars_format::general);
        if (r.ec == std::errc::result_out_of_range) {
            // Overflow or underflow: the decimal magnitude of the leading digit decides.
            std::optional<long long> magnitude;
            for (std::size_t k = intStart; k < intEnd && !magnitude; ++k)
                if (text[k] != '0') magnitude = static_cast<long long>(intEnd - k) - 1;
            for (std::size_t k = fracStart; k < fracEnd && !magnitude; ++k)
                if (text[k] != '0') magnitude = -static_cast<long long>(k - fracStart) - 1;
            v = magnitude && *magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        }
        entry.hasNumber = true;
        entry.number = negative ? -v : v;
        i = j;
        while (i < n && IsBlank(text[i])) ++i;
    }
    std::size_t w = i;
    while (w < n && !IsBlank(text[w])) ++w;
    entry.unitWord.assign(text.substr(i, w - i));
    return entry;
}

UnitParts SplitUnitWord(std::string_view word)
{
    UnitParts parts;
    std::size_t i = 0;
    while (i < word.size() && word[i] == '/') ++i;
    const std::string_view rest = word.substr(i);
    if (rest.empty()) return parts;
    const std::size_t slash = rest.find('/');
    parts.numerator = std::string(rest.substr(0, slash));
    if (slash != std::string_view::npos && slash + 1 < rest.size()) parts.denominator = std::string(rest.substr(slash + 1));
    return parts;
}

}  // namespace nimbrel
