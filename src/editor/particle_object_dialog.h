// CParticleObjectDialog: "Particle Object Properties" (dialog 181), modal, on a particle
// group's object settings. The type buttons switch the child page shown in the "Properties"
// group (dialog 188 for Points and, a second one, for Strands; 186 with the polygon source
// file for Polygons; 187 with the list of sub-object files for Sub-Objects) and the
// description. Choosing a type copies type, shader switch and source file into the settings
// at once; "Continue" also takes the list of sub-object files and ends with OK, the only way
// to OK. Enter moves on; Escape ends the dialog without taking the list.
#pragma once

#include <string>

#include "editor/editor_dialog.h"
#include "editor/particle_object_settings.h"
#include "platform/ui/prompts.h"

namespace nimbrel {

class CListBox;

// The child pages: "Source Object" (186), "Source Objects" (187), "no properties" (188).
class CSourceObjectPage : public CEditorDialog {
public:
    static constexpr int kIdFile = 1238;
    static constexpr int kIdBrowse = 1141;
    explicit CSourceObjectPage(std::string objectsDirectory);

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    std::string objectsDirectory_;
};

class CSourceObjectsPage : public CEditorDialog {
public:
    static constexpr int kIdList = 1230;
    static constexpr int kIdAdd = 1150;
    static constexpr int kIdRemove = 1231;
    explicit CSourceObjectsPage(std::string objectsDirectory);

    CListBox* List() const;
    // Widens the list's horizontal extent to its widest entry.
    void UpdateExtent();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    std::string objectsDirectory_;
};

class CNoPropertiesPage : public CEditorDialog {
public:
    CNoPropertiesPage();
};

// The file dialog of the source objects: objects and all files, starting in `directory`.
FileDialogRequest SourceObjectRequest(const std::string& directory, bool multiple);

class CParticleObjectDialog : public CEditorDialog {
public:
    static constexpr int kIdPoints = 1209;
    static constexpr int kIdStrands = 1210;
    static constexpr int kIdPolygons = 1212;
    static constexpr int kIdSubObjects = 1211;
    static constexpr int kIdAttachPlugin = 1060;
    static constexpr int kIdProperties = 1240;
    static constexpr int kIdDescription = 1236;
    static constexpr int kIdContinue = 1158;

    // The settings are edited in place and must outlive the dialog; the file dialogs start
    // in `objectsDirectory`.
    CParticleObjectDialog(CParticleObjectSettings& settings, std::string objectsDirectory, CWnd* owner = nullptr);

    // The child page shown for a type, and the type of a type button (-1 for none).
    CDialog* PageForType(int type);
    static int TypeOfButton(int id);
    static int ButtonOfType(int type);
    CSourceObjectPage& SourceObjectPage() { return sourceObject_; }
    CSourceObjectsPage& SourceObjectsPage() { return sourceObjects_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    // The controls into the settings: type, shader switch, polygon source file.
    void StoreControls();
    // The description and the child page of `type`.
    void ShowType(int type);

    CParticleObjectSettings& settings_;
    CSourceObjectPage sourceObject_;
    CSourceObjectsPage sourceObjects_;
    CNoPropertiesPage pointsPage_;
    CNoPropertiesPage strandsPage_;
};

}  // namespace nimbrel
