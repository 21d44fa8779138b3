// Unit edit boxes driven as a user drives them: focus the box, type, press Tab; then check the
// stored value, the text shown and the message.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "controls/unit_edit_box.h"
#include "geometry/unit_conversion.h"
#include "platform/ui/dialog.h"
#include "platform/ui/scripted_prompts.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_driver.h"

using namespace nimbrel;

namespace {

constexpr ControlTemplate kControls[] = {
    {1001, ControlKind::kEdit, "", 10, 10, 80, 12, 0},
    {1002, ControlKind::kEdit, "", 10, 30, 80, 12, 0},
};
constexpr DialogTemplate kPage{122, "Page", 120, 60, 0, kControls};

enum class Kind {
    kPlain,
    kLength,
    kOrientation,
    kTime,
    kPerTime,
    kPerTimeSquared,
    kVelocity,
    kAcceleration,
    kForce,
    kParticle,
    kParticleRate,
    kPercent
};

std::unique_ptr<CUnitEditBox> Make(Kind kind)
{
    switch (kind) {
    case Kind::kPlain: return std::make_unique<CUnitEditBox>();
    case Kind::kLength: return std::make_unique<CLengthEditBox>();
    case Kind::kOrientation: return std::make_unique<COrientationEditBox>();
    case Kind::kTime: return std::make_unique<CTimeEditBox>();
    case Kind::kPerTime: return std::make_unique<CPerTimeEditBox>();
    case Kind::kPerTimeSquared: return std::make_unique<CPerTimeSquaredEditBox>();
    case Kind::kVelocity: return std::make_unique<CVelocityEditBox>();
    case Kind::kAcceleration: return std::make_unique<CAccelerationEditBox>();
    case Kind::kForce: return std::make_unique<CForceEditBox>();
    case Kind::kParticle: return std::make_unique<CParticleEditBox>();
    case Kind::kParticleRate: return std::make_unique<CParticleRateEditBox>();
    case Kind::kPercent: return std::make_unique<CPercentEditBox>();
    }
    return nullptr;
}

struct BoxFixture : ::testing::Test {
    BoxFixture()
    {
        ctx.SetPrompts(&prompts);
        page.Create(ctx);
    }
    // Focus the box, type, press Tab.
    void Enter(CUnitEditBox& box, std::string_view text)
    {
        driver.TypeInto(box, text);
        driver.Tab();
    }

    CUiContext ctx;
    ScriptedPrompts prompts;
    CUiDriver driver{ctx};
    CDialog page{kPage};
};

enum class Then { kNothing, kSetValue, kUpdateDisplay };

struct Case {
    const char* what;
    Kind kind;
    double initial;
    const char* typed;
    double stored;
    const char* shown;
    const char* message;  // empty: none
    int flags = CUnitEditBox::kDefaultRangeFlags;
    Then then = Then::kNothing;
    double thenValue = 0;
    const char* shownAfter = nullptr;
};

const Case kCases[] = {
    {"feet into metres", Kind::kLength, 0, "1 ft", 0.3048, "1 ft", "", 36, Then::kSetValue, 1.0, "3.28084 ft"},
    {"a unit alone re-shows the value", Kind::kLength, 1.5, "cm", 1.5, "150 cm", ""},
    {"degrees by the fixed factor", Kind::kOrientation, 0, "90", 90 * 0.017453292519944444, "90 deg", ""},
    {"particles per minute", Kind::kParticleRate, 0, "120 p/min", 2, "120 p/min", ""},
    {"particles per year", Kind::kParticleRate, 0, "31536000 p/yr", 1, "3.1536e+07 p/yr", ""},
    {"leading slashes are skipped", Kind::kTime, 0, "2 /min", 120, "2 min", ""},
    // Per-time boxes: a unit named alone is the denominator, so the shown text reads back.
    {"per time: its own text", Kind::kPerTime, 3, "5 /s", 5, "5 /s", ""},
    {"per time: per minute", Kind::kPerTime, 3, "30 /min", 0.5, "30 /min", ""},
    {"per time: without the slash", Kind::kPerTime, 3, "2 hr", 2.0 / 3600, "2 /hr", ""},
    {"per time: the unit alone re-shows the value", Kind::kPerTime, 2, "/min", 2, "120 /min", ""},
    {"per time: a numerator is refused", Kind::kPerTime, 3, "5 p/s", 3, "3 /s", "Invalid Units"},
    {"per time: an unknown unit", Kind::kPerTime, 3, "5 /fortnight", 3, "3 /s", "Invalid Units"},
    {"per time squared: its own text", Kind::kPerTimeSquared, 1, "9.8 /s*s", 9.8, "9.8 /s*s", ""},
    {"per time squared: in minutes", Kind::kPerTimeSquared, 1, "3600 /min*min", 1, "3600 /min*min", ""},
    {"per time squared: the unit alone", Kind::kPerTimeSquared, 2, "min*s", 2, "120 /min*s", ""},
    {"per time squared: needs time*time", Kind::kPerTimeSquared, 1, "5 /s", 1, "1 /s*s",
     "Invalid Units for time*time"},
    {"per time squared: a numerator is refused", Kind::kPerTimeSquared, 1, "5 m/s*s", 1, "1 /s*s", "Invalid Units"},
    {"per time squared", Kind::kAcceleration, 1, "9.8 m/s*s", 9.8, "9.8 m/s*s", ""},
    {"acceleration needs time*time", Kind::kAcceleration, 1, "9.8 m/s", 1, "1 m/s*s", "Invalid Units for time*time"},
    {"velocity", Kind::kVelocity, 0, "36 km/hr", 10, "36 km/hr", ""},
    {"units in a plain box", Kind::kPlain, 0.5, "5 m", 0.5, "0.5 ", "This edit box does not accept units."},
    {"an empty text is 0", Kind::kLength, 2, "", 0, "0 m", ""},
    {"a clamp keeps the typed text", Kind::kLength, 1, "-3", 0, "-3 m", "", 33, Then::kUpdateDisplay, 0, "0 m"},
    {"percent", Kind::kPercent, 0, "50 %", 0.5, "50 %", ""},
    {"an unknown percent unit fails silently", Kind::kPercent, 0.25, "50 x", 0.25, "25 %", ""},
    {"pounds in and out of newtons", Kind::kForce, 0, "1 lb", 4.45, "1 lb", "", 36, Then::kSetValue, 4.45, "1.00125 lb"},
    {"force units", Kind::kForce, 1, "1 kg", 1, "1 N", "Invalid Force Units"},
    {"ps is a thousandth of us", Kind::kTime, 0, "1 ps", 1e-9, "1 ps", ""},
    {"a time shown in minutes", Kind::kTime, 90, "min", 90, "1.5 min", ""},
    {"angle units", Kind::kOrientation, 0, "1 grad", 0, "0 deg", "Invalid Units"},
    {"particles take only p", Kind::kParticle, 10, "5 q", 10, "10 p", "Invalid Units"},
    {"an unknown unit alone", Kind::kLength, 1, "furlong", 1, "1 m", "Unknown Units, please reenter"},
    {"a length box has no denominator", Kind::kLength, 1, "5 m/s", 1, "1 m", "Unknown Units, please reenter"},
    {"a unit word over 19 characters", Kind::kLength, 1, "1 mmmmmmmmmmmmmmmmmmmmmmmm", 1, "1 m",
     "Unknown Units, please reenter"},
    {"a long word is judged whole, not cut", Kind::kLength, 1, "3 ////////////////////////km", 3000, "3 km", ""},
    {"a number beyond doubles", Kind::kLength, 1, "1e999", 1, "1 m", "Value out of range"},
};

}  // namespace

TEST_F(BoxFixture, TypedTextAgainstStoredValueShownTextAndMessage)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        CDialog form(kPage);
        form.Create(ctx);
        const std::unique_ptr<CUnitEditBox> box = Make(c.kind);
        ASSERT_TRUE(box->SubclassDlgItem(1001, form));
        double value = c.initial;
        box->AttachValue(&value);
        box->SetRange(c.flags, 0, 0);
        prompts.ClearRecords();

        Enter(*box, c.typed);
        EXPECT_DOUBLE_EQ(value, c.stored);
        EXPECT_EQ(box->GetWindowText(), c.shown);
        const std::string expected = c.message;
        if (expected.empty()) {
            EXPECT_TRUE(prompts.Records().empty());
        } else {
            ASSERT_EQ(prompts.Records().size(), 1u);
            EXPECT_EQ(prompts.Last()->text, expected);
            EXPECT_EQ(prompts.Last()->caption, expected == "Value out of range" ? "Validation Error" : "Nimbrel Create");
            EXPECT_EQ(prompts.Last()->buttons, MessageButtons::kOk);
        }
        if (c.then == Then::kSetValue) box->SetValue(c.thenValue);
        if (c.then == Then::kUpdateDisplay) box->UpdateDisplay();
        if (c.shownAfter) {
            EXPECT_EQ(box->GetWindowText(), c.shownAfter);
        }
    }
}

TEST_F(BoxFixture, TheAngleFactorIsTheFixedConstant)
{
    COrientationEditBox box;
    box.SubclassDlgItem(1001, page);
    double angle = 0;
    box.AttachValue(&angle);
    Enter(box, "90");
    EXPECT_EQ(angle, 90 * 0.017453292519944444);  // not pi / 2
    EXPECT_NE(angle, std::numbers::pi / 2);
}

TEST_F(BoxFixture, RangeRulesOfThePages)
{
    constexpr double kTwoPi = 2 * std::numbers::pi;
    const double lower = 1.0, upper = 2.0;
    struct RangeCase {
        int flags;
        double min, max;
        const double* lowerRef;
        const double* upperRef;
        const char* typed;
        double stored;  // the old value 0.25 when refused
        bool refused;
    } cases[] = {
        {33, 0, 0, nullptr, nullptr, "-3", 0, false},
        {33, 0, 0, nullptr, nullptr, "2", 2, false},
        {34, 0, 0, nullptr, nullptr, "0", 0.25, true},
        {34, 0, 0, nullptr, nullptr, "0.5", 0.5, false},
        {9, 0, 1, nullptr, nullptr, "1.5", 1, false},
        {9, 0, 1, nullptr, nullptr, "-1", 0, false},
        {9, 0, 1, nullptr, nullptr, "0.3", 0.3, false},
        {264, 0, kTwoPi, &lower, nullptr, "0.5", 1, false},
        {264, 0, kTwoPi, &lower, nullptr, "7", kTwoPi, false},
        {264, 0, kTwoPi, &lower, nullptr, "3", 3, false},
        {513, 0, 0, nullptr, &upper, "-1", 0, false},
        {513, 0, 0, nullptr, &upper, "3", 2, false},
        {513, 0, 0, nullptr, &upper, "1", 1, false},
        {16, 0, 1, nullptr, nullptr, "1", 0.25, true},
        {64, 0, 0, nullptr, &upper, "2", 0.25, true},
        {128, 0, 0, &lower, nullptr, "1", 0.25, true},
        {264, 0, kTwoPi, nullptr, nullptr, "-7", -7, false},  // no reference, no rule
        {17, 0, 0, nullptr, nullptr, "-5", 0, false},           // the first clamp ends the check
    };
    CUnitEditBox box;
    box.SubclassDlgItem(1001, page);
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " typed " + c.typed);
        double value = 0.25;
        box.AttachValue(&value);
        box.SetRange(c.flags, c.min, c.max, c.lowerRef, c.upperRef);
        prompts.ClearRecords();
        Enter(box, c.typed);
        EXPECT_DOUBLE_EQ(value, c.stored);
        EXPECT_EQ(prompts.Records().size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_EQ(box.GetWindowText(), "0.25 ");
        }
    }
}

TEST_F(BoxFixture, SetValueAndAttachApplyTheRule)
{
    CLengthEditBox box;
    box.SubclassDlgItem(1001, page);
    EXPECT_EQ(box.GetWindowText(), "n/a");
    EXPECT_EQ(box.GetValue(), 0.0);

    double a = 5;
    box.SetRange(CUnitEditBox::AboveMin | 32, 0, 0);
    box.AttachValue(&a);
    EXPECT_EQ(box.SetValue(-1), 5.0);  // refused silently
    EXPECT_EQ(box.SetValue(2), 2.0);
    EXPECT_EQ(box.GetWindowText(), "2 m");
    EXPECT_TRUE(prompts.Records().empty());

    // A value changed behind the box's back that the rule rejects returns to what was shown.
    a = -1;
    box.UpdateDisplay();
    EXPECT_EQ(a, 2.0);

    // Attaching to a value that the rule rejects shows that value and keeps it.
    double b = 0;
    box.AttachValue(&b);
    EXPECT_EQ(box.GetWindowText(), "0 m");
    box.UpdateDisplay();
    EXPECT_EQ(b, 0.0);

    // A clamping rule clamps the attached value at once.
    double c = -2;
    box.SetRange(CUnitEditBox::ClampMin | 32, 0, 0);
    box.AttachValue(&c);
    EXPECT_EQ(c, 0.0);

    // Detached: "n/a", and leaving the box does nothing.
    box.AttachValue(nullptr);
    EXPECT_EQ(box.GetWindowText(), "n/a");
    Enter(box, "7 m");
    EXPECT_EQ(c, 0.0);
    EXPECT_TRUE(prompts.Records().empty());
}

TEST_F(BoxFixture, DisplayUnitsBelongToTheBox)
{
    CLengthEditBox box;
    box.SubclassDlgItem(1001, page);
    double first = 0, second = 1.0;
    box.AttachValue(&first);
    Enter(box, "2 ft");
    box.AttachValue(&second);
    EXPECT_EQ(box.GetWindowText(), "3.28084 ft");

    // The box shows its text again in the next window of its page.
    page.DestroyWindow();
    page.Create(ctx);
    box.SubclassDlgItem(1001, page);
    EXPECT_EQ(box.GetWindowText(), "3.28084 ft");
}

TEST_F(BoxFixture, PassingThroughAFieldKeepsTheExactValue)
{
    CLengthEditBox box;
    box.SubclassDlgItem(1001, page);
    double value = 0.123456789;
    box.AttachValue(&value);
    EXPECT_EQ(box.GetWindowText(), "0.123457 m");
    driver.Focus(1002);
    driver.Click(box);
    int start = -1, end = -1;
    box.GetSel(start, end);
    EXPECT_EQ(start, 0);  // gaining the focus selects the whole text
    EXPECT_EQ(end, 10);
    driver.Tab();
    EXPECT_EQ(value, 0.123456789);
}

TEST_F(BoxFixture, ParameterRecordsEditTheirSecondDouble)
{
    struct Parameter : CParameterRecord {
        double key = 7;
        double value = 1;
        double& EditedValue() override { return value; }
    } parameter;
    CTimeEditBox box;
    box.SubclassDlgItem(1001, page);
    box.AttachParameter(&parameter);
    EXPECT_TRUE(box.IsAttachedToParameter());
    Enter(box, "2 min");
    EXPECT_EQ(parameter.value, 120.0);
    EXPECT_EQ(parameter.key, 7.0);
    double plain = 0;
    box.AttachValue(&plain);
    EXPECT_FALSE(box.IsAttachedToParameter());
}

TEST_F(BoxFixture, WithoutConversionsTheInternalUnitIsShown)
{
    COrientationEditBox box(1, 0);
    box.SubclassDlgItem(1001, page);
    double angle = 1;
    box.AttachValue(&angle);
    EXPECT_EQ(box.GetWindowText(), "1 rad");
    Enter(box, "90 deg");
    EXPECT_DOUBLE_EQ(angle, 90 * 0.017453292519944444);
    EXPECT_EQ(box.GetWindowText(), "1.5708 rad");
    Enter(box, "deg");
    EXPECT_EQ(prompts.MessageTexts(), (std::vector<std::string>{"No Conversions allowed in this Edit box!!"}));
    EXPECT_EQ(box.GetWindowText(), "1.5708 rad");
}

TEST(UnitConversion, LengthGroupsAndTimeSquared)
{
    double v = 1;
    EXPECT_TRUE(ConvertLength(v, "mi", "yd"));
    EXPECT_EQ(v, 1760.0);
    v = 1;
    EXPECT_TRUE(ConvertLength(v, "in", "mm"));  // through centimetres
    EXPECT_DOUBLE_EQ(v, 25.4);
    v = 1;
    EXPECT_TRUE(ConvertLength(v, "km", "fm"));
    EXPECT_EQ(v, 1e18);
    EXPECT_FALSE(ConvertLength(v, "M", "m"));  // case-sensitive
    v = 1;
    EXPECT_EQ(ConvertPerTimeSquared(v, "min*s", "s*s"), TimeSquaredResult::kOk);
    EXPECT_DOUBLE_EQ(v, 1.0 / 60);
    EXPECT_EQ(ConvertPerTimeSquared(v, "s*s*s", "s*s"), TimeSquaredResult::kInvalidUnit);

    const UnitEntry e = ParseUnitEntry("  -1.5e2km/h tail");
    EXPECT_TRUE(e.hasNumber);
    EXPECT_EQ(e.number, -150.0);
    EXPECT_EQ(e.unitWord, "km/h");
    const UnitParts p = SplitUnitWord("m/");
    EXPECT_EQ(p.numerator, "m");
    EXPECT_FALSE(p.denominator.has_value());
    EXPECT_FALSE(SplitUnitWord("//").numerator.has_value());
    EXPECT_FALSE(ParseUnitEntry("e5").hasNumber);
}
