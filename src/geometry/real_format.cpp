// Locale-independent %g formatting with three-digit exponents, and the matching reader.
#include "geometry/real_format.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace nimbrel {

namespace {

thread_local bool exactReals = false;

}  // namespace

ExactRealsScope::ExactRealsScope() : previous_(exactReals) { exactReals = true; }
ExactRealsScope::~ExactRealsScope() { exactReals = previous_; }

void AppendReal(std::string& out, double value)
{
    char buf[64];
    int n = 0;
    if (exactReals) {
        // Shortest round trip; no locale takes part.
        const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::general);
        n = r.ec == std::errc() ? static_cast<int>(r.ptr - buf) : 0;
        buf[n] = '\0';
    } else {
        n = std::snprintf(buf, sizeof buf, "%g", value);
    }
    if (n <= 0 || n >= static_cast<int>(sizeof buf)) {
        out += "0";
        return;
    }
    // The C library may use a comma under some locales; files always use a point.
    for (int i = 0; i < n; ++i)
        if (buf[i] == ',') buf[i] = '.';
    const char* e = std::strchr(buf, 'e');
    if (!e) {
        out.append(buf, static_cast<size_t>(n));
        return;
    }
    out.append(buf, static_cast<size_t>(e - buf));
    out += 'e';
    const char* p = e + 1;
    char sign = '+';
    if (*p == '+' || *p == '-') sign = *p++;
    out += sign;
    const size_t digits = std::strlen(p);
    for (size_t i = digits; i < 3; ++i) out += '0';
    out += p;
}

std::string FormatReal(double value)
{
    std::string s;
    AppendReal(s, value);
    return s;
}

bool ParseReal(const char* text, double& value, const char** end)
{
    if (!text) return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    char* stop = nullptr;
    const double v = std::strtod(p, &stop);
    if (stop == p) {
        if (end) *end = text;
        return false;
    }
    value = v;
    if (end) *end = stop;
    return true;
}

}  // namespace nimbrel
