/*
 * Lets the user pick a mount point from the list an NTRIP caster sends. Opening the dialog makes
 * the receiver fetch the sourcetable into m_data, and FillList then turns it into grid rows that
 * remember their table index. OnOK leads from the highlighted row back to the entry, checks its
 * name, hands it to the receiver through ApplyEntry and, once that succeeds, stores it in the
 * profile. The filling and selecting steps rely on m_data, so they make sense only after a
 * successful retrieval.
 */
#include "gnssui/CGPSDlgNTRIP.h"

#include "foundation/LoadStr.h"
#include "gnss/CGnssController.h"
#include "gnss/CGnssReceiver.h"
#include "gnssui/CGnssProfileStore.h"
#include "gnssui/GnssDialogSupport.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

namespace {

// The Link Information dialog's template (the same id), registered here as
// well so that this dialog stands without that one.
DialogTemplate MakeNtripTemplate()
{
    return GnssGridDialogTemplate(CGPSDlgNTRIP::IDD, 211, 205);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeNtripTemplate);

// The order is that of the cases in CellText; a column added or moved here has to change there as
// well.
const char* const kHeadings[CGPSDlgNTRIP::ColumnCount]
    = { "Mount Point", "Identifier", "Format", "Format Details", "Carrier", "System", "Network", "Country",
          "Latitude", "Longitude", "NMEA Req", "Solution" };

// The correction type of a format class (0: left as it is).
int CorrectionTypeOfClass(int formatClass)
{
    // For instance, an entry of class 3 sets correction type 11, while class 4 gives 0 and
    // ApplyEntry keeps the profile's type.
    switch (formatClass) {
    case 1:
        return 7;
    case 2:
        return 8;
    case 3:
        return 11;
    default:
        return 0;
    }
}

void SaveSettings()
{
    if (CKestrelwickApp* app = GetApp())
        app->SaveSettings();
}

} // namespace

IMPLEMENT_DYNCREATE(CGPSDlgNTRIP, CXGDialog)

BEGIN_MESSAGE_MAP(CGPSDlgNTRIP, CXGDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CGPSDlgNTRIP::CGPSDlgNTRIP(CWnd* parent)
    : CXGDialog(IDD, parent)
    , m_controller(GnssUiController())
{
    // Names the grid as the content of the frame; OnPaint places it there.
    SetBodyWindow(&m_grid);
}

CGPSDlgNTRIP::~CGPSDlgNTRIP() = default;

void CGPSDlgNTRIP::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
}

BOOL CGPSDlgNTRIP::OnInitDialog()
{
    SetCaption("NTRIP Sourcetable");
    SetButtonLayout(1);
    SetButton1("Select Highlighted", 0);
    SetButton2(m_textClose, IconCancel);
    CXGDialog::OnInitDialog();
    // Only the answer 1 leaves a table in m_data. With any other the dialog ends at once, since
    // FillList and ReportUnusableRecords use the table without a test for null.
    if (RetrieveSourceTable() == 1) {
        FillList();
        ReportUnusableRecords();
    } else
        EndDialog(IDCANCEL);
    return TRUE;
}

void CGPSDlgNTRIP::OnPaint()
{
    if (IsArrangeRequested() && GetSafeHwnd() != nullptr) {
        PlaceGnssGrid(*this, m_grid, 1, false);
        m_rearrange = 0;
    }
    CXGDialog::OnPaint();
}

int CGPSDlgNTRIP::RetrieveSourceTable()
{
    // Without a controller or a receiver the answer is 0, which OnInitDialog treats like a failed
    // retrieval.
    CGnssReceiver* receiver = m_controller != nullptr ? m_controller->GetReceiver() : nullptr;
    if (receiver == nullptr)
        return 0;
    // Details are requested by default. The request drops to 0 only when the receiver can supply
    // them and the user does not agree to the wait.
    int request = 1;
    if (receiver->CanRetrieveMountpointDetails() == 1) {
        CMessageDlg box(GetCaption(), this);
        if (box.AskYesNo("Retrieve mountpoint details? This process can be slow for large source-tables.")
            != 1)
            request = 0;
    }
    // Has to be set before the job runs, because RunJob takes nothing but the job number.
    receiver->SetSourceTableRequest(request);
    const int answer = receiver->RunJob(5);
    if (answer == 1)
        m_controller->GetData(m_data);
    return answer;
}

// Turns one field of an entry into display text. Codes outside the known ones give an empty cell:
// a Carrier of 1 reads "RTK L1", a Carrier of 3 nothing.
CString CGPSDlgNTRIP::CellText(const CNtripSource& entry, int column)
{
    switch (column) {
    case 0:
        return entry.Mountpoint;
    case 1:
        return entry.Identifier;
    case 2:
        return entry.Format;
    case 3:
        return entry.FormatDetails;
    case 4:
        return entry.Carrier == 0 ? "DGPS"
            : entry.Carrier == 1  ? "RTK L1"
            : entry.Carrier == 2  ? "RTK L1&L2"
                                  : "";
    case 5:
        return entry.NavSystem;
    case 6:
        return entry.Network;
    case 7:
        return entry.Country;
    case 8:
        // A latitude or longitude of exactly 0 is shown as an empty cell instead of a coordinate.
        return entry.Latitude == 0 ? CString() : GnssFormatLatitude(entry.Latitude);
    case 9:
        return entry.Longitude == 0 ? CString() : GnssFormatLongitude(entry.Longitude);
    case 10:
        return entry.Nmea == 0 ? "No" : entry.Nmea == 1 ? "Yes" : "";
    case 11:
        return entry.Solution == 0 ? "Single Base" : entry.Solution == 1 ? "Network" : "";
    default:
        return CString();
    }
}

void CGPSDlgNTRIP::FillList()
{
    const CNtripSourceTable& table = *m_data.GetSourceTable();
    // Drawing is off while the cells are filled, so a long table is not repainted for each one.
    m_grid.SetRedraw(FALSE);
    m_grid.DeleteAllItems();
    m_grid.SetColumnCount(ColumnCount);
    // Row 0 holds the headings, so entry i stands in row i + 1: five entries need six rows.
    m_grid.SetRowCount(table.GetCount() + 1);
    m_grid.SetFixedRowCount(1);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetListMode(TRUE);
    m_grid.EnableSelection(TRUE);
    m_grid.SetEditable(FALSE);
    m_grid.SetHeaderSort(FALSE);
    m_grid.SetFixedRowSelection(FALSE);
    m_grid.SetFixedColumnSelection(FALSE);
    for (int col = 0; col < ColumnCount; ++col)
        m_grid.SetItemText(0, col, kHeadings[col]);
    for (int i = 0; i < table.GetCount(); ++i) {
        const CNtripSource& entry = *table.GetAt(i);
        // OnOK reads this index to find the entry, so the choice does not depend on parsing the
        // cell texts.
        m_grid.SetItemData(i + 1, 0, i);
        for (int col = 0; col < ColumnCount; ++col)
            m_grid.SetItemText(i + 1, col, CellText(entry, col));
    }
    m_grid.SetRedraw(TRUE, TRUE);
    // The grid may not have a window yet when OnInitDialog fills it.
    if (m_grid.GetSafeHwnd() != nullptr)
        m_grid.Invalidate();
}

void CGPSDlgNTRIP::ReportUnusableRecords()
{
    const int unusable = m_data.GetSourceTable()->GetUnusableCount();
    // Records that could not be read are missing from the grid; the user is told so only when
    // there are some.
    if (unusable == 0)
        return;
    CString text;
    if (unusable == 1)
        text = "1 sourcetable record could not be read and is not listed.";
    else
        text.Format("%d sourcetable records could not be read and are not listed.", unusable);
    CMessageDlg box(GetCaption(), this);
    box.ShowContinue(text);
}

void CGPSDlgNTRIP::OnOK()
{
    const CCellRange range = m_grid.GetSelectedCellRange();
    // Covers both an empty selection and the heading row; the dialog stays open. If several rows
    // are selected, the topmost counts.
    if (range.GetMinRow() < 1 || range.GetMaxRow() < 1)
        return;
    const CNtripSource* entry
        = m_data.GetSourceTable()->GetAt(static_cast<int>(m_grid.GetItemData(range.GetMinRow(), 0)));
    CGnssProfileStore* store = GnssUiProfileStore();
    if (entry == nullptr || store == nullptr)
        return;
    // The name goes into the caster request as the caster sent it (the
    // receiver's driver refuses one its commands cannot carry), and the
    // profile holds at most 99 bytes of it.
    const CString& name = entry->CasterMountpoint;
    CString problem = GnssMountpointProblem(name);
    if (problem.IsEmpty() && name.GetLength() > 99)
        problem = "The mount point name is longer than 99 characters.";
    // Tested last, so that an empty name gets this message whatever the earlier check reported.
    if (name.IsEmpty())
        problem = "The entry names no mount point.";
    if (!problem.IsEmpty()) {
        CMessageDlg box(GetCaption(), this);
        box.ShowOk(problem);
        return;
    }
    // The receiver has to accept the mount point first. On any answer but 1 the profile's mount
    // point, format and NMEA setting keep their former values and the dialog stays open.
    if (ApplyEntry(*entry) != 1)
        return;
    GnssProfile& profile = store->GetProfile();
    GnssSetText(profile.NTRIPMountpoint, name);
    profile.NTRIPFormat = entry->FormatClass;
    profile.NTRIPNMEA = entry->Nmea;
    SaveSettings();
    CString text;
    // The message shows the display form, Mountpoint, whereas the receiver and the profile get
    // CasterMountpoint.
    text.Format("The mount point '%s' has been selected.", entry->Mountpoint.c_str());
    CMessageDlg box(GetCaption(), this);
    box.ShowContinue(text);
    CXGDialog::OnOK();
}

void CGPSDlgNTRIP::OnCancel()
{
    CXGDialog::OnCancel();
}

int CGPSDlgNTRIP::ApplyEntry(const CNtripSource& entry)
{
    CGnssReceiver* receiver = m_controller != nullptr ? m_controller->GetReceiver() : nullptr;
    CGnssProfileStore* store = GnssUiProfileStore();
    if (receiver == nullptr || store == nullptr)
        return 0;
    if (const int type = CorrectionTypeOfClass(entry.FormatClass); type != 0) {
        // The type is stored and saved before the receiver's job runs, whatever that job answers.
        store->GetProfile().CorrectionType = type;
        SaveSettings();
    }
    // The job has no arguments for the mount point, so it must be set on the receiver beforehand.
    receiver->SetMountpoint(entry.CasterMountpoint, entry.FormatClass, entry.Nmea);
    return receiver->RunJob(6);
}
