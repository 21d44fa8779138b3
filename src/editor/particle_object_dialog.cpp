// Particle Object Properties: the type buttons, the child pages, the source file dialogs and
// the sub-object list.
#include "editor/particle_object_dialog.h"

#include <algorithm>

#include "platform/ui/list_box.h"
#include "platform/ui/ui_context.h"
#include "resources/no_properties_page.h"
#include "resources/particle_object_dialog.h"
#include "resources/source_object_page.h"
#include "resources/source_objects_page.h"

namespace nimbrel {

namespace {

constexpr const char* kObjectFilter = "Objects (*.lwo)|*.lwo|All Files (*.*)|*.*||";
constexpr const char* kObjectExtension = ".lwo";

bool AskSourceFiles(CWnd& wnd, const std::string& directory, bool multiple, std::vector<std::string>& paths)
{
    if (!wnd.GetContext()) return false;
    return wnd.GetContext()->GetPrompts().FileDialog(SourceObjectRequest(directory, multiple), paths) &&
           !paths.empty();
}

}  // namespace

FileDialogRequest SourceObjectRequest(const std::string& directory, bool multiple)
{
    FileDialogRequest request;
    request.filter = kObjectFilter;
    request.defaultExtension = kObjectExtension;
    request.initialFolder = directory;
    request.flags = kFileHideReadOnly | kFilePathMustExist | (multiple ? kFileMultiSelect : 0u);
    return request;
}

// ---- child pages ----

CSourceObjectPage::CSourceObjectPage(std::string objectsDirectory)
    : CEditorDialog(kSourceObjectPageTemplate), objectsDirectory_(std::move(objectsDirectory))
{
}

bool CSourceObjectPage::OnInitDialog()
{
    TakeOverPushButtons();
    return false;
}

bool CSourceObjectPage::OnCommand(int id, int code)
{
    if (id == kIdBrowse && code == kNotifyClicked) {
        std::vector<std::string> paths;
        if (AskSourceFiles(*this, objectsDirectory_, false, paths)) SetDlgItemText(kIdFile, paths.front());
        return true;
    }
    return CEditorDialog::OnCommand(id, code);
}

CSourceObjectsPage::CSourceObjectsPage(std::string objectsDirectory)
    : CEditorDialog(kSourceObjectsPageTemplate), objectsDirectory_(std::move(objectsDirectory))
{
}

bool CSourceObjectsPage::OnInitDialog()
{
    TakeOverPushButtons();
    return false;
}

CListBox* CSourceObjectsPage::List() const { return Item<CListBox>(kIdList); }

void CSourceObjectsPage::UpdateExtent()
{
    CListBox* list = List();
    if (!list) return;
    int widest = 0;
    for (int i = 0; i < list->GetCount(); ++i) widest = std::max(widest, TextWidth(list->GetText(i)));
    list->SetHorizontalExtent(widest);
}

bool CSourceObjectsPage::OnCommand(int id, int code)
{
    CListBox* list = List();
    if (!list) return CEditorDialog::OnCommand(id, code);
    if (id == kIdAdd && code == kNotifyClicked) {
        std::vector<std::string> paths;
        if (AskSourceFiles(*this, objectsDirectory_, true, paths)) {
            for (const std::string& path : paths) list->InsertString(-1, path);
            UpdateExtent();
        }
        return true;
    }
    if (id == kIdRemove && code == kNotifyClicked) {
        std::vector<int> selected = list->GetSelItems();
        // The last selected first, so the earlier indices stay valid.
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) list->DeleteString(*it);
        return true;
    }
    if (id == kIdList && code == kNotifyDoubleClicked) {
        list->DeleteString(list->GetCaretIndex());
        return true;
    }
    return CEditorDialog::OnCommand(id, code);
}

CNoPropertiesPage::CNoPropertiesPage() : CEditorDialog(kNoPropertiesPageTemplate) {}

// ---- the dialog ----

CParticleObjectDialog::CParticleObjectDialog(CParticleObjectSettings& settings, std::string objectsDirectory,
                                             CWnd* owner)
    : CEditorDialog(kParticleObjectDialogTemplate, owner),
      settings_(settings),
      sourceObject_(objectsDirectory),
      sourceObjects_(objectsDirectory)
{
}

int CParticleObjectDialog::TypeOfButton(int id)
{
    switch (id) {
    case kIdPoints: return CParticleObjectSettings::kPoints;
    case kIdStrands: return CParticleObjectSettings::kStrands;
    case kIdPolygons: return CParticleObjectSettings::kPolygons;
    case kIdSubObjects: return CParticleObjectSettings::kSubObjects;
    default: return -1;
    }
}

int CParticleObjectDialog::ButtonOfType(int type)
{
    switch (type) {
    case CParticleObjectSettings::kStrands: return kIdStrands;
    case CParticleObjectSettings::kPolygons: return kIdPolygons;
    case CParticleObjectSettings::kSubObjects: return kIdSubObjects;
    case CParticleObjectSettings::kPoints: return kIdPoints;
    default: return 0;
    }
}

CDialog* CParticleObjectDialog::PageForType(int type)
{
    switch (type) {
    case CParticleObjectSettings::kPoints: return &pointsPage_;
    case CParticleObjectSettings::kStrands: return &strandsPage_;
    case CParticleObjectSettings::kPolygons: return &sourceObject_;
    case CParticleObjectSettings::kSubObjects: return &sourceObjects_;
    default: return nullptr;
    }
}

bool CParticleObjectDialog::OnInitDialog()
{
    TakeOverPushButtons();
    // The child pages keep their own size, centred in the inside of the "Properties" group.
    Rect inside;
    if (const CWnd* group = GetDlgItem(kIdProperties)) {
        const Size border = GetContext() ? GetContext()->BorderSize() : Size{1, 1};
        inside = group->GetWindowRect().Deflate(border.cx, border.cy);
    }
    for (CDialog* page : {static_cast<CDialog*>(&pointsPage_), static_cast<CDialog*>(&strandsPage_),
                          static_cast<CDialog*>(&sourceObject_), static_cast<CDialog*>(&sourceObjects_)}) {
        if (!page->Create(*this)) continue;
        const Rect r = page->GetWindowRect();
        const int left = inside.left + (inside.Width() - r.Width()) / 2;
        const int top = inside.top + (inside.Height() - r.Height()) / 2;
        page->MoveWindow(r.Offset(left - r.left, top - r.top));
        page->ShowWindow(false);
    }
    if (CListBox* list = sourceObjects_.List()) {
        list->ResetContent();
        for (const std::string& file : settings_.subObjectFiles) list->InsertString(-1, file);
    }
    CheckRadioButton(kIdPoints, kIdPolygons, ButtonOfType(settings_.type));
    CheckDlgButton(kIdAttachPlugin, settings_.attachPlugin ? 1 : 0);
    sourceObject_.SetDlgItemText(CSourceObjectPage::kIdFile, settings_.polygonSourceFile);
    ShowType(settings_.type);
    sourceObjects_.UpdateExtent();
    return true;
}

void CParticleObjectDialog::ShowType(int type)
{
    SetDlgItemText(kIdDescription, ParticleTypeDescription(type));
    CDialog* shown = PageForType(type);
    for (CDialog* page : {static_cast<CDialog*>(&pointsPage_), static_cast<CDialog*>(&strandsPage_),
                          static_cast<CDialog*>(&sourceObject_), static_cast<CDialog*>(&sourceObjects_)})
        if (page->IsWindow()) page->ShowWindow(page == shown);
}

void CParticleObjectDialog::StoreControls()
{
    const int type = TypeOfButton(GetCheckedRadioButton(kIdPoints, kIdPolygons));
    if (type >= 0) settings_.type = type;
    settings_.attachPlugin = IsDlgButtonChecked(kIdAttachPlugin) != 0;
    settings_.polygonSourceFile = sourceObject_.GetDlgItemText(CSourceObjectPage::kIdFile);
}

bool CParticleObjectDialog::OnCommand(int id, int code)
{
    if (code == kNotifyClicked && TypeOfButton(id) >= 0) {
        StoreControls();
        ShowType(settings_.type);
        return true;
    }
    if (code == kNotifyClicked && id == kIdContinue) {
        settings_.subObjectFiles.clear();
        if (const CListBox* list = sourceObjects_.List())
            for (int i = 0; i < list->GetCount(); ++i) settings_.subObjectFiles.push_back(list->GetText(i));
        StoreControls();
        EndDialog(kIdOk);
        return true;
    }
    return CEditorDialog::OnCommand(id, code);
}

}  // namespace nimbrel
