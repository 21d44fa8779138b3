// The colour editor: its parts, the traffic between them, and the modal "Color" dialog.
#include "controls/colour_editor.h"

#include "controls/colour_templates.h"
#include "project/notifications.h"

namespace nimbrel {

CColorEditor::CColorEditor() : CDialog(kColorEditorTemplate)
{
    picker_.SetModel(&model_);
    panels_.SetModel(&model_);
}

bool CColorEditor::OnInitDialog()
{
    CreateOverPlaceholder(picker_, *this, kPickerPlace);
    CreateOverPlaceholder(panels_, *this, kPanelsPlace);
    return true;
}

void CColorEditor::SetColour(std::uint32_t colour)
{
    model_.SetPacked(colour);
    notifiedAlpha_ = model_.Alpha();
    picker_.SendMessage(NM_COLOR_SYNC, kTemplate);
    panels_.SendMessage(NM_COLOR_SYNC, kTemplate);
}

LResult CColorEditor::WindowProc(Msg msg, WParam w, LParam l)
{
    if (msg != NM_COLOR_SYNC) return CDialog::WindowProc(msg, w, l);
    if (w == CColorPicker::kTemplate) {
        panels_.SendMessage(NM_COLOR_SYNC, kTemplate);
    } else if (w == CColorValuePanels::kTemplate) {
        picker_.SendMessage(NM_COLOR_SYNC, kTemplate);
    } else {
        picker_.SendMessage(NM_COLOR_SYNC, kTemplate);
        panels_.SendMessage(NM_COLOR_SYNC, kTemplate);
        return 0;  // not a change made in a part
    }
    NotifyOwner();
    return 0;
}

void CColorEditor::NotifyOwner()
{
    CWnd* owner = GetParent();
    if (!owner) return;
    owner->SendMessage(NM_COLOR_CHANGED, GetDlgCtrlID(), static_cast<LParam>(model_.PackedRGB()));
    if (model_.Alpha() != notifiedAlpha_) {
        notifiedAlpha_ = model_.Alpha();
        owner->SendMessage(NM_ALPHA_CHANGED, GetDlgCtrlID(), static_cast<LParam>(ChannelByte(model_.Alpha())));
    }
}

CColorPickDialog::CColorPickDialog(std::uint32_t colour, CWnd* owner)
    : CDialog(kColorPickDialogTemplate, owner), colour_(colour)
{
}

bool CColorPickDialog::OnInitDialog()
{
    CreateOverPlaceholder(editor_, *this, kEditorPlace);
    editor_.SetColour(colour_);
    return true;
}

bool CColorPickDialog::OnCommand(int id, int code)
{
    if (id == kOkButton && code == kNotifyClicked) {
        colour_ = editor_.GetColour();
        EndDialog(kIdOk);
        return true;
    }
    return CDialog::OnCommand(id, code);
}

bool PickColour(CWnd& owner, std::uint32_t& colour)
{
    CColorPickDialog dialog(colour, &owner);
    if (dialog.DoModal() != kIdOk) return false;
    colour = dialog.Colour();
    return true;
}

}  // namespace nimbrel
