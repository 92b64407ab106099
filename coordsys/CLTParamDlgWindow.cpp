// The window side of the local transformation: the parameters grid, its
// three buttons and the raw records written when the parameters change.
#include "coordsys/CLTPairsDlg.h"
#include "coordsys/CLTParamDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_values.h"
#include "gnss/CGnssController.h"
#include "gnss/CGnssData.h"
#include "measure/CSetupManager.h"
#include "platform/grid/GridCtrl.h"
#include "records/CFigureDatabase.h"
#include "records/CRawFile.h"
#include "records/RecordedSettingChange.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2Setup.h"
#include "ui/GridExtensions.h"
#include "ui/ToolButton.h"

#include <algorithm>
#include <cstdio>

namespace {

// The buttons carry no titles here and the grid is absent; OnInitDialog supplies both, and LayOut
// replaces these positions. The IDs must stay those that OnInitDialog uses to attach its buttons.
DialogTemplate MakeParametersTemplate()
{
    DialogTemplate t;
    t.id = CLTParamDlg::IDD;
    t.cx = 160;
    t.cy = 150;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Button", "", CLTParamDlg::IdCalcScale, 1, 1, 52, 16, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "", CLTParamDlg::IdAdjustPoints, 54, 1, 52, 16, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "", CLTParamDlg::IdModifyPoints, 107, 1, 52, 16, BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeParametersTemplate);

// The rows of the grid: label and how the value is shown.
enum class Shown { Distance, Angle, Scale, Slope };
// The member pointer lets FillList read and OnEndEdit write the same field through one table, so a
// label cannot drift away from its value.
struct Row {
    UINT textId;
    const char* label;
    double LTParameters::*value;
    Shown shown;
};
// The index in this table is the row number in the grid. The count of 9 is repeated in
// OnInitDialog, FillList and OnEndEdit, and all of them have to change with it.
const Row kRows[9] = {
    { 23020, "Origin North", &LTParameters::origin_north, Shown::Distance },
    { 23021, "Origin East", &LTParameters::origin_east, Shown::Distance },
    { 23022, "Trans North", &LTParameters::translation_north, Shown::Distance },
    { 23023, "Trans East", &LTParameters::translation_east, Shown::Distance },
    { 23024, "Rotation", &LTParameters::rotation, Shown::Angle },
    { 23025, "Scale", &LTParameters::scale, Shown::Scale },
    { 23026, "Trans Height", &LTParameters::vertical_constant, Shown::Distance },
    { 23027, "Slope North", &LTParameters::slope_north, Shown::Slope },
    { 23028, "Slope East", &LTParameters::slope_east, Shown::Slope },
};

} // namespace

IMPLEMENT_DYNAMIC(CLTParamDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CLTParamDlg, CXGDialog)
ON_BN_CLICKED(CLTParamDlg::IdCalcScale, OnCalcScale)
ON_BN_CLICKED(CLTParamDlg::IdAdjustPoints, OnAdjustPoints)
ON_BN_CLICKED(CLTParamDlg::IdModifyPoints, OnModifyPoints)
ON_NOTIFY(GVN_ENDLABELEDIT, CLTParamDlg::IdGrid, OnEndEdit)
ON_WM_PAINT()
END_MESSAGE_MAP()

CToolButton* CLTParamDlg::GetToolButton(UINT id) const
{
    // The result is also null for a known ID until OnInitDialog has created the buttons.
    switch (id) {
    case IdCalcScale: return m_calcScale.get();
    case IdAdjustPoints: return m_adjustPoints.get();
    case IdModifyPoints: return m_modifyPoints.get();
    default: return nullptr;
    }
}

BOOL CLTParamDlg::OnInitDialog()
{
    SetCaption(LoadStr(23018, "GPS Local Transformation"));
    SetButtonLayout(2);
    SetButton2(m_textClose);
    SetHelpTopic("transformation_setup.htm");
    CXGDialog::OnInitDialog();

    // The size is only a placeholder until LayOut runs. Column 0 is fixed and holds the labels,
    // which leaves column 1 for the values.
    m_grid = std::make_unique<CGridCtrl>();
    m_grid->Create(CRect(0, 0, 10, 10), this, IdGrid);
    m_grid->SetColumnCount(2);
    m_grid->SetRowCount(9);
    m_grid->SetFixedColumnCount(1);
    m_grid->SetEditable(TRUE);
    m_grid->SetColumnWidth(0, 100);
    for (int row = 0; row < 9; ++row)
        m_grid->SetItemText(row, 0, LoadStr(kRows[row].textId, kRows[row].label));

    struct Button {
        std::unique_ptr<CToolButton>* button;
        UINT id, textId;
        const char* text;
    };
    // Each entry points at the owning member, so that one loop can create the button, attach it to
    // the template's control and title it.
    const Button buttons[3] = {
        { &m_calcScale, IdCalcScale, 23029, "Calc Scale (GPS)" },
        { &m_adjustPoints, IdAdjustPoints, 23030, "Adjust Points" },
        { &m_modifyPoints, IdModifyPoints, 23031, "Modify Calibration Points" },
    };
    for (const Button& b : buttons) {
        *b.button = std::make_unique<CToolButton>();
        (*b.button)->SubclassDlgItem(b.id, this);
        (*b.button)->SetWindowText(LoadStr(b.textId, b.text));
        (*b.button)->Configure(this, b.id, 0, "", FALSE, FALSE, 13, FALSE);
    }
    return TRUE;
}

void CLTParamDlg::Refresh()
{
    CKestrelwickApp* app = GetApp();
    if (app != nullptr) {
        // The settings record may be another one than at the last showing, so the pointer is set
        // again even if already bound. The lock must be released before FillList, which takes it
        // too.
        std::lock_guard lock(m_lock);
        m_parameters = &app->GetJobSettings()->localization;
    }
    // The null tests let this run before the window and its buttons exist.
    if (m_calcScale != nullptr)
        m_calcScale->EnableWindow(app != nullptr && app->GetGnssController()->IsConnected() ? TRUE : FALSE);
    FillList();
    if (m_modifyPoints != nullptr && m_modifyPoints->IsWindowVisible())
        m_modifyPoints->SetFocus();
}

void CLTParamDlg::FillList()
{
    LTParameters* p = GetParameters();
    if (m_grid == nullptr || p == nullptr)
        return;
    CUnitsSettings* units = GetApp()->GetUnitsSettings();
    LTParameters values;
    {
        // Values are copied under the lock and formatted after it, so Transform on the GNSS thread
        // does not wait for text and grid work.
        std::lock_guard lock(m_lock);
        values = *p;
    }
    for (int row = 0; row < 9; ++row) {
        const double value = values.*kRows[row].value;
        CString text;
        switch (kRows[row].shown) {
        case Shown::Distance: text = units->FormatDistance(value, 0, 0, 0, -1); break;
        case Shown::Angle: text = units->FormatAngle(value, 0, 0, 0, -1); break;
        // Ten decimals, because the scale multiplies whole distances: one unit in the tenth
        // decimal changes 100000 by 0.00001.
        case Shown::Scale: text.Format("%.10f", value); break;
        case Shown::Slope:
            text.Format("%.5f", cogo_shown_value(value, 5));
            break;
        }
        m_grid->SetItemText(row, 1, text);
    }
    m_grid->Invalidate();
}

void CLTParamDlg::OnEndEdit(NMHDR* header, LRESULT* result)
{
    auto* info = reinterpret_cast<GV_DISPINFO*>(header);
    // The grid is refilled from the parameters: the typed text itself is
    // never kept.
    *result = -1;
    const int row = info->item.row;
    if (info->item.col != 1 || row < 0 || row >= 9 || GetParameters() == nullptr)
        return;
    // Cells show rounded values, so storing an untouched text would lose digits: a slope of
    // 0.0000123 is shown as 0.00001 and would be read back as that.
    if (!GridEditChangesCell(m_grid.get(), header))
        return;
    // Typed values are taken as they stand: distances in the project unit
    // without conversion (a unit suffix is ignored), the rotation through
    // the angle parser.
    const CString& text = info->item.strText;
    const double value = kRows[row].shown == Shown::Angle ? GetApp()->GetUnitsSettings()->ParseAngle(text, 0, 0)
                                                          : CUnitsSettings::ParseLeadingNumber(text);
    // Saves the old values for RecordParameters, so it has to precede the write, and it must stay
    // outside the lock below because it locks the same mutex.
    BeginChange();
    {
        std::lock_guard lock(m_lock);
        m_parameters->*kRows[row].value = value;
    }
    // Shows the stored value in the grid's own format in place of whatever was typed.
    FillList();
}

void CLTParamDlg::OnCalcScale()
{
    CGnssController* gnss = GetApp()->GetGnssController();
    if (gnss->IsConnected() == 0)
        return;
    CGnssData data;
    // A solution of Type 2 is refused just like missing data, and both end in the message at the
    // bottom.
    if (gnss->GetData(data) == 1 && data.GetSolution()->Type != 2) {
        const CGnssSolution* solution = data.GetSolution();
        bool computed = false;
        CString text = ComputeScaleFactors(solution->Latitude, solution->Longitude, solution->Height, &computed);
        if (!computed) {
            // Nothing changed: no note, no records, the flag as it was.
            CMessageDlg(GetCaption(), this).ShowOk(text);
            return;
        }
        // Held until RecordParameters writes it ahead of the transformation records. A second
        // calculation before then replaces the text, as it replaces the scale.
        m_pendingNote = text;
        m_changed = 1;
        FillList();
        return;
    }
    CMessageDlg(GetCaption(), this).ShowOk(LoadStr(23032, "Invalid GPS position. Check GPS solution status."));
}

int CLTParamDlg::RecordParameters()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || GetParameters() == nullptr)
        return 0;
    // The note is taken out before the attempt, so after a refusal it cannot turn up later beside
    // parameters it does not describe.
    const CString note = m_pendingNote;
    m_pendingNote.Empty();
    const int recorded = ApplyRecordedSettingChange(GetCaption(), "Local transformation",
        [&](CRawFile* raw) {
            if (!note.IsEmpty())
                raw->WriteNote(note);
            // Both writers are handed the job settings, not values: the new parameters must
            // already be stored in the block when this runs.
            raw->WriteHorizontalTransform(app->GetJobSettings());
            raw->WriteVerticalTransform(app->GetJobSettings(), app->GetVerticalSystem());
        },
        nullptr);
    // m_recorded is meaningful only while m_changed is 1; without that test a refusal with no
    // change pending would overwrite the block with stale values.
    if (recorded != 1 && m_changed == 1) {
        StoreParameters(m_recorded);
        if (GetSafeHwnd() != nullptr)
            FillList();
    }
    // Right in both cases: the block now holds either what was just written or what was restored
    // from m_recorded.
    m_changed = 0;
    return recorded;
}

// The order matters: confirm, record pending parameters, process the raw file, then redraw. Any
// answer other than 1 leaves everything as it was.
void CLTParamDlg::OnAdjustPoints()
{
    if (CMessageDlg(GetCaption(), this)
            .AskBeforeLosing(LoadStr(23033,
                "Press yes to update all GPS collected points with current transformation parameters. This will "
                "also adjust any terrestrial observations based on GPS observed points."))
        != 1)
        return;
    CKestrelwickApp* app = GetApp();
    // Points are adjusted with parameters the raw file holds, or not at all.
    if (m_changed == 1 && RecordParameters() != 1)
        return;
    CRawFile* raw = app->GetRawFile();
    // The adjusted positions' records and the processing that moves the
    // points to them are one action: cut between, the next open processes
    // the raw file again.
    raw->RecordThenProcess(
        [](CRawFile* records) {
            // The note goes in before the processing starts, so it stands in the raw file ahead of
            // whatever the processing adds.
            records->WriteNote(LoadStr(23034, "GPS Position Adjustment"));
            records->Process(CRawFile::kModeGnssPositions, CString(), 1);
            return 1;
        },
        1);
    // Processing may have moved points, so the setup is cleared and the setup and figures are
    // drawn again only after it.
    CSetupManager* setups = app->GetSetupManager();
    if (CT2Setup* setup = setups->GetCurrentSetup())
        setup->Clear();
    setups->DrawSetup(nullptr);
    if (CFigureDatabase* figures = app->GetFigureDatabase())
        figures->DrawAllFigures();
}

// Changed parameters are not recorded on this way out; m_changed and a waiting note stay set for a
// later RecordParameters.
void CLTParamDlg::OnModifyPoints()
{
    HideModeless();
    CLTPairsDlg* pairs = GetApp()->GetLTPairsDlg();
    pairs->ShowModeless(1);
    pairs->Open(0, 0.0, 0.0, 0.0);
}

// Hides the window and leaves m_changed alone, whereas OnCancel records pending changes first.
void CLTParamDlg::OnOK()
{
    HideModeless();
}

void CLTParamDlg::OnCancel()
{
    // Recorded while the window is still up, so that a refusal can refill the grid. The result is
    // not needed, since the flag is cleared either way and closing goes on.
    if (m_changed == 1)
        RecordParameters();
    HideModeless();
    // Posted, not sent, so the main menu opens only after this handler has returned. The handle is
    // tested because the main window may be absent.
    if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr)
        main->PostMessage(WM_COMMAND, kMainMenuCommand, 0);
}

void CLTParamDlg::OnPaint()
{
    // LayOut ends with Invalidate, which brings another paint. Clearing the flag keeps that paint
    // from arranging everything again without end.
    if (m_rearrange == 1) {
        LayOut();
        m_rearrange = 0;
    }
    Default();
}

void CLTParamDlg::LayOut()
{
    CRect body;
    GetClientRect(&body);
    ArrangeFrame(body);
    // Three buttons across the top, the grid under them. The buttons are 30
    // pixels high unless a title needs more lines than that at their width
    // (a narrow screen): then all grow to the tallest title.
    const int width = body.Width() / 3 - 1;
    // Entries may be null if the buttons do not exist yet, hence the tests in both loops.
    CToolButton* buttons[3] = { m_calcScale.get(), m_adjustPoints.get(), m_modifyPoints.get() };
    int height = 30;
    for (int i = 0; i < 3; ++i) {
        if (buttons[i] == nullptr)
            continue;
        // The last button runs to the right edge and takes up the rounding of the division by
        // three. A body 242 wide from 0 gives a width of 79, buttons at 1, 81 and 161, and a last
        // one 80 wide.
        const int x = body.left + 1 + i * (width + 1);
        const int w = i == 2 ? body.right - 1 - x : width;
        CClientDC dc(buttons[i]);
        CFont* old = dc.SelectObject(buttons[i]->GetFont());
        CRect text(0, 0, w - 3, 0);
        // DT_CALCRECT draws nothing; it only extends the rectangle to the height the wrapped title
        // needs at this width, measured in the button's own font.
        dc.DrawText(buttons[i]->GetWindowTextString(), -1, &text, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
        dc.SelectObject(old);
        // The 6 pixels are room above and below the text. A title 39 high raises all three buttons
        // to 45, while one of 24 or less leaves them at 30.
        height = std::max(height, text.Height() + 6);
    }
    // A second pass is needed because the common height is known only after every title has been
    // measured.
    for (int i = 0; i < 3; ++i) {
        const int x = body.left + 1 + i * (width + 1);
        const int w = i == 2 ? body.right - 1 - x : width;
        if (buttons[i] != nullptr)
            buttons[i]->MoveWindow(x, body.top + 2, w, height);
    }
    if (m_grid != nullptr) {
        // With buttons 30 high, they end at 32 and the grid starts at 33; the 4 taken from its
        // height leaves one pixel free at the bottom.
        m_grid->MoveWindow(body.left + 1, body.top + height + 3, body.Width() - 2, body.Height() - height - 4);
        m_grid->ExpandColumnsToFit(FALSE);
    }
    Invalidate();
}
