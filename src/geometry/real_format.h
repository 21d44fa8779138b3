// The one formatting helper for real numbers that reach a file, and its reader.
#pragma once

#include <string>

namespace nimbrel {

// "%g" with six significant digits; the exponent always carries a sign and at least three
// digits (1e-007, 1.23457e+006), whatever the C library prints.
std::string FormatReal(double value);

// Appends FormatReal(value) to `out` without any other allocation than the string's growth.
void AppendReal(std::string& out, double value);

// While one lives, FormatReal and AppendReal on this thread write the shortest text that reads
// back as the very same number (an in-memory copy of a project that must lose nothing)
// instead of six digits.
class ExactRealsScope {
public:
    ExactRealsScope();
    ~ExactRealsScope();
    ExactRealsScope(const ExactRealsScope&) = delete;
    ExactRealsScope& operator=(const ExactRealsScope&) = delete;

private:
    bool previous_;
};

// Parses a real number with any exponent. `end` (optional) receives the first unread
// character. Returns false when no number starts at `text` (after leading blanks).
bool ParseReal(const char* text, double& value, const char** end = nullptr);

}  // namespace nimbrel
