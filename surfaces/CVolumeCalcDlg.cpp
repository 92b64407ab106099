/*
 * Works out the volume between a chosen surface and either a datum level or a second surface, with
 * or without a bounding area, and shows the result as a report. RefreshSurfaces fills the
 * calculated list and ends in RefreshControls, which the change handlers also call to rebuild the
 * reference list and set what is enabled. The datum, the constrain choice and the area points live
 * in members, so they outlast hiding the window while an area is defined. Both lists carry plain
 * surface pointers as item data, so ForgetDesign has to empty them when the design's surfaces go.
 */
#include "surfaces/CVolumeCalcDlg.h"

#include "cogotools/CogoToolSupport.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "shell/ReportViewerDlg.h"
#include "surfaces/CSurface.h"
#include "surfaces/CSurfaceManagerDlg.h"
#include "surfaces/lf_settings_volume.h"

namespace {

DialogTemplate MakeVolumeCalcDlgTemplate()
{
    using D = CVolumeCalcDlg;
    DialogTemplate t;
    t.id = D::IDD;
    t.cx = 150;
    t.cy = 120;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    // Below the caption bar, within the portrait screen's width.
    t.AddItem("Button", "Calculated Surface", D::IdCalculatedGroup, 4, 15, 142, 25, BS_GROUPBOX);
    t.AddItem("ComboBox", "", D::IdCalculated, 10, 25, 130, 80, list);
    t.AddItem("Button", "Reference Surface", D::IdReferenceGroup, 4, 41, 142, 40, BS_GROUPBOX);
    t.AddItem("Button", "Datum", D::IdDatumRadio, 10, 52, 40, 10, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP);
    t.AddItem("Edit", "", D::IdDatum, 52, 51, 88, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Button", "Surface", D::IdSurfaceRadio, 10, 66, 40, 10, BS_AUTORADIOBUTTON);
    t.AddItem("ComboBox", "", D::IdReference, 52, 65, 88, 80, list | WS_GROUP);
    t.AddItem("Button", "Constrain volume calculation within area", D::IdConstrain, 6, 83, 140, 17,
        BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP);
    t.AddItem("Button", "", D::IdDefineArea, 6, 101, 60, 16, BS_OWNERDRAW | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeVolumeCalcDlgTemplate);

// The cast is unchecked: the id must be that of a combo box in this dialog.
CComboBox* VolumeList(CWnd* dialog, UINT id) { return static_cast<CComboBox*>(dialog->GetDlgItem(static_cast<int>(id))); }

} // namespace

// Both radio buttons share one handler, because RefreshControls reads which of them is checked.
BEGIN_MESSAGE_MAP(CVolumeCalcDlg, CXGDialog)
ON_CBN_SELCHANGE(CVolumeCalcDlg::IdCalculated, OnCalculatedChanged)
ON_BN_CLICKED(CVolumeCalcDlg::IdDatumRadio, OnReferenceKind)
ON_BN_CLICKED(CVolumeCalcDlg::IdSurfaceRadio, OnReferenceKind)
ON_BN_CLICKED(CVolumeCalcDlg::IdConstrain, OnConstrain)
ON_BN_CLICKED(CVolumeCalcDlg::IdDefineArea, OnDefineArea)
ON_EN_KILLFOCUS(CVolumeCalcDlg::IdDatum, OnDatumLeave)
END_MESSAGE_MAP()

CVolumeCalcDlg::CVolumeCalcDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CVolumeCalcDlg::~CVolumeCalcDlg() = default;

BOOL CVolumeCalcDlg::OnInitDialog()
{
    SetCaption(LoadStr(26645, "Volume Calculation"));
    SetHelpTopic("Volume_Calculation.htm");
    SetButtonLayout(1);
    SetButton1(LoadStr(26646, "Calculate"));
    SetButton2(m_textClose);
    CXGDialog::OnInitDialog();
    m_defineArea.SubclassDlgItem(IdDefineArea, this);
    m_defineArea.Configure(this, IdDefineArea, 0, LoadStr(26656, "Define Volume Area").c_str(), FALSE, FALSE, 0, FALSE);
    m_defineArea.SetWindowText(LoadStr(26657, "Define Area"));
    m_datumBox.SubclassDlgItem(IdDatum, this);
    m_datumBox.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    // The datum is the starting reference. This has to be set before RefreshSurfaces, which reads
    // the radio buttons to decide which reference control is enabled.
    CheckRadioButton(IdSurfaceRadio, IdDatumRadio, IdDatumRadio);
    CheckDlgButton(IdConstrain, m_constrain != 0 ? BST_CHECKED : BST_UNCHECKED);
    RefreshSurfaces();
    return TRUE;
}

// Answers null when the window has not been made or nothing is selected, so callers can use it at
// any time. The pointer comes straight from the item data and is good only while the surface
// exists.
CSurface* CVolumeCalcDlg::SelectedSurface(UINT listId)
{
    CComboBox* list = GetSafeHwnd() != nullptr ? VolumeList(this, listId) : nullptr;
    if (list == nullptr || list->GetCurSel() < 0)
        return nullptr;
    return reinterpret_cast<CSurface*>(list->GetItemData(list->GetCurSel()));
}

void CVolumeCalcDlg::RefreshSurfaces()
{
    if (GetSafeHwnd() == nullptr)
        return;
    CComboBox* calculated = VolumeList(this, IdCalculated);
    CSurfaceManagerDlg::FillSurfaceCombo(*calculated);
    const int count = calculated->GetCount();
    if (CToolButton* calculate = GetButton1())
        calculate->EnableWindow(count > 0 ? TRUE : FALSE);
    // A reference surface needs a second entry in the list. With one surface the choice falls back
    // to the datum and the Surface button is disabled; with two or more it is left as the user set
    // it. This comes before RefreshControls, which acts on the checked button.
    if (count <= 1)
        CheckRadioButton(IdSurfaceRadio, IdDatumRadio, IdDatumRadio);
    GetDlgItem(IdSurfaceRadio)->EnableWindow(count > 1 ? TRUE : FALSE);
    RefreshControls();
}

// Item data left behind would point at freed surfaces. With the lists empty SelectedSurface
// answers null, so OnOK stops at its first test; ListDesignLeft fills the lists again.
void CVolumeCalcDlg::ForgetDesign()
{
    if (GetSafeHwnd() == nullptr)
        return;
    for (UINT id : { IdCalculated, IdReference })
        VolumeList(this, id)->ResetContent();
    if (CToolButton* calculate = GetButton1())
        calculate->EnableWindow(FALSE);
}

void CVolumeCalcDlg::ListDesignLeft() { RefreshSurfaces(); }

void CVolumeCalcDlg::RefreshControls()
{
    if (GetSafeHwnd() == nullptr)
        return;
    CComboBox* reference = VolumeList(this, IdReference);
    // The list is filled afresh on each call, so its selection starts again from the application's
    // current surface, or from the first entry, and not from the last choice made in it.
    CSurfaceManagerDlg::FillSurfaceCombo(*reference);
    if (CSurface* calculated = SelectedSurface(IdCalculated)) {
        // The calculated surface is taken out, as it cannot be its own reference. With A, B and C
        // listed and B both calculated and preselected, deleting B leaves nothing selected, so A
        // is selected. The loop stops there because the deletion shifts the later indexes.
        for (int i = 0; i < reference->GetCount(); ++i) {
            if (reinterpret_cast<CSurface*>(reference->GetItemData(i)) != calculated)
                continue;
            const bool wasSelected = reference->GetCurSel() == i;
            reference->DeleteString(static_cast<UINT>(i));
            // With the preselected item gone there must still be a reference
            // to compute against: the first of the others.
            if (wasSelected || reference->GetCurSel() < 0)
                reference->SetCurSel(reference->GetCount() > 0 ? 0 : -1);
            break;
        }
    }
    CUnitsSettings* units = GetAppUnitsSettings();
    // The box is always rewritten from m_datum, so typed text has to be parsed into the member
    // before this runs, as OnDatumLeave does.
    m_datumBox.SetWindowText(units != nullptr ? units->FormatDistance(m_datum, 0, 0, 0, -1) : CString());
    const bool surface = IsDlgButtonChecked(IdSurfaceRadio) == BST_CHECKED;
    reference->EnableWindow(surface && reference->GetCount() > 0 ? TRUE : FALSE);
    m_datumBox.EnableWindow(surface ? FALSE : TRUE);
    m_defineArea.EnableWindow(m_constrain != 0 ? TRUE : FALSE);
    // The area's outline is on the map only while the calculation is constrained; otherwise this
    // call just removes it.
    DrawArea(m_constrain == 0);
}

void CVolumeCalcDlg::OnCalculatedChanged() { RefreshControls(); }

void CVolumeCalcDlg::OnReferenceKind() { RefreshControls(); }

void CVolumeCalcDlg::OnConstrain()
{
    // The member is what RefreshControls and OnOK test, so it must follow the check box before the
    // controls are refreshed.
    m_constrain = IsDlgButtonChecked(IdConstrain) == BST_CHECKED ? 1 : 0;
    RefreshControls();
}

void CVolumeCalcDlg::OnDatumLeave()
{
    CString text;
    m_datumBox.GetWindowText(text);
    // The box shows the datum rounded: left unedited, it keeps its digits.
    CUnitsSettings* units = GetAppUnitsSettings();
    // With a datum of 100.1234 shown as 100.12, just passing through the box keeps 100.1234; only
    // an edit replaces it. OnOK calculates with m_datum and does not read the box.
    if (units != nullptr && m_datumBox.IsEditedFrom(units->FormatDistance(m_datum, 0, 0, 0, -1)))
        m_datum = units->ParseDistance(text, 0, 0);
    RefreshControls();
}

// FillSurfaceCombo preselects the application's current surface, so storing the choice there also
// brings it back when the list is next filled.
void CVolumeCalcDlg::MakeSelectedSurfaceActive()
{
    // With no surface to choose from the active surface stays as it was.
    CSurface* calculated = SelectedSurface(IdCalculated);
    if (calculated != nullptr)
        if (CKestrelwickApp* app = GetApp())
            app->SetCurrentSurface(calculated);
}

// The window is only hidden, so the datum, the constrain choice and the points already held are
// still there when it is shown again.
void CVolumeCalcDlg::OnDefineArea()
{
    MakeSelectedSurfaceActive();
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowSurfaceAreaToolbar(1);
    HideModeless();
}

void CVolumeCalcDlg::OnCancel()
{
    MakeSelectedSurfaceActive();
    if (CKestrelwickApp* app = GetApp())
        if (CSurfaceManagerDlg* manager = app->GetSurfaceManagerDlg())
            manager->ShowModeless(1);
    // Only the drawn lines go: m_area keeps its points, and RefreshControls can draw them again.
    DrawArea(true);
    HideModeless();
}

// ---- the area ------------------------------------------------------------------------------

void CVolumeCalcDlg::ClearArea()
{
    m_area.clear();
    // The read position is an index into m_area, so it is reset together with the points.
    m_readPosition = 0;
}

void CVolumeCalcDlg::AddAreaPoint(const cogo_point_rec& point) { m_area.push_back(point); }

// Walks the points one call at a time: true starts again at the first, false goes on, and null
// marks the end. With three points, one call with true and two with false give them in order, and
// the next gives null. The pointer refers into m_area, so it must not be kept once points are
// added or cleared.
const cogo_point_rec* CVolumeCalcDlg::NextAreaPoint(bool start)
{
    if (start)
        m_readPosition = 0;
    if (m_readPosition >= m_area.size())
        return nullptr;
    return &m_area[m_readPosition++];
}

void CVolumeCalcDlg::DrawArea(bool clearOnly)
{
    CNDCModel* model = GetAppMapModel();
    if (model != nullptr) {
        // The old lines go first, so repeated calls do not pile up copies of the outline.
        model->ClearConstructionLines(0);
        if (!clearOnly && !m_area.empty()) {
            // Joins neighbouring points, then closes the figure from the last to the first: four
            // points give three lines here and a fourth below. Starting at 1 keeps i - 1 in range.
            for (size_t i = 1; i < m_area.size(); ++i)
                model->AddConstructionLine(&m_area[i - 1], &m_area[i], 1, 1, 1);
            model->AddConstructionLine(&m_area.back(), &m_area.front(), 1, 8, 1);
        }
    }
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

// ---- calculating ---------------------------------------------------------------------------

void CVolumeCalcDlg::OnOK()
{
    CSurface* calculated = SelectedSurface(IdCalculated);
    if (calculated == nullptr)
        return;
    const bool surfaceMode = IsDlgButtonChecked(IdSurfaceRadio) == BST_CHECKED;
    CSurface* reference = surfaceMode ? SelectedSurface(IdReference) : nullptr;
    // Surface mode without a selected reference must stop here; otherwise the null reference would
    // be taken further down as a datum calculation.
    if (surfaceMode && reference == nullptr) {
        CMessageDlg(GetCaption(), this).ShowOk(LoadStr(26658, "Select a reference surface."));
        return;
    }
    // The library knows surfaces by their library names, while the report prints the names from
    // GetName.
    const CString calculatedName = calculated->GetLibraryName();
    const CString referenceName = reference != nullptr ? reference->GetLibraryName() : CString();
    double positive = 0, negative = 0, net = 0, thickness = 0, area = 0;
    int ok = 0;
    if (m_constrain == 0) {
        ok = lf_volume_surfaces(
            calculatedName.c_str(), referenceName.c_str(), m_datum, &positive, &negative, &net, &thickness, &area);
    } else {
        // Fewer than three points enclose no area, so this is refused before the library is
        // called.
        if (m_area.size() < 3) {
            CMessageDlg(GetCaption(), this).ShowOk(LoadStr(26647, "Define an area prior to calculating a volume."));
            return;
        }
        ok = lf_volume_area_begin(calculatedName.c_str(), referenceName.c_str(), m_datum);
        if (ok != 0) {
            lf_volume_area_end();
            for (const cogo_point_rec* p = NextAreaPoint(true); p != nullptr; p = NextAreaPoint(false))
                lf_volume_area_add(p->north, p->east, p->elevation);
            ok = lf_volume_area_compute(&positive, &negative, &net, &thickness, &area);
        }
    }
    // A result of 0 ends without a report: the figures are not shown, and m_lastReport and the
    // history stay as they were.
    if (ok == 0)
        return;
    m_lastReport = BuildReport(calculated, reference, positive, negative, net, thickness, area);
    CReportViewerDlg viewer(this);
    viewer.SetHelpTopic("Volume_Calculation.htm");
    viewer.Run(GetCaption(), m_lastReport, 0);
    // The caption goes in front because the report text itself has no heading.
    cogotool::AppendHistory(GetCaption() + "\r\n" + m_lastReport);
}

// Formats the figures as they were returned; the net volume is not worked out again here. A null
// reference selects the datum line in place of the reference name.
CString CVolumeCalcDlg::BuildReport(CSurface* calculated, CSurface* reference, double positive, double negative,
    double net, double thickness, double area) const
{
    CUnitsSettings* units = GetAppUnitsSettings();
    // Without unit settings both helpers give empty text, so the report keeps all its lines but
    // shows no figures.
    auto distance = [units](double v) { return units != nullptr ? units->FormatDistance(v, 0, 0, 0, -1) : CString(); };
    auto volume = [units](double v) { return units != nullptr ? units->FormatVolume(v, 0, 0) : CString(); };
    CString report, line;
    // The default labels are padded to 20 characters so that the values line up in a fixed-width
    // font; a new line should keep that width.
    line.Format(LoadFormatStr(26648, "Calculated Surface: %s\r\n").c_str(), calculated->GetName().c_str());
    report += line;
    if (reference != nullptr)
        line.Format(LoadFormatStr(26649, "Reference Surface:  %s\r\n").c_str(), reference->GetName().c_str());
    else
        line.Format(LoadFormatStr(26650, "Datum:              %s\r\n").c_str(), distance(m_datum).c_str());
    report += line;
    line.Format(LoadFormatStr(26651, "Positive Volume:    %s\r\n").c_str(), volume(positive).c_str());
    report += line;
    line.Format(LoadFormatStr(26652, "Negative Volume:    %s\r\n").c_str(), volume(negative).c_str());
    report += line;
    line.Format(LoadFormatStr(26653, "Net Volume:         %s\r\n").c_str(), volume(net).c_str());
    report += line;
    line.Format(LoadFormatStr(26654, "Average Thickness:  %s\r\n").c_str(), distance(thickness).c_str());
    report += line;
    // The temporary string behind c_str() lives until the end of this whole statement, so the
    // pointer is still good while Format reads it.
    line.Format(LoadFormatStr(26655, "Plan Area:          %s\r\n").c_str(),
        units != nullptr ? units->FormatArea(area, 0, 0).c_str() : "");
    report += line;
    return report;
}
