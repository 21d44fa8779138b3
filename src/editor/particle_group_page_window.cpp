// The particle group page window: committing the fields, the channels, the particle object
// properties and "Create Object Now".
#include "editor/particle_group_page_window.h"

#include <limits>

#include "editor/messages_dialog.h"
#include "editor/particle_group_files.h"
#include "editor/particle_group_item.h"
#include "editor/particle_object_dialog.h"
#include "platform/ui/dialog_data.h"
#include "resources/particle_group_page.h"

namespace nimbrel {

namespace {

struct ChannelBox {
    int id;
    uint32_t bit;
};
constexpr ChannelBox kChannelBoxes[] = {
    {CParticleGroupPageWindow::kIdChannelPosition, kChannelPosition},
    {CParticleGroupPageWindow::kIdChannelColor, kChannelColour},
    {CParticleGroupPageWindow::kIdChannelFlags, kChannelFlags},
    {CParticleGroupPageWindow::kIdChannelConnections, kChannelLinks},
    {CParticleGroupPageWindow::kIdChannelSize, kChannelSize},
};

}  // namespace

CParticleGroupPageWindow::CParticleGroupPageWindow(CParticleGroupPage& page, PageWindowServices services)
    : CPageWindow(kParticleGroupPageTemplate, page, std::move(services)), groups_(page)
{
}

void CParticleGroupPageWindow::FillControls()
{
    const ParticleGroupFields f = groups_.Fields();
    SetDlgItemText(kIdName, f.name);
    SetDlgItemText(kIdTotalParticles, f.totalParticles);
    CheckDlgButton(kIdRecycle, f.recycle ? 1 : 0);
    for (const ChannelBox& c : kChannelBoxes) CheckDlgButton(c.id, (f.channels & c.bit) ? 1 : 0);
}

bool CParticleGroupPageWindow::FixedEnabled(int id, bool& enabled) const
{
    for (const ChannelBox& c : kChannelBoxes) {
        if (c.id == id) {
            enabled = false;
            return true;
        }
    }
    if (id == kIdName || id == kIdTotalParticles) {
        enabled = groups_.Fields().nameAndCountEnabled;
        return true;
    }
    return false;
}

ParticleGroupFields CParticleGroupPageWindow::ReadFields() const
{
    ParticleGroupFields f;
    f.name = NameFieldText();
    f.totalParticles = GetDlgItemText(kIdTotalParticles);
    f.recycle = IsDlgButtonChecked(kIdRecycle) != 0;
    return f;
}

bool CParticleGroupPageWindow::CheckCount()
{
    unsigned count = 0;
    return ReadUnsignedField(*this, kIdTotalParticles, count, 1, std::numeric_limits<uint32_t>::max());
}

void CParticleGroupPageWindow::OnLeave(int id)
{
    if (!groups_.ActiveGroup()) return;
    if (id == kIdTotalParticles) {
        if (CheckCount()) groups_.CommitCountField(ReadFields());
    } else if (id == kIdName) {
        // A refused count stays in its field until it is left again; the name is stored anyway.
        groups_.Commit(ReadFields());
    } else {
        return;
    }
    // Renaming may have made the name unique.
    SetDlgItemText(kIdName, groups_.Fields().name);
}

void CParticleGroupPageWindow::OnClicked(int id)
{
    if (!groups_.ActiveGroup()) return;
    switch (id) {
    case kIdRecycle:
        if (groups_.Commit(ReadFields()) != CParticleGroupPage::CommitResult::kCommitted)
            CheckDlgButton(kIdRecycle, groups_.Fields().recycle ? 1 : 0);
        SetDlgItemText(kIdName, groups_.Fields().name);
        break;
    case kIdProperties: OpenProperties(); break;
    case kIdCreateObject: CreateObjectNow(); break;
    default: break;
    }
}

void CParticleGroupPageWindow::OpenProperties()
{
    CParticleGroup* group = groups_.ActiveGroup();
    const std::string objects = Services().objectsDirectory ? Services().objectsDirectory() : std::string();
    CParticleObjectDialog dialog(group->ObjectSettings(), objects, this);
    groups_.ParticleObjectPropertiesClosed(dialog.DoModal() == kIdOk);
    Refresh();
}

void CParticleGroupPageWindow::CreateObjectNow()
{
    const CParticleGroup* group = groups_.ActiveGroup();
    const std::string directory = Services().outputDirectory ? Services().outputDirectory() : std::string(".");
    lastReport_.clear();
    CreateGroupObjects(*group, directory, lastReport_);
    ShowMessages(lastReport_, *this);
}

}  // namespace nimbrel
