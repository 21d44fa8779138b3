// CCameraPage: the model of the Camera property page (dialog 121). It owns the cameras, binds
// its edit boxes (position, rotation, zoom) and its "Move", "Rotate" and "Zoom" manipulators
// to the active camera, offers the host's items as parent and target, and stores what the
// page shows into the camera as the page's controls do. Its window is CCameraPageWindow
// (editor/camera_page_window.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "controls/unit_edit_box.h"
#include "editor/controller_page.h"
#include "host_api/host_interface.h"

namespace nimbrel {

class CCamera;
class CViewOptions;

class CCameraPage : public CControllerPage {
public:
    static constexpr int kTemplate = 121;
    // Control ids of the page template.
    static constexpr int kIdName = 1029;
    static constexpr int kIdZoom = 1027;
    static constexpr int kIdPositionX = 1184;  // Y 1185, Z 1186
    static constexpr int kIdHeading = 1181;    // pitch 1182, bank 1183
    static constexpr int kIdPerspective = 1207;
    static constexpr int kIdParallel = 1208;
    static constexpr int kIdParent = 1190;
    static constexpr int kIdTarget = 1191;

    static constexpr double kRotateStep = 0.0017453292519944445;  // a tenth of a degree per pixel
    static constexpr double kZoomStep = 0.005;

    // One row of the "Parent:" and "Target:" lists: "(none)" with no item, then the host items.
    struct HostChoice {
        std::string name;
        HostItemID item = nullptr;
    };

    // The view options give the grid spacing: the icon scale of new cameras and the unit of
    // the "Move" step. Not owned; may be null (spacing 1).
    explicit CCameraPage(const CViewOptions* options = nullptr);
    ~CCameraPage() override;

    std::string GetTypeName() const override { return "Camera"; }
    // Binds boxes and manipulators to the camera and fills the page (an empty name detaches
    // everything), then, for a camera, posts NM_SHOW_VIEW_SOURCE with its view.
    CProjectItem* SetActiveInstance(const std::string& name) override;

    // The page's controls as the window shows them.
    CLengthEditBox& PositionBox(int axis) { return position_[axis]; }
    COrientationEditBox& RotationBox(int axis) { return rotation_[axis]; }
    CUnitEditBox& ZoomBox() { return zoom_; }
    const std::string& NameText() const { return nameText_; }
    void SetNameText(const std::string& text) { nameText_ = text; }
    bool ParallelSelected() const { return parallel_; }
    // Both lists hold the same rows; the selection is an index into them.
    const std::vector<HostChoice>& HostChoices() const { return choices_; }
    int ParentSelection() const { return parentRow_; }
    int TargetSelection() const { return targetRow_; }
    // Whether the controls take input: only while a camera is active.
    bool ControlsEnabled() const { return ActiveCamera() != nullptr; }

    // Rebuilds both lists from the host's item list ("(none)" first), as when the page window
    // is created, and selects the active camera's rows.
    void FillHostLists();
    // Shows the active camera's values in every control.
    void FillFromItem() override;
    // Stores the page into the active camera: the name (renaming), the projection, then Apply.
    void StoreToItem();

    // What the user's actions on the controls do.
    void LeaveNumericField();          // stores, then NM_ITEM_CHANGED
    void LeaveNameField();             // stores
    void ClickProjection(bool parallel);  // stores
    void SelectParentRow(int row);     // parent := the row's item; stores, NM_ITEM_CHANGED
    void SelectTargetRow(int row);     // target := the row's item; stores, NM_ITEM_CHANGED

    CCamera* ActiveCamera() const;

protected:
    std::unique_ptr<CProjectItem> ConstructItem() override;
    bool UsesCameraSourceList() const override { return true; }
    // Seen from its own centre of projection a camera's icon would be lines across the whole
    // picture: the camera the preview looks through is not drawn.
    bool HidesInstanceSeenFromItself() const override { return true; }
    void BindActive() override { Bind(ActiveCamera()); }

private:
    double GridSpacing() const;
    void Bind(CCamera* camera);
    int RowOf(HostItemID item) const;

    const CViewOptions* options_;
    CLengthEditBox position_[3];
    COrientationEditBox rotation_[3];
    CUnitEditBox zoom_;
    std::string nameText_;
    bool parallel_ = false;
    std::vector<HostChoice> choices_;
    int parentRow_ = 0;
    int targetRow_ = 0;
};

}  // namespace nimbrel
