// Reading and writing numbers in dialog fields with the framework's standard messages. A refused
// field shows its message (OK button, application title), gets the focus back with its text
// selected, and the call returns false leaving the value unchanged.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace nimbrel {

class CDialog;

// Replaces %1, %2, ... in `pattern` by the arguments.
std::string FormatMessageText(std::string_view pattern, std::initializer_list<std::string_view> args);

// Optional blanks, an optional sign, digits, optional blanks; within the type's range.
bool ParseIntText(std::string_view text, long long& value);

// "Please enter an integer."
bool ReadIntField(CDialog& dialog, int id, int& value);
// "Please enter an integer between %1 and %2." for a value outside [min, max].
bool ReadIntField(CDialog& dialog, int id, int& value, int min, int max);
// "Please enter a positive integer." for text that is no integer or is negative.
bool ReadUnsignedField(CDialog& dialog, int id, unsigned& value);
bool ReadUnsignedField(CDialog& dialog, int id, unsigned& value, unsigned min, unsigned max);
// "Please enter a number between %1 and %2." (bounds as %g) for a value outside [min, max].
bool CheckRealRange(CDialog& dialog, int id, double value, double min, double max);

void WriteIntField(CDialog& dialog, int id, long long value);

}  // namespace nimbrel
