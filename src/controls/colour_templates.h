// Dialog templates of the colour editor's parts and of the modal "Color" dialog, and the
// placing of a part (a child dialog) over its placeholder.
#pragma once

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"

namespace nimbrel {

extern const DialogTemplate kColorValuePanelsTemplate;  // 131
extern const DialogTemplate kAlphaPanelTemplate;        // 152
extern const DialogTemplate kColorEditorTemplate;       // 153
extern const DialogTemplate kColorPickDialogTemplate;   // 154 "Color"
extern const DialogTemplate kHSLPanelTemplate;          // 156
extern const DialogTemplate kRGBPanelTemplate;          // 157
extern const DialogTemplate kColorPickerTemplate;       // 158

// Creates `child` inside `parent` over the parent's control `placeholder`, taking its rectangle,
// and hides the placeholder. False when the child cannot be created or there is no such control.
bool CreateOverPlaceholder(CDialog& child, CDialog& parent, int placeholder);

}  // namespace nimbrel
