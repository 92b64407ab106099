/*
 * Shows an image layer's file, size and two corners as read-only text and lets its opacity be
 * edited. DoModal keeps the caller's item, OnInitDialog formats its numbers into strings, and
 * DoDataExchange fills the controls and reads the opacity back. OnOK writes only the opacity to
 * the item; the texture in the scene is not touched here, so the caller has to define it again.
 */
#include "mapview/CImageLayerDlg.h"

#include "foundation/UnitsSettings.h"
#include "platform/base/NumberText.h"
#include "shell/KestrelwickApp.h"

namespace {

DialogTemplate MakeImageLayerTemplate()
{
    DialogTemplate t;
    t.id = CImageLayerDlg::IDD;
    t.cx = 160;
    t.cy = 130;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.AddItem("Static", "File:", 0xFFFF, 6, 20, 40, 10, SS_LEFT);
    t.AddItem("Static", "", CImageLayerDlg::IDC_FILE, 50, 20, 104, 10, SS_LEFT);
    t.AddItem("Static", "Size:", 0xFFFF, 6, 32, 40, 10, SS_LEFT);
    t.AddItem("Static", "", CImageLayerDlg::IDC_IMAGE_SIZE, 50, 32, 104, 10, SS_LEFT);
    t.AddItem("Static", "NW North:", 0xFFFF, 6, 44, 40, 10, SS_LEFT);
    t.AddItem("Static", "", CImageLayerDlg::IDC_NW_NORTH, 50, 44, 104, 10, SS_LEFT);
    t.AddItem("Static", "NW East:", 0xFFFF, 6, 56, 40, 10, SS_LEFT);
    t.AddItem("Static", "", CImageLayerDlg::IDC_NW_EAST, 50, 56, 104, 10, SS_LEFT);
    t.AddItem("Static", "SE North:", 0xFFFF, 6, 68, 40, 10, SS_LEFT);
    t.AddItem("Static", "", CImageLayerDlg::IDC_SE_NORTH, 50, 68, 104, 10, SS_LEFT);
    t.AddItem("Static", "SE East:", 0xFFFF, 6, 80, 40, 10, SS_LEFT);
    t.AddItem("Static", "", CImageLayerDlg::IDC_SE_EAST, 50, 80, 104, 10, SS_LEFT);
    t.AddItem("Static", "Opacity", 0xFFFF, 6, 98, 40, 10, SS_LEFT);
    t.AddItem("Edit", "", CImageLayerDlg::IDC_OPACITY, 50, 96, 50, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("msctls_updown32", "", CImageLayerDlg::IDC_SPIN, 100, 96, 10, 14,
        UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeImageLayerTemplate);

// Formats a coordinate through the project's units settings; with no app or no settings it falls
// back to fixed text with three decimals, so the dialog still has something to show.
CString Distance(double value)
{
    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
    if (units == nullptr) {
        return CString(FixedText(value, 3));
    }
    return units->FormatDistance(value, 0, 0, 0, -1);
}

} // namespace

BEGIN_MESSAGE_MAP(CImageLayerDlg, CXGDialog)
END_MESSAGE_MAP()

CImageLayerDlg::CImageLayerDlg(CWnd* parent) : CXGDialog(IDD, parent) {}

CImageLayerDlg::~CImageLayerDlg() = default;

int CImageLayerDlg::DoModal(CLayerItem* item)
{
    m_item = item;
    return CXGDialog::DoModal();
}

BOOL CImageLayerDlg::OnInitDialog()
{
    SetCaption("Image Settings");
    SetHelpTopic("DXF_Layer_Manager.htm");
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    // Both controls must be attached before SetBuddy, which needs the edit's window. The range
    // equals the one DoDataExchange checks, so the arrows cannot step to a value that OK refuses.
    m_opacityBox.SubclassDlgItem(IDC_OPACITY, this);
    m_spin.SubclassDlgItem(IDC_SPIN, this);
    m_spin.SetBuddy(&m_opacityBox);
    m_spin.SetRange(0, 100);
    m_opacityBox.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    // Without an item the texts stay empty and the opacity keeps its default of 100.
    if (m_item != nullptr) {
        m_file = m_item->name;
        m_opacity = m_item->opacity;
        m_size.Format("%d x %d", m_item->width, m_item->height);
        m_nwNorth = Distance(m_item->northWestNorth);
        m_nwEast = Distance(m_item->northWestEast);
        m_seNorth = Distance(m_item->southEastNorth);
        m_seEast = Distance(m_item->southEastEast);
    }
    UpdateData(FALSE);
    return TRUE;
}

void CImageLayerDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_OPACITY, m_opacity);
    // Has to follow the DDX call of the same control: a failed check puts the focus back on the
    // control the exchange handled last.
    DDV_MinMaxInt(dx, m_opacity, 0, 100);
    if (!dx->m_bSaveAndValidate) {
        SetDlgItemText(IDC_FILE, m_file);
        SetDlgItemText(IDC_IMAGE_SIZE, m_size);
        SetDlgItemText(IDC_NW_NORTH, m_nwNorth);
        SetDlgItemText(IDC_NW_EAST, m_nwEast);
        SetDlgItemText(IDC_SE_NORTH, m_seNorth);
        SetDlgItemText(IDC_SE_EAST, m_seEast);
    }
}

void CImageLayerDlg::OnOK()
{
    // An opacity outside 0 to 100 is refused by the exchange and the
    // dialog stays open with the item unchanged.
    if (!UpdateData(TRUE))
        return;
    if (m_item != nullptr)
        m_item->opacity = m_opacity;
    CXGDialog::OnOK();
}
