/*
 * Polls the connected receiver for its status and shows the answer in a table. Asking and showing
 * are separate steps of UpdateValues: a tick may send the question, but the rows are filled from
 * whatever record the controller holds then, so an answer can appear some ticks later. The first
 * usable record creates the rows and later ones only replace the values.
 */
#include "gnssui/CGPSDlgInfo.h"

#include "foundation/LoadStr.h"
#include "gnss/CGnssController.h"
#include "gnss/CGnssReceiver.h"
#include "gnssui/CGnssProfileStore.h"

namespace {

DialogTemplate MakeSensorInfoTemplate()
{
    return GnssGridDialogTemplate(CGPSDlgInfo::IDD, 186, 90);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSensorInfoTemplate);

constexpr int kStatusQuery = 0;

// Ticks until the status is asked again; 0 asks on the next tick.
int g_statusCountdown = 0;

} // namespace

IMPLEMENT_DYNCREATE(CGPSDlgInfo, CGnssInfoGridDlg)

BEGIN_MESSAGE_MAP(CGPSDlgInfo, CGnssInfoGridDlg)
ON_WM_KILLFOCUS()
ON_WM_SETFOCUS()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CGPSDlgInfo::CGPSDlgInfo(CWnd* parent)
    : CGnssInfoGridDlg(IDD, parent)
{
}

CGPSDlgInfo::~CGPSDlgInfo() = default;

int CGPSDlgInfo::GetStatusCountdown()
{
    return g_statusCountdown;
}

void CGPSDlgInfo::SetStatusCountdown(int ticks)
{
    g_statusCountdown = ticks;
}

void CGPSDlgInfo::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
}

BOOL CGPSDlgInfo::OnInitDialog()
{
    SetCaption(LoadStr(26706, "Sensor Information"));
    SetHelpTopic("GPS_Sensor_Information.htm");
    SetButtonLayout(2);
    SetButton2(m_textOk, IconOk);
    CXGDialog::OnInitDialog();
    SetupGnssInfoGrid(m_grid);
    // Four ticks a second; the countdown in UpdateValues stretches the status question to one in
    // about 7.75 seconds.
    SetTimer(1, 250, nullptr);
    return TRUE;
}

void CGPSDlgInfo::OnOK()
{
    CXGDialog::OnOK();
}

void CGPSDlgInfo::OnCancel()
{
    CXGDialog::OnCancel();
}

void CGPSDlgInfo::UpdateValues()
{
    // At 0 the question goes out and the count becomes 30; thirty ticks bring it back to 0 and the
    // next one asks again.
    if (g_statusCountdown == 0) {
        // The answer reaches the record through the receiver's threads.
        m_queries.Ask(kStatusQuery, [](CGnssReceiver& receiver) { return receiver.QueryStatus(); });
        g_statusCountdown = 30;
    } else {
        --g_statusCountdown;
    }
    CGnssController* controller = GnssUiController();
    CGnssProfileStore* store = GnssUiProfileStore();
    if (controller == nullptr || store == nullptr || controller->GetData(m_data) != 1
        || m_data.UpdateKind != 1)
        return;
    const GnssCurrentProfile& current = *store->GetCurrentProfile();
    const bool first = m_firstFill == 1;
    if (first) {
        const int row = m_grid.InsertRow(LoadStr(26708, "Sensor Model"));
        m_grid.SetItemText(row, 1, current.Profile.GNSSModel);
    }
    // Row 0 holds the model, so the texts start at 1. The number rises only for named captions: if
    // just the first and third have names, they take rows 1 and 2.
    int row = 1;
    auto show = [&](const char* caption, const CString& value) {
        if (caption[0] == 0)
            return;
        if (first)
            m_grid.InsertRow(caption);
        SetGnssCellText(m_grid, row, 1, value);
        ++row;
    };
    const CGnssStatus& status = *m_data.GetStatus();
    for (int i = 0; i < 6; ++i)
        show(current.Model.SensorCaptions[i], status.Sensor[i]);
    for (int i = 0; i < 3; ++i)
        show(current.Model.PowerCaptions[i], status.Power[i]);
    if (first) {
        m_grid.SetColumnWidth(0, 120);
        m_grid.SetColumnWidth(1, 5);
        ExpandLastGnssColumn(m_grid);
        if (m_grid.GetSafeHwnd() != nullptr)
            m_grid.Invalidate();
    }
    // Cleared only after a full pass, so the early returns above leave the row creation to a later
    // tick.
    m_firstFill = 0;
}
