// CCameraPage: binding the active camera to the page's boxes and manipulators, the host item
// lists, and storing the page into the camera.
#include "editor/camera_page.h"

#include "editor/camera_item.h"
#include "preview/manipulators.h"
#include "project/layout_items.h"
#include "project/view_options.h"

namespace nimbrel {

CCameraPage::CCameraPage(const CViewOptions* options) : CControllerPage(kTemplate), options_(options)
{
    zoom_.SetRange(CUnitEditBox::ClampMin, CCamera::kMinZoom, 0.0);

    auto move = std::make_unique<CMoveManipulator>();
    move->value1 = &position_[0];
    move->value2 = &position_[1];
    move->value3 = &position_[2];
    auto rotate = std::make_unique<CRotateManipulator>();
    rotate->value1 = &rotation_[0];
    rotate->value2 = &rotation_[1];
    rotate->value3 = &rotation_[2];
    rotate->step = kRotateStep;
    auto zoom = std::make_unique<CValueManipulator>();
    zoom->value1 = &zoom_;
    zoom->step = kZoomStep;
    AddManipulator("Move", std::move(move));
    AddManipulator("Rotate", std::move(rotate));
    AddManipulator("Zoom", std::move(zoom));
    SetManipulator("Move");

    choices_.push_back({"(none)", nullptr});
}

CCameraPage::~CCameraPage() { Bind(nullptr); }

double CCameraPage::GridSpacing() const { return options_ ? options_->gridSpacing : 1.0; }

std::unique_ptr<CProjectItem> CCameraPage::ConstructItem()
{
    auto camera = std::make_unique<CCamera>();
    camera->SetIconScale(options_ ? &options_->gridSpacing : nullptr);
    return camera;
}

CCamera* CCameraPage::ActiveCamera() const { return dynamic_cast<CCamera*>(ActiveInstance()); }

void CCameraPage::Bind(CCamera* camera)
{
    // Steps are set at every bind: the grid spacing may have changed since.
    if (auto* e = Manipulators().FindByName("Move")) e->object->step = 0.01 * GridSpacing();
    if (auto* e = Manipulators().FindByName("Rotate")) e->object->step = kRotateStep;
    if (auto* e = Manipulators().FindByName("Zoom")) e->object->step = kZoomStep;

    AttachVector(position_, camera ? &camera->Position() : nullptr);
    AttachVector(rotation_, camera ? &camera->Rotation() : nullptr);
    zoom_.AttachValue(camera ? &camera->Zoom() : nullptr);
}

CProjectItem* CCameraPage::SetActiveInstance(const std::string& name)
{
    CProjectItem* item = CControllerPage::SetActiveInstance(name);
    if (CCamera* camera = ActiveCamera()) PostNotify(NM_SHOW_VIEW_SOURCE, &camera->View());
    return item;
}

int CCameraPage::RowOf(HostItemID item) const
{
    if (!item) return 0;
    for (size_t i = 1; i < choices_.size(); ++i)
        if (choices_[i].item == item) return static_cast<int>(i);
    return 0;
}

void CCameraPage::FillHostLists()
{
    choices_.clear();
    choices_.push_back({"(none)", nullptr});
    for (const auto& entry : LayoutItemList) choices_.push_back({entry.name, entry.object});
    FillFromItem();
}

void CCameraPage::FillFromItem()
{
    for (auto& box : position_) box.UpdateDisplay();
    for (auto& box : rotation_) box.UpdateDisplay();
    zoom_.UpdateDisplay();
    const CCamera* camera = ActiveCamera();
    nameText_ = camera ? InstanceNameOf(*camera) : std::string();
    parallel_ = camera && camera->Projection() == kProjectionParallel;
    parentRow_ = camera ? RowOf(camera->Parent()) : 0;
    targetRow_ = camera ? RowOf(camera->Target()) : 0;
}

void CCameraPage::StoreToItem()
{
    CCamera* camera = ActiveCamera();
    if (!camera) return;
    RenameInstance(*camera, nameText_);
    camera->SetProjection(parallel_ ? kProjectionParallel : kProjectionPerspective);
    camera->Apply(WorldTime());
}

void CCameraPage::LeaveNumericField()
{
    if (!ActiveCamera()) return;
    StoreToItem();
    Notify(NM_ITEM_CHANGED);
}

void CCameraPage::LeaveNameField() { StoreToItem(); }

void CCameraPage::ClickProjection(bool parallel)
{
    if (!ActiveCamera()) return;
    parallel_ = parallel;
    StoreToItem();
    // The preview may look through this camera: it shows the new projection at once.
    Notify(NM_ITEM_CHANGED);
}

void CCameraPage::SelectParentRow(int row)
{
    CCamera* camera = ActiveCamera();
    if (!camera || row < 0 || row >= static_cast<int>(choices_.size())) return;
    parentRow_ = row;
    camera->SetParent(choices_[row].item);
    StoreToItem();
    Notify(NM_ITEM_CHANGED);
}

void CCameraPage::SelectTargetRow(int row)
{
    CCamera* camera = ActiveCamera();
    if (!camera || row < 0 || row >= static_cast<int>(choices_.size())) return;
    targetRow_ = row;
    camera->SetTarget(choices_[row].item);
    StoreToItem();
    Notify(NM_ITEM_CHANGED);
}

}  // namespace nimbrel
