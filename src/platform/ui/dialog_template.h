// Dialog templates: a dialog's caption, size and controls as plain data, laid out in dialog
// units. The templates themselves live in the top-level resources/ folder as constant tables,
// one pair of files per dialog (resources/main_dialog.h declaring
// `extern const DialogTemplate kMainDialog;`, the .cpp defining its ControlTemplate array), and
// a CDialog is built from one. The code that opens a dialog names its template object, so no
// registry has to list them all.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/ui_types.h"

namespace nimbrel {

enum class ControlKind {
    kEdit,
    kStatic,
    kPushButton,
    kCheckBox,
    kRadioButton,
    kGroupBox,
    kListBox,
    kComboBox,         // a drop-down list: choose an entry, no typing
    kOwnerDrawButton,  // a button whose control class draws and handles it
};

// Styles of the dialog itself.
enum DialogStyle : std::uint32_t {
    kDialogNoCloseBox = 1,  // no system menu: the close box does nothing
};

struct ControlTemplate {
    int id;                // kIdStatic for controls nobody addresses
    ControlKind kind;
    const char* text;      // may be null
    int x, y, cx, cy;      // dialog units, in the dialog's client area
    std::uint32_t style;   // ControlStyle bits
};

struct DialogTemplate {
    int id;                // the dialog's resource number
    const char* caption;
    int cx, cy;            // client size in dialog units
    std::uint32_t style;   // DialogStyle bits
    std::span<const ControlTemplate> controls;  // in tab order
};

// Problems of a template, one line each: repeated control ids, empty or out-of-bounds controls,
// more than one default button. Empty when the template is sound.
std::vector<std::string> CheckDialogTemplate(const DialogTemplate& tmpl);

}  // namespace nimbrel
