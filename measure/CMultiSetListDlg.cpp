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
    m_selected = nullptr;
    m_backsight = nullptr;
    m_sets.clear();
    m_backsight = AddPointSet(backsightId.IsEmpty() ? LoadStr(23214, "Bearing") : backsightId);
    m_backsight->type = "BS";
    m_backsight->saved = 1;
}

MultiSetPointSet* CMultiSetListDlg::FindSet(const CString& id) const
{
    for (const auto& set : m_sets)
        if (set && set->pointId == id)
            return set.get();
    return nullptr;
}

MultiSetPointSet* CMultiSetListDlg::AddPointSet(const CString& id)
{
    if (FindSet(id) != nullptr)
        return nullptr;
    auto set = std::make_unique<MultiSetPointSet>();
    set->pointId = id;
    set->type = "FS";
    m_sets.push_back(std::move(set));
    return m_sets.back().get();
}

int CMultiSetListDlg::AddObservation(const CString& id, const cogo_obs_rec& observation)
{
    MultiSetPointSet* set = FindSet(id.IsEmpty() ? LoadStr(23215, "Bearing") : id);
    if (set == nullptr)
        return 0;
    set->AddObservation(observation);
    return 1;
}

CString CMultiSetListDlg::GetMeasurePointId() const
{
    return m_selected != nullptr ? m_selected->pointId : m_pointIdText;
}

BOOL CMultiSetListDlg::OnInitDialog()
{
    SetCaption(LoadStr(23201, "MultiSet Point List"));
    return CXGDialog::OnInitDialog();
}
