/*
 * Lets the user edit the profile's Omnistar station numbers, one box for each. OnInitDialog fills
 * the boxes from the profile, and OnCancel, the handler behind Close, reads them back into it, so
 * leaving the dialog is what stores the numbers. The template, DoDataExchange and OnPaint all find
 * a station's controls by adding its index to the same two base IDs.
 */
#include "gnssui/CGPSDlgRefMasks.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "gnssui/CGnssProfileStore.h"
#include "gnssui/GnssDialogSupport.h"

namespace {

DialogTemplate MakeRefMasksTemplate()
{
    DialogTemplate t;
    t.id = CGPSDlgRefMasks::IDD;
    t.cx = 164;
    t.cy = 110;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    for (int i = 0; i < CGPSDlgRefMasks::kStations; ++i) {
        CString label;
        label.Format("OmniSTAR HP Station %d", i + 1);
        // Rows are 16 units apart: the last one (i = 5) starts at 86 and its 13-unit box ends at
        // 99, inside the height of 110.
        const short y = static_cast<short>(6 + 16 * i);
        t.AddItem("Static", label, CGPSDlgRefMasks::IDC_FIRST_LABEL + static_cast<UINT>(i), 5,
            static_cast<short>(y + 2), 90, 8, SS_LEFT);
        t.AddItem("Edit", "", CGPSDlgRefMasks::IDC_FIRST_STATION + static_cast<UINT>(i), 100, y, 60, 13,
            WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    }
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeRefMasksTemplate);

} // namespace

BEGIN_MESSAGE_MAP(CGPSDlgRefMasks, CXGDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CGPSDlgRefMasks::CGPSDlgRefMasks(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CGPSDlgRefMasks::~CGPSDlgRefMasks() = default;

void CGPSDlgRefMasks::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    for (int i = 0; i < kStations; ++i)
        DDX_Control(dx, static_cast<int>(IDC_FIRST_STATION) + i, m_boxes[i]);
}

BOOL CGPSDlgRefMasks::OnInitDialog()
{
    SetCaption(LoadStr(27248, "Reference Masks"));
    SetButtonLayout(2);
    SetButton2(m_textClose, IconCancel);
    // Close takes what the boxes hold: Escape must not press it.
    SetButton2Acts();
    CXGDialog::OnInitDialog();
    CGnssProfileStore* store = GnssUiProfileStore();
    for (int i = 0; i < kStations; ++i) {
        m_boxes[i].SetActions(CPointIdEdit::ActionKeyPad, nullptr);
        CString text;
        // Zero stands for no station and leaves the box empty, as does a missing profile store.
        const int station = store != nullptr ? store->GetProfile().Omnistar[i] : 0;
        if (station != 0)
            text.Format("%d", station);
        m_boxes[i].SetWindowText(text);
    }
    return TRUE;
}

void CGPSDlgRefMasks::OnCancel()
{
    // The boxes are read before the base class closes the dialog.
    if (CGnssProfileStore* store = GnssUiProfileStore()) {
        for (int i = 0; i < kStations; ++i) {
            CString text;
            m_boxes[i].GetWindowText(text);
            store->GetProfile().Omnistar[i] = static_cast<int>(CUnitsSettings::ParseLeadingNumber(text));
        }
    }
    CXGDialog::OnCancel();
}

void CGPSDlgRefMasks::OnPaint()
{
    if (IsArrangeRequested()) {
        CRect body;
        GetClientRect(&body);
        ArrangeFrame(body);
        m_rearrange = 0;
        GnssDialogRow rows[kStations];
        for (int i = 0; i < kStations; ++i)
            rows[i] = { IDC_FIRST_LABEL + static_cast<UINT>(i), IDC_FIRST_STATION + static_cast<UINT>(i) };
        ArrangeGnssRows(this, body, rows, kStations, 60);
    }
    // Default processing must still run, or the window stays invalid and WM_PAINT keeps coming.
    Default();
}
