#include "measure/COccupyRoomDlg.h"

#include "foundation/LoadStr.h"

namespace {

DialogTemplate MakeOccupyRoomTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(COccupyRoomDlg::IDD);
    t.cx = 160;
    t.cy = 120;
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeOccupyRoomTemplate);

} // namespace

COccupyRoomDlg::COccupyRoomDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

COccupyRoomDlg::~COccupyRoomDlg() = default;

int COccupyRoomDlg::AddObservation(const cogo_obs_rec* observation, int reset)
{
    if (reset == 1) {
        m_count = 0;
        return 0;
    }
    if (observation != nullptr) {
        // A third observation starts a new pair.
        if (m_count >= 2)
            m_count = 0;
        m_observations[m_count++] = *observation;
    }
    return m_count == 2 ? 1 : 0;
}

BOOL COccupyRoomDlg::OnInitDialog()
{
    SetCaption(LoadStr(26301, "Occupy Room"));
    return CXGDialog::OnInitDialog();
}
