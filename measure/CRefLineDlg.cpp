#include "measure/CRefLineDlg.h"

#include "foundation/LoadStr.h"

namespace {

DialogTemplate MakeRefLineTemplate()
{
    return MakeEmptyDialogTemplate(CRefLineDlg::IDD);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeRefLineTemplate);

} // namespace

CRefLineDlg::CRefLineDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

BOOL CRefLineDlg::OnInitDialog()
{
    SetCaption(LoadStr(28316, "Ref Line"));
    return CXGDialog::OnInitDialog();
}

void CRefLineDlg::Reset()
{
    m_stakeIndex = 0;
    m_firstObserved = 0;
    m_secondObserved = 0;
}

void CRefLineDlg::SetObservation(cogo_obs_rec observation)
{
    if (m_stakeIndex == 0) {
        m_stakes[0] = observation;
        m_firstObserved = 1;
        m_stakeIndex = 1;
    } else {
        m_stakes[1] = observation;
        m_secondObserved = 1;
    }
    ShowModeless(1);
}
