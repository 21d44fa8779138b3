// Building blocks of the dialog templates: one constexpr function per kind of control, so a
// template reads as a list of labelled controls, and the id rule of the spin buttons that sit
// beside the numeric fields of the item pages.
#pragma once

#include <cstdint>

#include "platform/ui/dialog_template.h"

namespace nimbrel {

// A field's spin button has the field's id plus this offset.
inline constexpr int kSpinIdOffset = 1000;
constexpr int SpinIdOf(int fieldId) { return fieldId + kSpinIdOffset; }

// Heights of one-line controls, in dialog units.
inline constexpr int kLabelHeight = 8;
inline constexpr int kFieldHeight = 12;
inline constexpr int kButtonHeight = 14;
inline constexpr int kCheckHeight = 10;
inline constexpr int kSpinWidth = 8;

namespace dlg {

constexpr ControlTemplate Label(const char* text, int x, int y, int cx, std::uint32_t style = 0, int id = kIdStatic)
{
    return {id, ControlKind::kStatic, text, x, y, cx, kLabelHeight, style};
}
// A static of any height (descriptions, frames).
constexpr ControlTemplate Text(int id, const char* text, int x, int y, int cx, int cy, std::uint32_t style = 0)
{
    return {id, ControlKind::kStatic, text, x, y, cx, cy, style};
}
constexpr ControlTemplate Edit(int id, int x, int y, int cx, std::uint32_t style = 0)
{
    return {id, ControlKind::kEdit, "", x, y, cx, kFieldHeight, style};
}
constexpr ControlTemplate Spin(int fieldId, int x, int y, std::uint32_t style = 0)
{
    return {SpinIdOf(fieldId), ControlKind::kOwnerDrawButton, nullptr, x, y, kSpinWidth, kFieldHeight, style};
}
constexpr ControlTemplate Button(int id, const char* text, int x, int y, int cx, std::uint32_t style = 0)
{
    return {id, ControlKind::kPushButton, text, x, y, cx, kButtonHeight, style};
}
constexpr ControlTemplate Check(int id, const char* text, int x, int y, int cx, std::uint32_t style = 0)
{
    return {id, ControlKind::kCheckBox, text, x, y, cx, kCheckHeight, style};
}
constexpr ControlTemplate Radio(int id, const char* text, int x, int y, int cx, std::uint32_t style = 0)
{
    return {id, ControlKind::kRadioButton, text, x, y, cx, kCheckHeight, style};
}
constexpr ControlTemplate Group(const char* text, int x, int y, int cx, int cy, int id = kIdStatic)
{
    return {id, ControlKind::kGroupBox, text, x, y, cx, cy, 0};
}
constexpr ControlTemplate List(int id, int x, int y, int cx, int cy, std::uint32_t style = 0)
{
    return {id, ControlKind::kListBox, "", x, y, cx, cy, style};
}
constexpr ControlTemplate Combo(int id, int x, int y, int cx, std::uint32_t style = 0)
{
    return {id, ControlKind::kComboBox, "", x, y, cx, kFieldHeight, style};
}

}  // namespace dlg
}  // namespace nimbrel
