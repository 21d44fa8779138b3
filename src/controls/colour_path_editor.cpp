// The colour path editor and its key-value prompt: templates, the edits, key creation and
// deletion, the messages from the key bar and the colour editor, and the keyboard.
#include "controls/colour_path_editor.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "controls/colour_templates.h"
#include "geometry/real_format.h"
#include "platform/ui/ui_context.h"
#include "project/notifications.h"

namespace nimbrel {

namespace {

using K = ControlKind;

constexpr ControlTemplate kEditorControls[] = {
    {1020, K::kStatic, "", 4, 4, 304, 32, 0},
    {1161, K::kStatic, "Start Value", 4, 40, 80, 8, 0},
    {1021, K::kEdit, "", 4, 50, 60, 12, 0},
    {1036, K::kStatic, "Current Key Value", 124, 40, 80, 8, 0},
    {1029, K::kEdit, "", 124, 50, 60, 12, 0},
    {1162, K::kStatic, "End Value", 244, 40, 64, 8, 0},
    {1022, K::kEdit, "", 248, 50, 60, 12, 0},
    {1010, K::kStatic, "", 4, 68, 230, 142, 0},
    {1019, K::kPushButton, "Create Key", 246, 68, 62, 14, 0},
    {1027, K::kPushButton, "Delete Key", 246, 86, 62, 14, 0},
    {1158, K::kPushButton, "OK", 246, 178, 62, 14, 0},
    {kIdCancel, K::kPushButton, "Cancel", 246, 196, 62, 14, 0},
};

constexpr ControlTemplate kPromptControls[] = {
    {kIdStatic, K::kStatic, "Enter unique key value:", 6, 8, 96, 8, 0},
    {1037, K::kEdit, "", 6, 20, 90, 12, 0},
    {kIdOk, K::kPushButton, "OK", 104, 6, 50, 14, kStyleDefault},
    {kIdCancel, K::kPushButton, "Cancel", 104, 24, 50, 14, 0},
};

// The editor posts this to itself to create a key at a value the key bar asked for, so that
// the prompt runs after the mouse event that asked.
constexpr Msg kMsgCreateKeyAt = NM_USER + 400;

constexpr const char* kNotANumber = "Please enter a number.";
constexpr double kSameValue = 1e-10;

// A finite number and nothing but blanks around it.
bool ParseNumber(const std::string& text, double& value)
{
    const char* end = nullptr;
    double v = 0.0;
    if (!ParseReal(text.c_str(), v, &end) || !std::isfinite(v)) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0') return false;
    value = v;
    return true;
}

}  // namespace

const DialogTemplate kColorPathEditorTemplate{133, "Color Path Editor", 312, 214, 0, kEditorControls};
const DialogTemplate kKeyValuePromptTemplate{138, "Enter Key Value", 160, 44, 0, kPromptControls};

// ---- key-value prompt ----

bool CKeyValuePrompt::OnInitDialog()
{
    SetDlgItemText(kValueField, text_);
    return true;
}

void CKeyValuePrompt::OnOK()
{
    text_ = GetDlgItemText(kValueField);
    EndDialog(kIdOk);
}

// ---- editor ----

CColorPathEditor::CColorPathEditor(const CColorPath& path, std::string title, std::string axisName, CWnd* owner)
    : CDialog(kColorPathEditorTemplate, owner), source_(path), title_(std::move(title)), axisName_(std::move(axisName))
{
}

std::string CColorPathEditor::FormatValue(double v)
{
    if (v == 0.0) v = 0.0;  // no "-0"
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%g", v);
    if (n <= 0 || n >= static_cast<int>(sizeof text)) return "0";
    for (int i = 0; i < n; ++i)
        if (text[i] == ',') text[i] = '.';
    return std::string(text, static_cast<size_t>(n));
}

bool CColorPathEditor::Edit(CWnd& owner, CColorPath& path, const std::string& title, const std::string& axisName)
{
    CColorPathEditor editor(path, title, axisName, &owner);
    if (editor.DoModal() != kIdOk) return false;
    return path.CopyFrom(editor.EditedPath());
}

bool CColorPathEditor::OnInitDialog()
{
    current_ = nullptr;
    // A path read without keys still opens with the one key a new path has.
    if (!path_.CopyFrom(source_) || (path_.Empty() && !path_.Insert(0.0, kDefaultPathColour))) {
        EndDialog(kIdCancel);
        return false;
    }
    path_.RecomputeSegments();
    SetWindowText(title_);
    SetDlgItemText(kStartLabel, "Start " + axisName_);
    SetDlgItemText(kCurrentLabel, "Current Key " + axisName_);
    SetDlgItemText(kEndLabel, "End " + axisName_);
    strip_.SubclassDlgItem(kStrip, *this);
    CreateOverPlaceholder(picker_, *this, kPickerPlace);
    strip_.SetPath(&path_);
    MakeCurrent(&path_.Key(0));
    return true;
}

void CColorPathEditor::MakeCurrent(ColorKey* key)
{
    current_ = key;
    strip_.SetSelectedKey(key, true);
    if (key) picker_.SetColour(key->colour);
    ShowCurrentValue();
}

void CColorPathEditor::ShowCurrentValue()
{
    shownCurrent_ = current_ ? FormatValue(current_->value) : std::string();
    SetDlgItemText(kCurrentField, shownCurrent_);
}

void CColorPathEditor::ShowRange()
{
    shownStart_ = FormatValue(strip_.RangeStart());
    shownEnd_ = FormatValue(strip_.RangeEnd());
    SetDlgItemText(kStartField, shownStart_);
    SetDlgItemText(kEndField, shownEnd_);
}

LResult CColorPathEditor::WindowProc(Msg msg, WParam w, LParam l)
{
    switch (msg) {
    case NM_KEY_SELECTED:
        if (w) {
            current_ = reinterpret_cast<ColorKey*>(w);
            picker_.SetColour(current_->colour);
            ShowCurrentValue();
        }
        return 0;
    case NM_RANGE_CHANGED: ShowRange(); return 0;
    case NM_KEY_MOVED:
        if (w) current_ = reinterpret_cast<ColorKey*>(w);
        ShowCurrentValue();
        return 0;
    case NM_ADD_KEY_AT:
        pendingKeyValue_ = *reinterpret_cast<const double*>(l);
        PostMessage(kMsgCreateKeyAt);
        return 0;
    case kMsgCreateKeyAt: CreateKey(FormatValue(pendingKeyValue_)); return 0;
    case NM_COLOR_CHANGED:
        if (current_) {
            current_->colour = (static_cast<uint32_t>(l) & 0x00FFFFFFu) | (current_->colour & 0xFF000000u);
            path_.RecomputeSegments();
            strip_.Redraw();
        }
        return 0;
    case NM_ALPHA_CHANGED:
        if (current_) {
            current_->colour = (current_->colour & 0x00FFFFFFu) | (static_cast<uint32_t>(l) & 0xFFu) << 24;
            path_.RecomputeSegments();
            strip_.Redraw();
        }
        return 0;
    default: return CDialog::WindowProc(msg, w, l);
    }
}

bool CColorPathEditor::OnCommand(int id, int code)
{
    if (code == kNotifyKillFocus) {
        if (id == kStartField || id == kEndField) LeaveRangeField();
        if (id == kCurrentField) LeaveCurrentField();
        return true;
    }
    if (code == kNotifyClicked) {
        switch (id) {
        case kCreateKeyButton:
            if (current_) CreateKey(FormatValue(std::trunc(current_->value) + 1.0));
            return true;
        case kDeleteKeyButton: DeleteKey(); return true;
        case kOkButton: EndDialog(kIdOk); return true;
        default: break;
        }
    }
    return CDialog::OnCommand(id, code);
}

void CColorPathEditor::LeaveRangeField()
{
    // The fields show rounded numbers: left as shown, they change nothing.
    if (GetDlgItemText(kStartField) == shownStart_ && GetDlgItemText(kEndField) == shownEnd_) return;
    double start = 0.0, end = 0.0;
    if (ParseNumber(GetDlgItemText(kStartField), start) && ParseNumber(GetDlgItemText(kEndField), end) &&
        start >= 0.0 && start < end && strip_.SetRange(start, end))
        return;
    MessageBox("Invalid Values", "Color Path Editor Error");
    ShowRange();
}

void CColorPathEditor::LeaveCurrentField()
{
    if (!current_ || GetDlgItemText(kCurrentField) == shownCurrent_) return;
    double x = 0.0;
    if (!ParseNumber(GetDlgItemText(kCurrentField), x)) {
        MessageBox(kNotANumber);
        ShowCurrentValue();
        return;
    }
    if (x < 0.0) {
        MessageBox("All Keys must be non-negative", "ColorPath Editor Error");
        ShowCurrentValue();
        return;
    }
    const ColorKey* at = path_.LastKeyAtOrBelow(x);
    if (at && at->value == x) {
        ShowCurrentValue();
        return;
    }
    std::unique_ptr<ColorKey> owned = path_.Remove(current_);
    const double old = owned->value;
    owned->value = x;
    ColorKey* placed = path_.Insert(owned);
    if (!placed) {
        owned->value = old;
        placed = path_.Insert(owned);
    }
    path_.RecomputeSegments();
    current_ = placed ? placed : &path_.Key(0);
    strip_.SetSelectedKey(current_, false);
    if (x < strip_.RangeStart())
        strip_.SetRange(x, strip_.RangeEnd());
    else if (x > strip_.RangeEnd())
        strip_.SetRange(strip_.RangeStart(), x);
    strip_.Redraw();
    ShowCurrentValue();
}

void CColorPathEditor::CreateKey(std::string prefill)
{
    double v = 0.0;
    for (;;) {
        CKeyValuePrompt prompt(prefill, this);
        if (prompt.DoModal() != kIdOk) return;
        prefill = prompt.Text();
        if (!ParseNumber(prefill, v)) {
            MessageBox(kNotANumber);
            continue;
        }
        // The editor never makes a negative key.
        if (v < 0.0) {
            MessageBox("All Keys must be non-negative", "ColorPath Editor Error");
            continue;
        }
        const ColorKey* above = path_.FirstKeyAtOrAbove(v);
        if (above && above->value <= v + kSameValue) {
            MessageBox("Value must be unique", "Error");
            continue;
        }
        break;
    }
    std::unique_ptr<ColorKey> key(new (std::nothrow) ColorKey);
    if (!key) return;
    key->value = v;
    key->colour = current_ ? current_->colour : kDefaultPathColour;
    ColorKey* placed = path_.Insert(key);
    if (!placed) return;
    path_.RecomputeSegments();
    MakeCurrent(placed);
    if (v < strip_.RangeStart())
        strip_.SetRange(v, strip_.RangeEnd());
    else if (v > strip_.RangeEnd())
        strip_.SetRange(strip_.RangeStart(), v);
}

void CColorPathEditor::DeleteKey()
{
    if (!current_) return;
    if (path_.KeyCount() <= 1) {
        MessageBox("The last key can not be deleted.", "Warning");
        return;
    }
    if (MessageBox("Delete current key?", "Request", MessageButtons::kOkCancel) != kIdOk) return;
    path_.Remove(current_);
    current_ = nullptr;
    path_.RecomputeSegments();
    MakeCurrent(&path_.Key(0));
}

bool CColorPathEditor::StepCurrent(int key)
{
    const size_t n = path_.KeyCount();
    size_t index = 0;
    while (index < n && &path_.Key(index) != current_) ++index;
    ColorKey* next = nullptr;
    if (n > 0) {
        if (key == kKeyHome) next = &path_.Key(0);
        if (key == kKeyEnd) next = &path_.Key(n - 1);
        if (key == kKeyLeft && index < n && index > 0) next = &path_.Key(index - 1);
        if (key == kKeyRight && index + 1 < n) next = &path_.Key(index + 1);
    }
    if (!next) {
        Beep();
        return true;
    }
    MakeCurrent(next);
    if (next->value < strip_.RangeStart())
        strip_.SetRange(next->value, strip_.RangeEnd());
    else if (next->value > strip_.RangeEnd())
        strip_.SetRange(strip_.RangeStart(), next->value);
    return true;
}

void CColorPathEditor::UpdateCursorShape()
{
    const unsigned mods = GetContext() ? GetContext()->Modifiers() : 0u;
    strip_.SetCursorShape(mods & kModAlt       ? CColorKeyBar::kAltCursor
                          : mods & kModControl ? CColorKeyBar::kControlCursor
                                               : CColorKeyBar::kArrowCursor);
}

bool CColorPathEditor::PreTranslateKey(Msg msg, int key)
{
    if (key == kKeyControl || key == kKeyAlt) {
        UpdateCursorShape();
        return false;
    }
    const bool navigation = key == kKeyHome || key == kKeyEnd || key == kKeyLeft || key == kKeyRight;
    if (msg == kMsgKeyDown && navigation && GetContext() && (GetContext()->Modifiers() & kModAlt))
        return StepCurrent(key);
    return false;
}

}  // namespace nimbrel
