// Unit edit boxes: the edit controls through which every number of the editor is typed. A box is
// attached to a double held in its internal unit (metres, radians, seconds, newtons, particles,
// plain fractions); the user may type a value in any unit of the box's kind, and when the box
// loses the focus it converts the number, applies its range rule, stores it and from then on
// shows values in the unit typed. `CUnitEditBox` is the plain-number box and the base of one
// class per quantity kind; composite kinds (velocity, acceleration, particle rate) convert the
// numerator first, then the denominator.
#pragma once

#include "geometry/vector3d.h"

#include <string>
#include <string_view>

#include "host_api/module_interface.h"
#include "platform/ui/edit.h"

namespace nimbrel {

// A parameter record of an item as an edit box sees it: the box edits its second double, the
// value. Items implement it for their parameter objects.
class CParameterRecord {
public:
    virtual double& EditedValue() = 0;

protected:
    ~CParameterRecord() = default;
};

class CUnitEditBox : public CEdit {
public:
    // Range rule flags; any combination. Checked in the order ClampMin, AboveMin, ClampMax,
    // BelowMax, BelowUpperRef, ClampUpperRef, AboveLowerRef, ClampLowerRef; the first clamp ends
    // the check. The reference rules apply only when their reference is set.
    enum RangeFlags : int {
        ClampMin = 1,          // value < min becomes min
        AboveMin = 2,          // value <= min is rejected
        ClampMax = 8,          // value > max becomes max
        BelowMax = 16,         // value >= max is rejected
        BelowUpperRef = 64,    // value >= *upperRef is rejected
        AboveLowerRef = 128,   // value <= *lowerRef is rejected
        ClampLowerRef = 256,   // value < *lowerRef becomes *lowerRef
        ClampUpperRef = 512,   // value > *upperRef becomes *upperRef
    };
    // Bits 4 and 32 have no effect: the default accepts every value.
    static constexpr int kDefaultRangeFlags = 36;

    // `first` is kept and has no effect; with `conversionsAllowed` 0 the box always shows its
    // internal unit and refuses unit-only input.
    explicit CUnitEditBox(int first = 1, int conversionsAllowed = 1);

    // Attaches the box to a double (null detaches) and shows it through SetValue, so the range
    // rule applies at once.
    void AttachValue(double* value);
    // The same for the value (second double) of a parameter record.
    void AttachParameter(CParameterRecord* record);
    // lowerRef and upperRef point at other live values, or are null.
    void SetRange(int flags, double min, double max, const double* lowerRef = nullptr,
                  const double* upperRef = nullptr);
    // The attached double in the internal unit; 0 when detached.
    double GetValue() const;
    // Range-checks `value`; a rejected value changes nothing, else the (possibly clamped) value is
    // stored and shown. Returns the attached double afterwards.
    double SetValue(double value);
    // Re-shows the attached value in the display unit; pages call it after changing the attached
    // double directly. A value that the rule rejects is replaced by the one last shown.
    void UpdateDisplay();
    // Direction 0: `value` is in the given units and becomes internal; direction 1: the reverse.
    // False, after the kind's message where it has one, when a unit is not understood.
    virtual bool Convert(double& value, int direction, std::string_view numerator, std::string_view denominator);
    // Builds and shows the text: "n/a" when detached, else "%g " and the display unit.
    virtual void FormatText();
    // Applies the range rule to `value`; false when it is rejected.
    bool ApplyRange(double& value) const;

    bool IsAttached() const { return attached_ != nullptr; }
    bool IsAttachedToParameter() const { return attachedToParameter_; }
    int FirstArgument() const { return first_; }
    bool ConversionsAllowed() const { return conversionsAllowed_ != 0; }
    int GetRangeFlags() const { return rangeFlags_; }
    double DisplayValue() const { return displayValue_; }
    const std::string& DisplayNumerator() const { return displayNumerator_; }
    const std::string& DisplayDenominator() const { return displayDenominator_; }
    const std::string& InternalNumerator() const { return internalNumerator_; }
    const std::string& InternalDenominator() const { return internalDenominator_; }
    const std::string& ShownText() const { return shownText_; }

protected:
    CUnitEditBox(int first, int conversionsAllowed, std::string_view internalNumerator,
                 std::string_view internalDenominator, std::string_view displayNumerator,
                 std::string_view displayDenominator);

    // A converter's failure: shows `message` (OK button, the application's title) unless it is
    // empty, and returns false.
    bool Fail(std::string_view message);

    void OnSetFocus(CWnd* previous) override;
    void OnKillFocus(CWnd* next) override;
    void OnAttached() override { FormatText(); }

private:
    void Validate();
    // Shows the attached value as it is, without the range rule.
    void ShowAttachedValue();

    double* attached_ = nullptr;
    bool attachedToParameter_ = false;
    int first_;
    int conversionsAllowed_;
    double displayValue_ = 0.0;
    std::string internalNumerator_;
    std::string internalDenominator_;
    std::string displayNumerator_;
    std::string displayDenominator_;
    std::string shownText_;
    int rangeFlags_ = kDefaultRangeFlags;
    double min_ = 0.0;
    double max_ = 0.0;
    const double* lowerRef_ = nullptr;
    const double* upperRef_ = nullptr;
};

// Length: internal "m", shown in "m" at first.
class CLengthEditBox : public CUnitEditBox {
public:
    NB_MODULE_EXPORT explicit CLengthEditBox(int first = 1, int conversionsAllowed = 1);
    bool Convert(double& value, int direction, std::string_view numerator, std::string_view denominator) override;
};

// Angle: internal "rad", shown in "deg" at first.
class COrientationEditBox : public CUnitEditBox {
public:
    NB_MODULE_EXPORT explicit COrientationEditBox(int first = 1, int conversionsAllowed = 1);
    bool Convert(double& value, int direction, std::string_view numerator, std::string_view denominator) override;
};

// Time: internal "s".
class CTimeEditBox : public CUnitEditBox {
public:
    NB_MODULE_EXPORT explicit CTimeEditBox(int first = 1, int conversionsAllowed = 1);
    bool Convert(double& value, int direction, std::string_view numerator, std::string_view denominator) override;
};

// Rate per time: internal "/s".
class CPerTimeEditBox : public CUnitEditBox {
public:
    NB_MODULE_EXPORT explicit CPerTimeEditBox(int first = 1, int conversionsAllowed = 1);
    bool Convert(double& value, int direction, std::string_view numerator, std::string_view denominator) override;
};

// Velocity: internal "m/s".
class CVelocityEditBox : public CUnitEditBox {
public:
    NB_MODULE_EXPORT explicit CVelocityEditBox(int first = 1, int conversionsAllowed = 1);
    bool Convert(double& value, int direction, std::string_view numerator, std::string_view denominator) override;
};

// Per time squared: internal "/s*s"; the denominator part of the acceleration box.
class CPerTimeSquaredEditBox : public CUnitEditBox {
public:
    explicit CPerTimeSquaredEditBox(int first = 1, int conversionsAllowed = 1);
    bool Convert(double& value, int direction, std::string_view numerator, std::string_view denominator) override;
};

// Acceleration: internal "m/s*s".
class CAccelerationEditBox : public CUnitEditBox {
public:
    explicit CAccelerationEditBox(int first = 1, int conversionsAllowed = 1);
    bool Convert(double& value, int direction, std::string_view numerator, std::string_view denominator) override;
};

// Force: internal "N".
class CForceEditBox : public CUnitEditBox {
public:
    explicit CForceEditBox(int first = 1, int conversionsAllowed = 1);
    bool Convert(double& value, int direction, std::string_view numerator, std::string_view denominator) override;
};

// Particle count: "p" only.
class CParticleEditBox : public CUnitEditBox {
public:
    NB_MODULE_EXPORT explicit CParticleEditBox(int first = 1, int conversionsAllowed = 1);
    bool Convert(double& value, int direction, std::string_view numerator, std::string_view denominator) override;
};

// Particles per time: internal "p/s".
class CParticleRateEditBox : public CUnitEditBox {
public:
    explicit CParticleRateEditBox(int first = 1, int conversionsAllowed = 1);
    bool Convert(double& value, int direction, std::string_view numerator, std::string_view denominator) override;
};

// Fraction: internal plain fraction, shown in "%" at first.
class CPercentEditBox : public CUnitEditBox {
public:
    explicit CPercentEditBox(int first = 1, int conversionsAllowed = 1);
    bool Convert(double& value, int direction, std::string_view numerator, std::string_view denominator) override;
};

// Attaches three boxes to the x, y and z of a vector, or detaches them for none.
template <typename Box>
void AttachVector(Box (&boxes)[3], Vector3D* vector)
{
    boxes[0].AttachValue(vector ? &vector->x : nullptr);
    boxes[1].AttachValue(vector ? &vector->y : nullptr);
    boxes[2].AttachValue(vector ? &vector->z : nullptr);
}

}  // namespace nimbrel
