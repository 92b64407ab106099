#include "stakeout/CStakeBar.h"

#include "foundation/UnitsSettings.h"
#include "foundation/cogo_point.h"
#include "measure/CSetupManager.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

#include <cstring>

namespace {

DialogTemplate MakeStakeBarTemplate()
{
    return MakeNamedBarTemplate(CStakeBar::IDD, "Stake");
}
KW_REGISTER_DIALOG_TEMPLATE(MakeStakeBarTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CStakeBar, CXGToolbar)

void CStakeBar::UpdatePosition(double north, double east, double elevation, double speed, double heading)
{
    m_north = north;
    m_east = east;
    m_elevation = elevation;
    m_speed = speed;
    m_heading = heading;
    ++m_updates;
}

int CStakeBar::ShowStakingResults(const cogo_point_rec* point)
{
    CMessageDlg box("Staking Results");
    box.SetButton1("Save Point and Raw Data");
    box.SetButton3("Save Raw Data");
    CString text;
    if (point != nullptr) {
        CKestrelwickApp* app = GetApp();
        CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
        auto distance = [units](double value) {
            return units != nullptr ? units->FormatDistance(value, 0, 0, 0, -1) : CString();
        };
        text.Format("N %s\nE %s\nEL %s", distance(point->north).c_str(), distance(point->east).c_str(),
            distance(point->elevation).c_str());
    }
    const int answer = box.ShowThreeButtons(text, 1);
    return answer == 1 ? 0 : answer == static_cast<int>(CXGDialog::IdButton3) ? 1 : 2;
}

void CStakeBar::PrepareStakedPoint(cogo_point_rec* point)
{
    CKestrelwickApp* app = GetApp();
    if (point == nullptr || app == nullptr)
        return;
    app->GetSetupManager()->GetCurrentPointId(point->id);
    const CString description = app->GetCurrentDescription();
    std::memset(point->code, 0, sizeof point->code);
    std::strncpy(point->code, description.c_str(), sizeof point->code - 1);
}
