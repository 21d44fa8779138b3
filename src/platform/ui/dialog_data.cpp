// Number fields of dialogs and their standard messages.
#include "platform/ui/dialog_data.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>

#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"

namespace nimbrel {

namespace {

constexpr const char* kNotInteger = "Please enter an integer.";
constexpr const char* kNotUnsigned = "Please enter a positive integer.";
constexpr const char* kIntRange = "Please enter an integer between %1 and %2.";
constexpr const char* kRealRange = "Please enter a number between %1 and %2.";

bool Refuse(CDialog& dialog, int id, const std::string& message)
{
    dialog.MessageBox(message);
    if (CWnd* field = dialog.GetDlgItem(id)) {
        dialog.GotoDlgCtrl(*field);
        if (auto* edit = dynamic_cast<CEdit*>(field)) edit->SetSel(0, -1);
    }
    return false;
}

bool ReadLong(CDialog& dialog, int id, long long& value, long long min, long long max, const char* notNumber)
{
    long long v = 0;
    if (!ParseIntText(dialog.GetDlgItemText(id), v)) return Refuse(dialog, id, notNumber);
    if (v < min || v > max)
        return Refuse(dialog, id, FormatMessageText(kIntRange, {std::to_string(min), std::to_string(max)}));
    value = v;
    return true;
}

}  // namespace

std::string FormatMessageText(std::string_view pattern, std::initializer_list<std::string_view> args)
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (n < args.size()) {
                out += *(args.begin() + n);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

bool ParseIntText(std::string_view text, long long& value)
{
    std::size_t i = 0;
    const auto blank = [&](std::size_t k) { return std::isspace(static_cast<unsigned char>(text[k])) != 0; };
    while (i < text.size() && blank(i)) ++i;
    std::size_t end = text.size();
    while (end > i && blank(end - 1)) --end;
    const bool plus = i < end && text[i] == '+';
    if (plus) ++i;
    if (i >= end || (plus && text[i] == '-')) return false;
    long long v = 0;
    const auto r = std::from_chars(text.data() + i, text.data() + end, v);
    if (r.ec != std::errc() || r.ptr != text.data() + end) return false;
    value = v;
    return true;
}

bool ReadIntField(CDialog& dialog, int id, int& value)
{
    return ReadIntField(dialog, id, value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

bool ReadIntField(CDialog& dialog, int id, int& value, int min, int max)
{
    long long v = 0;
    if (!ReadLong(dialog, id, v, min, max, kNotInteger)) return false;
    value = static_cast<int>(v);
    return true;
}

bool ReadUnsignedField(CDialog& dialog, int id, unsigned& value)
{
    return ReadUnsignedField(dialog, id, value, 0, std::numeric_limits<unsigned>::max());
}

bool ReadUnsignedField(CDialog& dialog, int id, unsigned& value, unsigned min, unsigned max)
{
    long long v = 0;
    if (!ParseIntText(dialog.GetDlgItemText(id), v) || v < 0) return Refuse(dialog, id, kNotUnsigned);
    if (!ReadLong(dialog, id, v, min, max, kNotUnsigned)) return false;
    value = static_cast<unsigned>(v);
    return true;
}

bool CheckRealRange(CDialog& dialog, int id, double value, double min, double max)
{
    if (value >= min && value <= max) return true;
    char lo[32], hi[32];
    std::snprintf(lo, sizeof lo, "%g", min);
    std::snprintf(hi, sizeof hi, "%g", max);
    return Refuse(dialog, id, FormatMessageText(kRealRange, {lo, hi}));
}

void WriteIntField(CDialog& dialog, int id, long long value) { dialog.SetDlgItemText(id, std::to_string(value)); }

}  // namespace nimbrel
