#include "measure/CMultiSetListDlg.h"

#include "foundation/LoadStr.h"

namespace {

DialogTemplate MakeMultiSetListTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CMultiSetListDlg::IDD);
    t.cx = 160;
    t.cy = 120;
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeMultiSetListTemplate);

} // namespace

CMultiSetListDlg::CMultiSetListDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CMultiSetListDlg::~CMultiSetListDlg() = default;

void CMultiSetListDlg::BeginSets(const CString& backsightId)
{
    m_backsightId = backsightId;
    m_measurePointId.Empty();
    m_observations.clear();
}

void CMultiSetListDlg::AddObservation(const CString& id, const cogo_obs_rec& observation)
{
    m_observations.emplace_back(id, observation);
}

BOOL CMultiSetListDlg::OnInitDialog()
{
    SetCaption(LoadStr(26302, "Multi-Set Point List"));
    return CXGDialog::OnInitDialog();
}
