// Unit edit boxes: validation on focus loss, range rules, display, and the converters of each
// kind.
#include "controls/unit_edit_box.h"

#include <cmath>
#include <cstdio>

#include "geometry/unit_conversion.h"

namespace nimbrel {

namespace {

constexpr std::string_view kUnknownUnits = "Unknown Units, please reenter";
constexpr std::string_view kInvalidUnits = "Invalid Units";
constexpr std::string_view kInvalidTimeSquared = "Invalid Units for time*time";
constexpr std::string_view kInvalidForce = "Invalid Force Units";
constexpr std::string_view kNoUnitsAccepted = "This edit box does not accept units.";
constexpr std::string_view kNoConversions = "No Conversions allowed in this Edit box!!";
constexpr std::string_view kOutOfRange = "Value out of range";
constexpr std::string_view kValidationCaption = "Validation Error";

using Converter = bool (*)(double&, std::string_view, std::string_view);

// Direction 0 converts from the given unit to the internal one, direction 1 back.
bool Apply(Converter convert, double& value, int direction, std::string_view given, std::string_view internal)
{
    return direction == 0 ? convert(value, given, internal) : convert(value, internal, given);
}

// The time-squared converter: empty message on success.
std::string_view TimeSquared(double& value, int direction, std::string_view given, std::string_view internal)
{
    const TimeSquaredResult r = direction == 0 ? ConvertPerTimeSquared(value, given, internal)
                                               : ConvertPerTimeSquared(value, internal, given);
    if (r == TimeSquaredResult::kNoStar) return kInvalidTimeSquared;
    if (r == TimeSquaredResult::kInvalidUnit) return kInvalidUnits;
    return {};
}

}  // namespace

// ---- CUnitEditBox ----

CUnitEditBox::CUnitEditBox(int first, int conversionsAllowed) : CUnitEditBox(first, conversionsAllowed, "", "", "", "") {}

CUnitEditBox::CUnitEditBox(int first, int conversionsAllowed, std::string_view internalNumerator,
                           std::string_view internalDenominator, std::string_view displayNumerator,
                           std::string_view displayDenominator)
    : first_(first),
      conversionsAllowed_(conversionsAllowed),
      internalNumerator_(internalNumerator),
      internalDenominator_(internalDenominator),
      displayNumerator_(conversionsAllowed ? displayNumerator : internalNumerator),
      displayDenominator_(conversionsAllowed ? displayDenominator : internalDenominator)
{
    CUnitEditBox::FormatText();
}

void CUnitEditBox::AttachValue(double* value)
{
    attached_ = value;
    attachedToParameter_ = false;
    if (!value) {
        FormatText();
        return;
    }
    double checked = *value;
    if (ApplyRange(checked))
        SetValue(*value);
    else
        // SetValue would refuse it and leave the previous value on show; show this one as it is.
        ShowAttachedValue();
}

void CUnitEditBox::AttachParameter(CParameterRecord* record)
{
    AttachValue(record ? &record->EditedValue() : nullptr);
    attachedToParameter_ = record != nullptr;
}

void CUnitEditBox::SetRange(int flags, double min, double max, const double* lowerRef, const double* upperRef)
{
    rangeFlags_ = flags;
    min_ = min;
    max_ = max;
    lowerRef_ = lowerRef;
    upperRef_ = upperRef;
}

double CUnitEditBox::GetValue() const { return attached_ ? *attached_ : 0.0; }

double CUnitEditBox::SetValue(double value)
{
    if (!attached_) return 0.0;
    if (!ApplyRange(value)) return *attached_;
    *attached_ = value;
    UpdateDisplay();
    return *attached_;
}

bool CUnitEditBox::ApplyRange(double& value) const
{
    const int f = rangeFlags_;
    if ((f & ClampMin) && value < min_) {
        value = min_;
        return true;
    }
    if ((f & AboveMin) && value <= min_) return false;
    if ((f & ClampMax) && value > max_) {
        value = max_;
        return true;
    }
    if ((f & BelowMax) && value >= max_) return false;
    if ((f & BelowUpperRef) && upperRef_ && value >= *upperRef_) return false;
    if ((f & ClampUpperRef) && upperRef_ && value > *upperRef_) {
        value = *upperRef_;
        return true;
    }
    if ((f & AboveLowerRef) && lowerRef_ && value <= *lowerRef_) return false;
    if ((f & ClampLowerRef) && lowerRef_ && value < *lowerRef_) value = *lowerRef_;
    return true;
}

void CUnitEditBox::UpdateDisplay()
{
    if (!attached_) {
        FormatText();
        return;
    }
    double shown = displayValue_;
    const bool shownOk = Convert(shown, 0, displayNumerator_, displayDenominator_);
    double copy = *attached_;
    if (!ApplyRange(copy)) {
        if (shownOk) *attached_ = shown;  // the field returns to what was shown
    } else if (Convert(copy, 1, displayNumerator_, displayDenominator_)) {
        displayValue_ = copy;
    }
    FormatText();
}

void CUnitEditBox::ShowAttachedValue()
{
    double v = *attached_;
    if (Convert(v, 1, displayNumerator_, displayDenominator_)) displayValue_ = v;
    FormatText();
}

bool CUnitEditBox::Convert(double&, int, std::string_view numerator, std::string_view denominator)
{
    if (numerator.empty() && denominator.empty()) return true;
    return Fail(kNoUnitsAccepted);
}

void CUnitEditBox::FormatText()
{
    if (!attached_) {
        shownText_ = "n/a";
    } else {
        char number[64];
        std::snprintf(number, sizeof number, "%g ", displayValue_);
        shownText_ = number;
        if (!displayNumerator_.empty()) shownText_ += displayNumerator_;
        if (!displayDenominator_.empty()) {
            shownText_ += '/';
            shownText_ += displayDenominator_;
        }
    }
    SetWindowText(shownText_);
}

bool CUnitEditBox::Fail(std::string_view message)
{
    if (!message.empty()) MessageBox(message);
    return false;
}

void CUnitEditBox::Validate()
{
    const UnitEntry entry = ParseUnitEntry(GetWindowText());
    UnitParts parts = SplitUnitWord(entry.unitWord);
    // A rate per time has no numerator unit: a unit named alone ("/min", "min") is the
    // denominator, so the box's own text "5 /s" reads back and its unit can change.
    if (internalNumerator_.empty() && !internalDenominator_.empty() && parts.numerator && !parts.denominator) {
        parts.denominator = std::move(parts.numerator);
        parts.numerator = std::string();
    }
    const std::string numerator = parts.numerator.value_or(displayNumerator_);
    const std::string denominator = parts.denominator.value_or(displayDenominator_);

    if (entry.hasNumber) {
        double converted = entry.number;
        if (!Convert(converted, 0, numerator, denominator)) {
            FormatText();
            return;
        }
        double stored = converted;
        // A number beyond the range of doubles is out of every range.
        if (!std::isfinite(converted) || !ApplyRange(stored)) {
            MessageBox(kOutOfRange, kValidationCaption);
            FormatText();
            return;
        }
        if (conversionsAllowed_) {
            displayNumerator_ = numerator;
            displayDenominator_ = denominator;
            displayValue_ = entry.number;  // as typed, even when the stored value was clamped
        } else {
            displayNumerator_ = internalNumerator_;
            displayDenominator_ = internalDenominator_;
            displayValue_ = converted;
        }
        *attached_ = stored;
    } else if (conversionsAllowed_) {
        double value = *attached_;
        if (Convert(value, 1, numerator, denominator)) {
            displayNumerator_ = numerator;
            displayDenominator_ = denominator;
            displayValue_ = value;
        }
    } else {
        MessageBox(kNoConversions);
    }
    FormatText();
}

void CUnitEditBox::OnSetFocus(CWnd* previous)
{
    SetSel(0, -1);
    CEdit::OnSetFocus(previous);
}

void CUnitEditBox::OnKillFocus(CWnd* next)
{
    if (attached_) {
        // Text the user did not touch is not parsed again: re-reading the rounded text would
        // change the stored value just by passing through the field.
        if (GetWindowText() != shownText_)
            Validate();
        else
            FormatText();
    }
    CEdit::OnKillFocus(next);
}

// ---- the kinds ----

CLengthEditBox::CLengthEditBox(int first, int conversionsAllowed) : CUnitEditBox(first, conversionsAllowed, "m", "", "m", "") {}

bool CLengthEditBox::Convert(double& value, int direction, std::string_view numerator, std::string_view denominator)
{
    if (!denominator.empty() || !Apply(ConvertLength, value, direction, numerator, InternalNumerator()))
        return Fail(kUnknownUnits);
    return true;
}

COrientationEditBox::COrientationEditBox(int first, int conversionsAllowed)
    : CUnitEditBox(first, conversionsAllowed, "rad", "", "deg", "")
{
}

bool COrientationEditBox::Convert(double& value, int direction, std::string_view numerator, std::string_view denominator)
{
    if (!denominator.empty() || !Apply(ConvertAngle, value, direction, numerator, InternalNumerator()))
        return Fail(kInvalidUnits);
    return true;
}

CTimeEditBox::CTimeEditBox(int first, int conversionsAllowed) : CUnitEditBox(first, conversionsAllowed, "s", "", "s", "") {}

bool CTimeEditBox::Convert(double& value, int direction, std::string_view numerator, std::string_view denominator)
{
    if (!denominator.empty() || !Apply(ConvertTime, value, direction, numerator, InternalNumerator()))
        return Fail(kInvalidUnits);
    return true;
}

CPerTimeEditBox::CPerTimeEditBox(int first, int conversionsAllowed) : CUnitEditBox(first, conversionsAllowed, "", "s", "", "s") {}

bool CPerTimeEditBox::Convert(double& value, int direction, std::string_view numerator, std::string_view denominator)
{
    if (!numerator.empty() || !Apply(ConvertPerTime, value, direction, denominator, InternalDenominator()))
        return Fail(kInvalidUnits);
    return true;
}

CVelocityEditBox::CVelocityEditBox(int first, int conversionsAllowed) : CUnitEditBox(first, conversionsAllowed, "m", "s", "m", "s") {}

bool CVelocityEditBox::Convert(double& value, int direction, std::string_view numerator, std::string_view denominator)
{
    double v = value;
    if (!Apply(ConvertLength, v, direction, numerator, InternalNumerator())) return Fail(kUnknownUnits);
    if (!Apply(ConvertPerTime, v, direction, denominator, InternalDenominator())) return Fail(kInvalidUnits);
    value = v;
    return true;
}

CPerTimeSquaredEditBox::CPerTimeSquaredEditBox(int first, int conversionsAllowed)
    : CUnitEditBox(first, conversionsAllowed, "", "s*s", "", "s*s")
{
}

bool CPerTimeSquaredEditBox::Convert(double& value, int direction, std::string_view numerator, std::string_view denominator)
{
    if (!numerator.empty()) return Fail(kInvalidUnits);
    double v = value;
    if (const std::string_view m = TimeSquared(v, direction, denominator, InternalDenominator()); !m.empty()) return Fail(m);
    value = v;
    return true;
}

CAccelerationEditBox::CAccelerationEditBox(int first, int conversionsAllowed)
    : CUnitEditBox(first, conversionsAllowed, "m", "s*s", "m", "s*s")
{
}

bool CAccelerationEditBox::Convert(double& value, int direction, std::string_view numerator, std::string_view denominator)
{
    double v = value;
    if (!Apply(ConvertLength, v, direction, numerator, InternalNumerator())) return Fail(kUnknownUnits);
    if (const std::string_view m = TimeSquared(v, direction, denominator, InternalDenominator()); !m.empty()) return Fail(m);
    value = v;
    return true;
}

CForceEditBox::CForceEditBox(int first, int conversionsAllowed) : CUnitEditBox(first, conversionsAllowed, "N", "", "N", "") {}

bool CForceEditBox::Convert(double& value, int direction, std::string_view numerator, std::string_view denominator)
{
    if (!denominator.empty() || !Apply(ConvertForce, value, direction, numerator, InternalNumerator()))
        return Fail(kInvalidForce);
    return true;
}

CParticleEditBox::CParticleEditBox(int first, int conversionsAllowed) : CUnitEditBox(first, conversionsAllowed, "p", "", "p", "") {}

bool CParticleEditBox::Convert(double&, int, std::string_view numerator, std::string_view denominator)
{
    if (numerator != "p" || !denominator.empty()) return Fail(kInvalidUnits);
    return true;
}

CParticleRateEditBox::CParticleRateEditBox(int first, int conversionsAllowed)
    : CUnitEditBox(first, conversionsAllowed, "p", "s", "p", "s")
{
}

bool CParticleRateEditBox::Convert(double& value, int direction, std::string_view numerator, std::string_view denominator)
{
    if (numerator != "p") return Fail(kInvalidUnits);
    if (!Apply(ConvertPerTime, value, direction, denominator, InternalDenominator())) return Fail(kInvalidUnits);
    return true;
}

CPercentEditBox::CPercentEditBox(int first, int conversionsAllowed) : CUnitEditBox(first, conversionsAllowed, "", "", "%", "") {}

bool CPercentEditBox::Convert(double& value, int direction, std::string_view numerator, std::string_view denominator)
{
    // The percent box fails without a message.
    return denominator.empty() && Apply(ConvertPercent, value, direction, numerator, InternalNumerator());
}

}  // namespace nimbrel
