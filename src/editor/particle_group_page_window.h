// CParticleGroupPageWindow: the window of the "Particle Group" page (dialog 122): name, total
// particles, recycling, the connected controllers, the recorded channels (shown, never
// edited), "Properties..." (the particle object properties of the group) and "Create Object
// Now" (the group's particle object files, with the Messages dialog when they report lines).
// Name and count are disabled while the group records. A count below 1 is refused with the
// standard range message and the focus goes back to the field.
#pragma once

#include "editor/page_window.h"
#include "editor/particle_group_page.h"
#include "files/report.h"

namespace nimbrel {

class CParticleGroupPageWindow : public CPageWindow {
public:
    static constexpr int kIdTotalParticles = 1028;
    static constexpr int kIdControllers = 1030;
    static constexpr int kIdRecycle = 1059;
    static constexpr int kIdChannelPosition = 1062;
    static constexpr int kIdChannelColor = 1063;
    static constexpr int kIdChannelFlags = 1064;
    static constexpr int kIdChannelConnections = 1213;
    static constexpr int kIdChannelSize = 1212;
    static constexpr int kIdProperties = 1151;
    static constexpr int kIdCreateObject = 1150;

    CParticleGroupPageWindow(CParticleGroupPage& page, PageWindowServices services = {});

    // The lines the last "Create Object Now" produced.
    const ReportList& LastReport() const { return lastReport_; }

protected:
    void BindControls() override {}
    void FillControls() override;
    void OnLeave(int id) override;
    void OnClicked(int id) override;
    bool FixedEnabled(int id, bool& enabled) const override;
    int ConnectionListId() const override { return kIdControllers; }

private:
    // The fields as the controls show them.
    ParticleGroupFields ReadFields() const;
    // The count field holds a whole number from 1 up; otherwise the range message, the focus
    // back on the field, and false.
    bool CheckCount();
    void OpenProperties();
    void CreateObjectNow();

    CParticleGroupPage& groups_;
    ReportList lastReport_;
};

}  // namespace nimbrel
