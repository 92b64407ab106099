/*
 * Shows a DXF file's name and a check box for its text, working on a CLayerItem the caller passes
 * in. DoModal keeps the pointer, OnInitDialog copies the item into members, the exchange moves
 * them to the controls, and OnOK writes the choice back. Redrawing the map is left to the caller.
 */
#include "mapview/CDxfLayerDlg.h"

#include "foundation/LoadStr.h"

namespace {

DialogTemplate MakeDxfLayerTemplate()
{
    DialogTemplate t;
    t.id = CDxfLayerDlg::IDD;
    t.cx = 160;
    t.cy = 80;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Static", "File:", 0xFFFF, 6, 20, 30, 10, SS_LEFT);
    t.AddItem("Static", "", CDxfLayerDlg::IDC_FILE, 40, 20, 114, 10, SS_LEFT);
    t.AddItem("Button", "Show text", CDxfLayerDlg::IDC_SHOW_TEXT, 6, 40, 120, 12, BS_AUTOCHECKBOX | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeDxfLayerTemplate);

} // namespace

BEGIN_MESSAGE_MAP(CDxfLayerDlg, CXGDialog)
END_MESSAGE_MAP()

CDxfLayerDlg::CDxfLayerDlg(CWnd* parent) : CXGDialog(IDD, parent) {}

CDxfLayerDlg::~CDxfLayerDlg() = default;

int CDxfLayerDlg::DoModal(CLayerItem* item)
{
    m_item = item;
    return CXGDialog::DoModal();
}

BOOL CDxfLayerDlg::OnInitDialog()
{
    SetCaption("DXF Settings");
    SetHelpTopic("DXF_Layer_Manager.htm");
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    if (m_item != nullptr) {
        m_file = m_item->name;
        m_showText = m_item->showText;
    }
    // Must follow the copy above: this call is what puts m_file and m_showText into the controls.
    UpdateData(FALSE);
    return TRUE;
}

void CDxfLayerDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_SHOW_TEXT, m_showText);
    if (!dx->m_bSaveAndValidate)
        SetDlgItemText(IDC_FILE, m_file);
}

void CDxfLayerDlg::OnOK()
{
    // The item changes only after the exchange has succeeded; until then just members are touched.
    if (!UpdateData(TRUE))
        return;
    if (m_item != nullptr)
        m_item->showText = m_showText;
    CXGDialog::OnOK();
}
