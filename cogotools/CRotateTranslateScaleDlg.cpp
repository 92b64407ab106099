/*
 * Turns, shifts and scales stored points in the plan, with an undo for the last run. ReadBox takes
 * each edited box into the fields, and RefreshTexts writes the fields back as ShownText formats
 * them. OnOK composes the shift vector, settles the point range and calls AdjustPoints, which
 * makes three passes over the set from PointSet and fills m_restore for RestorePoints. Both runs
 * change the points first and write the raw records last through a CPointStoreAction. Closing only
 * hides the dialog, so parameters and restore list last until the next Begin.
 */
#include "cogotools/CRotateTranslateScaleDlg.h"

#include "cogotools/CogoToolSupport.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_range.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCView.h"
#include "measure/CSetupManager.h"
#include "measure/PointStoreAction.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "platform/grid/GridCtrl.h"
#include "records/CFigureDatabase.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2Setup.h"
#include "ui/ProgressWindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <iterator>

namespace {

// The point database refuses to move a point of this role.
constexpr int kRtsControlRole = 7;

// Entry i is the control behind m_boxes[i], so the order here and the count of 13 in the loops
// over m_boxes have to stay in step. OnCommand also uses the table to tell which controls are
// value boxes; a box left out of it would never be read or refreshed.
constexpr UINT kRtsBoxIds[13] = {
    CRotateTranslateScaleDlg::IdRotateBase,
    CRotateTranslateScaleDlg::IdAngle,
    CRotateTranslateScaleDlg::IdOriginalDirection,
    CRotateTranslateScaleDlg::IdDestinationDirection,
    CRotateTranslateScaleDlg::IdOriginal,
    CRotateTranslateScaleDlg::IdDestination,
    CRotateTranslateScaleDlg::IdAxis0,
    CRotateTranslateScaleDlg::IdAxis1,
    CRotateTranslateScaleDlg::IdAxis2,
    CRotateTranslateScaleDlg::IdAddDirection,
    CRotateTranslateScaleDlg::IdDistance,
    CRotateTranslateScaleDlg::IdScaleBase,
    CRotateTranslateScaleDlg::IdScaleFactor,
};

// Both screen layouts come from this one builder. Widths follow from cx: for 200 units w is 192,
// so a group spans 4 to 196 and a box at 80 is 112 wide and ends at 192; for 150 units w is 142
// and the box is 62 wide. The three pages overlap here on purpose, since ArrangeControls shows one
// at a time.
DialogTemplate MakeRtsTemplate(UINT id, int cx, int cy)
{
    using D = CRotateTranslateScaleDlg;
    DialogTemplate t;
    t.id = id;
    t.cx = cx;
    t.cy = cy;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    const int w = cx - 8;
    // The page buttons carry no text in the template; OnInitDialog subclasses them and sets it,
    // and ArrangeControls gives them their final place and size.
    t.AddItem("Button", "", D::IdPageRotate, 4, 14, 30, 14, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "", D::IdPageTranslate, 36, 14, 30, 14, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "", D::IdPageScale, 68, 14, 30, 14, BS_OWNERDRAW | WS_TABSTOP);
    // Rotate page.
    t.AddItem("Button", "Rotate", D::IdRotateGroup, 4, 30, w, 70, BS_GROUPBOX);
    t.AddItem("Static", "Rotation Base Point", D::IdRotateBaseLabel, 8, 41, 70, 10, SS_LEFT);
    t.AddItem("Edit", "", D::IdRotateBase, 80, 40, w - 80, 12, edit);
    t.AddItem("Button", "Simple Angle", D::IdSimpleAngle, 8, 55, 60, 10, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP);
    t.AddItem("Button", "Direction Difference", D::IdDirectionDifference, 70, 55, 80, 10, BS_AUTORADIOBUTTON);
    t.AddItem("Static", "Rotation Angle", D::IdAngleLabel, 8, 70, 70, 10, SS_LEFT);
    t.AddItem("Edit", "", D::IdAngle, 80, 69, w - 80, 12, edit);
    // The first direction row lies exactly on the Rotation Angle row. ArrangeControls shows one or
    // the other by m_angleMode, so the two are not seen together.
    t.AddItem("Static", "Original Direction", D::IdOriginalDirectionLabel, 8, 70, 70, 10, SS_LEFT);
    t.AddItem("Edit", "", D::IdOriginalDirection, 80, 69, w - 80, 12, edit);
    t.AddItem("Static", "Destination Direction", D::IdDestinationDirectionLabel, 8, 84, 70, 10, SS_LEFT);
    t.AddItem("Edit", "", D::IdDestinationDirection, 80, 83, w - 80, 12, edit);
    // Translate page (moved onto the Rotate page's place when shown).
    t.AddItem("Button", "Translate", D::IdTranslateGroup, 4, 30, w, 100, BS_GROUPBOX);
    // Seven rows of 13 units, starting at 40: the tops run 40, 53 and so on to 118, and the last
    // box ends at 130, which is the bottom edge of the Translate group (30 + 100). One more row
    // needs a taller group. The axis labels are blank because OnInitDialog names them from the
    // units settings.
    const struct {
        UINT label, box;
        const char* text;
    } rows[] = {
        { D::IdOriginalLabel, D::IdOriginal, "Original Point" },
        { D::IdDestinationLabel, D::IdDestination, "Destination Point" },
        { D::IdAxis0Label, D::IdAxis0, "" },
        { D::IdAxis1Label, D::IdAxis1, "" },
        { D::IdAxis2Label, D::IdAxis2, "" },
        { D::IdAddDirectionLabel, D::IdAddDirection, "Add Direction" },
        { D::IdDistanceLabel, D::IdDistance, "Distance" },
    };
    int y = 40;
    for (const auto& row : rows) {
        t.AddItem("Static", row.text, row.label, 8, y + 1, 70, 10, SS_LEFT);
        t.AddItem("Edit", "", row.box, 80, y, w - 80, 12, edit);
        y += 13;
    }
    // Scale page.
    t.AddItem("Button", "Scale", D::IdScaleGroup, 4, 30, w, 40, BS_GROUPBOX);
    t.AddItem("Static", "Scale Base Point", D::IdScaleBaseLabel, 8, 41, 70, 10, SS_LEFT);
    t.AddItem("Edit", "", D::IdScaleBase, 80, 40, w - 80, 12, edit);
    t.AddItem("Static", "Scale Factor", D::IdScaleFactorLabel, 8, 55, 70, 10, SS_LEFT);
    t.AddItem("Edit", "", D::IdScaleFactor, 80, 54, w - 80, 12, edit);
    return t;
}
// The two templates hold the same control IDs and differ only in template ID and size, so the rest
// of the dialog need not know which one is open.
DialogTemplate MakeRtsLandscape() { return MakeRtsTemplate(CRotateTranslateScaleDlg::IDD, 200, 140); }
DialogTemplate MakeRtsPortrait() { return MakeRtsTemplate(CRotateTranslateScaleDlg::IDD_PORTRAIT, 150, 170); }
KW_REGISTER_DIALOG_TEMPLATE(MakeRtsLandscape);
KW_REGISTER_DIALOG_TEMPLATE(MakeRtsPortrait);

// Chosen once, when the dialog object is constructed. With no application object the landscape
// layout is used.
UINT RtsTemplateId()
{
    CKestrelwickApp* app = GetApp();
    return app == nullptr || app->IsLandscape() ? CRotateTranslateScaleDlg::IDD : CRotateTranslateScaleDlg::IDD_PORTRAIT;
}

// A record stands for a chosen point only when its link is not 0. AdjustPoints leaves out a
// rotation, a scaling or a point-to-point shift whose records are not filled.
bool Filled(const cogo_point_rec& record) { return record.link != 0; }

// The first range of the text whose low ID lies above its high ID ("5-1"),
// compared as numbers when both are numbers; empty when there is none.
CString BackwardRange(const CString& range)
{
    // The text is cut at blanks and each item is split at "..", or failing that at a "-" after its
    // first character, so a leading minus sign is not taken for a separator. "1-10,15,20..50"
    // gives 1 and 10, then 15 without a separator, which is skipped, then 20 and 50: nothing is
    // returned. "1-10,5-1" returns "5-1".
    CString plain = range;
    plain.Replace(',', ' ');
    const std::string text(plain.c_str());
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find(' ', at), text.size());
        const std::string item = text.substr(at, end - at);
        at = end + 1;
        size_t split = item.find("..");
        size_t skip = 2;
        if (split == std::string::npos) {
            split = item.find('-', 1);
            skip = 1;
        }
        if (split == std::string::npos)
            continue;
        const std::string low = item.substr(0, split), high = item.substr(split + skip);
        char* lowEnd = nullptr;
        char* highEnd = nullptr;
        const double a = std::strtod(low.c_str(), &lowEnd), b = std::strtod(high.c_str(), &highEnd);
        // Both ends must be numbers through to their last character before they are compared as
        // numbers. That makes "9-10" run forwards, while as text "9" would sort after "10".
        const bool numbers = !low.empty() && !high.empty() && *lowEnd == 0 && *highEnd == 0;
        if (numbers ? a > b : low > high)
            return CString(item.c_str());
    }
    return CString();
}

// Pads a label with blanks to 31 characters so that the values in the raw file notes line up in
// one column. A longer label is returned as it is.
CString RtsNoteLabel(const char* label)
{
    CString text(label);
    while (text.GetLength() < 31)
        text += ' ';
    return text;
}

} // namespace

// The value boxes have no entries here: OnCommand catches their loss of focus for all 13 at once.
BEGIN_MESSAGE_MAP(CRotateTranslateScaleDlg, CXGDialog)
ON_BN_CLICKED(CRotateTranslateScaleDlg::IdPageRotate, OnPageRotate)
ON_BN_CLICKED(CRotateTranslateScaleDlg::IdPageTranslate, OnPageTranslate)
ON_BN_CLICKED(CRotateTranslateScaleDlg::IdPageScale, OnPageScale)
ON_BN_CLICKED(CRotateTranslateScaleDlg::IdSimpleAngle, OnSimpleAngle)
ON_BN_CLICKED(CRotateTranslateScaleDlg::IdDirectionDifference, OnDirectionDifference)
ON_BN_CLICKED(CXGDialog::IdButton3, OnRestore)
ON_WM_PAINT()
END_MESSAGE_MAP()

CRotateTranslateScaleDlg::CRotateTranslateScaleDlg(CWnd* parent)
    : CXGDialog(RtsTemplateId(), parent)
{
    // All five records start out empty, so no base or shift point counts as chosen before the user
    // enters one.
    for (cogo_point_rec* record : { &m_rotateBase, &m_original, &m_destination, &m_passShift, &m_scaleBase })
        cogo_point_init(record);
}

CRotateTranslateScaleDlg::~CRotateTranslateScaleDlg() = default;

// An ID that is not in the table gives the Rotation Base Point box, not an error, so callers have
// to pass a value box ID.
CPointIdEdit& CRotateTranslateScaleDlg::GetBox(UINT id)
{
    for (int i = 0; i < 13; ++i)
        if (kRtsBoxIds[i] == id)
            return m_boxes[i];
    return m_boxes[0];
}

void CRotateTranslateScaleDlg::Begin(CGridCtrl* caller)
{
    // A null caller means the points are asked for as a range in OnOK; otherwise they are the rows
    // selected in that grid. PointSet and OnCancel branch on the same field.
    m_caller = caller;
    // The selected rows are taken now, by point ID: by the time the points
    // are adjusted the browser's list may be sorted otherwise (a point
    // picked from the list re-sorts it), and its rows would name others.
    m_callerIds.clear();
    CPointDatabase* database = GetAppPointDatabase();
    CCgPoints* points = database != nullptr ? database->GetCollection() : nullptr;
    if (points != nullptr)
        for (CCgPoint* point : points->GetSelectedRowPoints(caller))
            m_callerIds.push_back(point->GetName());
    // The first opening has nothing to lose and asks nothing. Later ones find the values of the
    // last use still in the fields, and the user decides whether they are kept.
    if (m_begun == 0) {
        m_begun = 1;
        return;
    }
    if (CMessageDlg(LoadStr(20462, "Rotate/Translate/Scale Points"), this)
            .AskBeforeLosing(LoadStr(30720, "Reset all parameters?"))
        == 1) {
        // The reset puts each parameter at its neutral value, which for the scale factor is 1 and
        // not 0. The angle mode, the point range and the restore list are left alone, so the last
        // run can still be restored after a reset.
        for (cogo_point_rec* record : { &m_rotateBase, &m_original, &m_destination, &m_scaleBase })
            cogo_point_init(record);
        m_north = m_east = m_elevation = 0.0;
        m_direction = m_distance = 0.0;
        m_originalDirection = m_destinationDirection = m_rotationAngle = 0.0;
        m_scaleFactor = 1.0;
        RefreshTexts();
    }
}

BOOL CRotateTranslateScaleDlg::OnInitDialog()
{
    SetCaption(LoadStr(20462, "Rotate/Translate/Scale Points"));
    SetButtonLayout(3);
    SetButton1(LoadStr(30721, "Adjust Points"));
    SetButton3(LoadStr(30722, "Restore Points"));
    SetHelpTopic("rotate_translate_scale_points.htm");
    CXGDialog::OnInitDialog();
    const struct {
        UINT id;
        const char* text;
        const char* tip;
        UINT tipId;
    } pages[3] = {
        { IdPageRotate, "Rotate", "Switch to Rotate Parameters", 30723 },
        { IdPageTranslate, "Translate", "Switch to Translate Parameters", 30724 },
        { IdPageScale, "Scale", "Switch to Scale Parameters", 30725 },
    };
    for (int i = 0; i < 3; ++i) {
        m_pageButtons[i].SubclassDlgItem(pages[i].id, this);
        m_pageButtons[i].Configure(this, pages[i].id, 0, LoadStr(pages[i].tipId, pages[i].tip).c_str(), TRUE, FALSE, 0,
            FALSE);
        m_pageButtons[i].SetWindowText(LoadStr(pages[i].tipId + 10, pages[i].text));
    }
    // The boxes must be attached before RefreshTexts below, because it writes through m_boxes.
    for (int i = 0; i < 13; ++i)
        m_boxes[i].SubclassDlgItem(kRtsBoxIds[i], this);
    // The mode comes from the field, not from the template, so a window created again shows the
    // mode last chosen.
    CheckRadioButton(IdSimpleAngle, IdDirectionDifference, m_angleMode == 0 ? IdSimpleAngle : IdDirectionDifference);
    // The axis names follow the project's coordinate order. The same units settings store and
    // format the three values, so label and value agree; without settings the labels stay blank.
    if (CUnitsSettings* units = GetAppUnitsSettings()) {
        SetDlgItemText(IdAxis0Label, units->GetAxisLabel(0, 1, 0, -1));
        SetDlgItemText(IdAxis1Label, units->GetAxisLabel(1, 1, 0, -1));
        SetDlgItemText(IdAxis2Label, units->GetAxisLabel(2, 1, 0, -1));
    }
    RefreshTexts();
    RequestArrange();
    return TRUE;
}

// ---- boxes ----------------------------------------------------------------------------------

void CRotateTranslateScaleDlg::ReadBox(UINT id)
{
    // Takes one box into its field when the focus leaves it: skip if unedited, convert by the kind
    // of box, then rewrite the boxes from the fields. Without units settings nothing can be
    // converted and the fields stay as they are.
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr)
        return;
    CPointIdEdit& box = GetBox(id);
    // A box left unedited shows its value rounded to the display precision
    // (the scale factor to six decimals): the value stays as it was typed.
    if (!box.IsEditedFrom(ShownText(id)))
        return;
    const CString text = cogotool::BoxText(box);
    auto point = [&](cogo_point_rec& record) {
        // The record is cleared before the lookup and again if the lookup fails, so no half-filled
        // record or former point remains. An empty box or an unknown ID therefore ends as an
        // unfilled record, and the refresh blanks the box.
        cogo_point_init(&record);
        if (!text.IsEmpty() && units->LookupPointRecord(text, &record, 1) == 0)
            cogo_point_init(&record);
    };
    // An unreadable number keeps the value it had (the parser has said why).
    auto number = [&](double& value, bool angle) {
        const double read = cogotool::ReadValueBox(box, angle);
        if (text.IsEmpty())
            value = 0.0;
        else if (cogo_is_valid(read) && !std::isnan(read))
            value = read;
    };
    // Directions are kept as north azimuths; the box shows and takes them
    // by the project's direction type.
    auto direction = [&](double& value) {
        if (text.IsEmpty()) {
            // A cleared direction goes through AzimuthForDisplay instead of being set to 0
            // outright, because the field holds a north azimuth and not a direction as the project
            // shows it.
            value = units->AzimuthForDisplay(0.0);
            return;
        }
        const double read = cogotool::ReadDirectionBox(box, cogo_no_value);
        if (cogo_is_valid(read) && !std::isnan(read))
            value = read;
    };
    switch (id) {
    case IdRotateBase: point(m_rotateBase); break;
    case IdOriginal: point(m_original); break;
    case IdDestination: point(m_destination); break;
    case IdScaleBase: point(m_scaleBase); break;
    case IdAngle: number(m_rotationAngle, true); break;
    case IdOriginalDirection: direction(m_originalDirection); break;
    case IdDestinationDirection: direction(m_destinationDirection); break;
    case IdAddDirection: direction(m_direction); break;
    case IdDistance: number(m_distance, false); break;
    case IdAxis0:
    case IdAxis1:
    case IdAxis2: {
        double value = 0.0;
        number(value, false);
        // The first two axes hand over both north and east, because the units settings, not this
        // dialog, decide which of the two a box stands for.
        if (id == IdAxis0)
            units->StoreFirstAxis(value, nullptr, &m_north, &m_east);
        else if (id == IdAxis1)
            units->StoreSecondAxis(value, nullptr, &m_north, &m_east);
        else
            units->StoreThirdAxis(value, nullptr, &m_elevation);
        break;
    }
    case IdScaleFactor: {
        // Starting from the present factor means that unreadable text changes nothing. A cleared
        // box reads as 0 and is refused like any other factor not above 0; the refresh at the end
        // then shows the old factor again.
        double factor = m_scaleFactor;
        number(factor, false);
        // A factor of 0 or less would fold every point onto the base or
        // mirror the set: refused.
        if (factor > 0.0)
            m_scaleFactor = factor;
        else
            CMessageDlg(GetCaption(), this).ShowOk(LoadStr(30726, "The scale factor must be greater than 0."));
        break;
    }
    default: break;
    }
    // Rewriting the boxes replaces what was typed by the formatted value and takes a refused or
    // unknown entry off the screen.
    RefreshTexts();
}

void CRotateTranslateScaleDlg::RefreshTexts()
{
    // Does nothing until the window exists, so it can be called from Begin before the dialog has
    // been created. The text written is the same ShownText that ReadBox later compares with; if
    // the two ever differed, an untouched box would count as edited and its value would be
    // rounded.
    CUnitsSettings* units = GetAppUnitsSettings();
    if (GetSafeHwnd() == nullptr || units == nullptr)
        return;
    for (UINT id : kRtsBoxIds)
        cogotool::WriteValueBox(GetBox(id), ShownText(id));
    // What a box offers follows from what it holds: a point ID can be picked from map or list or
    // made new, a direction or distance can be taken from an inverse, and plain numbers get the
    // key pad alone.
    const int pointActions = CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionPointMap | CPointIdEdit::ActionPointList
        | CPointIdEdit::ActionPointNew;
    for (UINT id : { IdRotateBase, IdOriginal, IdDestination, IdScaleBase })
        GetBox(id).SetActions(pointActions, nullptr);
    for (UINT id : { IdAngle, IdAxis0, IdAxis1, IdAxis2, IdScaleFactor })
        GetBox(id).SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    for (UINT id : { IdOriginalDirection, IdDestinationDirection, IdAddDirection })
        GetBox(id).SetActions(CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionInverseDirection, nullptr);
    GetBox(IdDistance).SetActions(CPointIdEdit::ActionKeyPad | CPointIdEdit::ActionInverseDistance, nullptr);
}

CString CRotateTranslateScaleDlg::ShownText(UINT id)
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr)
        return CString();
    switch (id) {
    case IdRotateBase: return cogotool::PointId(m_rotateBase);
    case IdOriginal: return cogotool::PointId(m_original);
    case IdDestination: return cogotool::PointId(m_destination);
    case IdScaleBase: return cogotool::PointId(m_scaleBase);
    case IdAxis0:
    case IdAxis1:
    case IdAxis2:
        // The units settings hold one current coordinate that FormatCoordinate reads, so it is set
        // just before each use. Without this the box would show whatever coordinate was set last.
        units->SetCoordinate(m_north, m_east, m_elevation);
        return units->FormatCoordinate(id == IdAxis0 ? 0 : id == IdAxis1 ? 1 : 2, 0, 0, -1);
    case IdAddDirection: return units->FormatDirection(m_direction);
    case IdOriginalDirection: return units->FormatDirection(m_originalDirection);
    case IdDestinationDirection: return units->FormatDirection(m_destinationDirection);
    case IdAngle: return units->FormatAngle(m_rotationAngle, 0, 0, 0, -1);
    case IdDistance: return units->FormatDistance(m_distance, 0, 0, 0, -1);
    case IdScaleFactor: {
        CString factor;
        // Six decimals are for display only. A factor of 1.00012345 shows as 1.000123, and the run
        // still uses 1.00012345 because ReadBox passes over a box that was not edited.
        factor.Format("%.6f", m_scaleFactor);
        return factor;
    }
    default: return CString();
    }
}

BOOL CRotateTranslateScaleDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Focus messages are ignored while m_initialised is 0, so that boxes not yet filled are not
    // read into the fields. The message goes on to the base class in either case.
    if (HIWORD(wParam) == EN_KILLFOCUS && m_initialised != 0) {
        const UINT id = LOWORD(wParam);
        if (std::find(std::begin(kRtsBoxIds), std::end(kRtsBoxIds), id) != std::end(kRtsBoxIds))
            ReadBox(id);
    }
    return CXGDialog::OnCommand(wParam, lParam);
}

// ---- the run --------------------------------------------------------------------------------

void CRotateTranslateScaleDlg::ComposeVector()
{
    // Adds the direction and distance to the typed north and east shift by travelling from that
    // shift as if it were a point. A shift of north 10 and east 0, with a distance of 5 due east,
    // gives east 5 and north 10. The elevation shift is taken over as typed. AdjustPoints reads
    // only m_vector, so OnOK has to call this first.
    if (!cogo_is_valid(m_direction) || !cogo_is_valid(m_distance))
        return;
    cogo_point_rec start, moved;
    cogo_point_init(&start);
    cogo_point_init(&moved);
    // If either part is not a number, both start from 0; a NaN would otherwise pass through the
    // bearing calculation into every point.
    const bool numbers = !std::isnan(m_east) && !std::isnan(m_north);
    start.east = numbers ? m_east : 0.0;
    start.north = numbers ? m_north : 0.0;
    start.elevation = 0.0;
    cogo_point_by_bearing(&start, m_direction, m_distance, &moved);
    m_vector[0] = moved.east;
    m_vector[1] = moved.north;
    m_vector[2] = m_elevation;
}

void CRotateTranslateScaleDlg::WriteNotes()
{
    // Called while the raw records are being written, ahead of the points, so the notes stand
    // above the records they explain. Angles, directions, distance and factor are noted as their
    // boxes show them. A block is written when its points or values are filled in, whether or not
    // the run had to act on it: a base point with an angle of 0 is still noted.
    CRawFile* raw = GetApp() != nullptr ? GetApp()->GetRawFile() : nullptr;
    CUnitsSettings* units = GetAppUnitsSettings();
    if (raw == nullptr || units == nullptr)
        return;
    auto boxText = [this](UINT id) { return cogotool::BoxText(GetBox(id)); };
    raw->WriteNote(CString("Rotate/Translate/Scale"));
    if (!cogotool::PointId(m_rotateBase).IsEmpty()) {
        raw->WriteNote(RtsNoteLabel("  Rotate Point:") + cogotool::PointId(m_rotateBase));
        if (m_angleMode == 1) {
            raw->WriteNote(RtsNoteLabel("  Original Direction:") + boxText(IdOriginalDirection));
            raw->WriteNote(RtsNoteLabel("  Destination Direction:") + boxText(IdDestinationDirection));
        } else {
            raw->WriteNote(RtsNoteLabel("  Rotate Angle:") + boxText(IdAngle));
        }
    }
    if (!cogotool::PointId(m_original).IsEmpty() && !cogotool::PointId(m_destination).IsEmpty()) {
        raw->WriteNote(RtsNoteLabel("  Translate Point Original:") + cogotool::PointId(m_original));
        raw->WriteNote(RtsNoteLabel("  Translate Point Destination:") + cogotool::PointId(m_destination));
    }
    if (m_north != 0.0 || m_east != 0.0 || m_elevation != 0.0) {
        units->SetCoordinate(m_north, m_east, m_elevation);
        for (int axis = 0; axis < 3; ++axis)
            raw->WriteNote(CString("  Translate ") + units->GetAxisLabel(axis, 1, 1, 19)
                + units->FormatCoordinate(axis, 0, 0, -1));
    }
    if (m_distance != 0.0) {
        raw->WriteNote(RtsNoteLabel("  Translate Direction:") + boxText(IdAddDirection));
        raw->WriteNote(RtsNoteLabel("  Translate Distance:") + boxText(IdDistance));
    }
    if (!cogotool::PointId(m_scaleBase).IsEmpty()) {
        raw->WriteNote(RtsNoteLabel("  Scale Point:") + cogotool::PointId(m_scaleBase));
        raw->WriteNote(RtsNoteLabel("  Scale Factor:") + boxText(IdScaleFactor));
    }
}

std::vector<CCgPoint*> CRotateTranslateScaleDlg::PointSet()
{
    // Returns pointers to the database's own points, which the caller must not delete. An empty
    // result means no database, an unusable range or no match, and AdjustPoints stops on it before
    // anything is changed.
    std::vector<CCgPoint*> set;
    CPointDatabase* database = GetAppPointDatabase();
    if (database == nullptr || database->GetCollection() == nullptr)
        return set;
    if (m_caller != nullptr) {
        // Each ID is looked up afresh, so a point removed since Begin drops out of the set instead
        // of leaving a dangling pointer.
        for (const CString& id : m_callerIds)
            if (CCgPoint* point = database->FindPoint(id))
                set.push_back(point);
        return set;
    }
    CString range = m_range;
    range.Replace(',', ' ');
    // The parsed range is kept inside the cogo library, and cogo_range_contains below tests
    // against it by name alone. No other range may be parsed between this call and the end of the
    // loop.
    if (cogo_range_parse(0, range.c_str()) == 0)
        return set;
    CCgPoints::PointMap& map = database->GetCollection()->GetPointMap();
    for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
        CString id;
        CCgPoint* point = nullptr;
        map.GetNextAssoc(pos, id, point);
        if (point != nullptr && cogo_range_contains(point->GetName().c_str()) != 0)
            set.push_back(point);
    }
    return set;
}

void CRotateTranslateScaleDlg::Refetch(cogo_point_rec& record)
{
    // Brings a base or shift point up to date before the pass that uses it, since an earlier pass
    // may have moved it. If the translation moves the scale base from east 100 to 110, scaling
    // about the old 100 would put every point in the wrong place. An unfilled record, or one whose
    // point is not found, stays as it is.
    CPointDatabase* database = GetAppPointDatabase();
    if (database == nullptr || !Filled(record))
        return;
    if (CCgPoint* point = database->LookupPoint(cogotool::PointId(record).c_str()))
        point->ToCogoPoint(&record);
}

int CRotateTranslateScaleDlg::AdjustPoints()
{
    // Returns the number of points processed, -1 when there is nothing to do, -2 when the set is
    // empty and -3 when the raw records could not be written. OnOK keeps the dialog open only for
    // values below -1, so a run with nothing to do closes it.
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = GetAppPointDatabase();
    if (app == nullptr || database == nullptr)
        return -1;
    cogo_point_init(&m_passShift);
    // In direction mode the angle is worked out at each run and replaces m_rotationAngle,
    // including a value typed earlier as a simple angle. The passes below then need to know one
    // angle only.
    if (m_angleMode == 1)
        m_rotationAngle = cogo_angle_difference(m_originalDirection, m_destinationDirection);
    // The small limits keep rounding remains from starting a step: a factor of 1.000001 still
    // scales, one of 1.000000001 does not. Rotation and scaling also need their base point, and
    // the point-to-point shift needs two different points.
    const bool rotate = std::fabs(m_rotationAngle) > 0.00001 && Filled(m_rotateBase);
    const bool scale = std::fabs(1.0 - m_scaleFactor) > 1e-8 && Filled(m_scaleBase);
    const bool byPoints = Filled(m_original) && Filled(m_destination) && m_original.link != m_destination.link;
    const bool byVector = std::fabs(m_vector[0]) > 0.000001 || std::fabs(m_vector[1]) > 0.000001
        || std::fabs(m_vector[2]) > 0.000001;
    // A run with nothing to do keeps the previous run's restore list.
    if (!rotate && !scale && !byPoints && !byVector)
        return -1;
    std::vector<CCgPoint*> set = PointSet();
    if (set.empty()) {
        CMessageDlg(GetCaption(), this).ShowOk(LoadStr(30727, "No stored point lies in the point range."));
        return -2;
    }
    // The run is all or nothing: when its raw records cannot be written,
    // every point it moved is put back, and the last run's restore list
    // stays.
    std::vector<Saved> formerRestore;
    formerRestore.swap(m_restore);
    // The action is given each point before its first change and is closed by WriteRecords. The
    // order Begin, TakePoint, StorePoint, WriteRecords is what lets a failed write put the points
    // back.
    CPointStoreAction action;
    action.Begin();
    action.SetCaption(GetCaption());
    action.SetSubject(CString("No point is moved"));
    // The points whose edit records the run writes, in order.
    std::vector<CCgPoint*> toRecord;
    CCgPoints* collection = database->GetCollection();
    // Automatic flushing is off while the points are stored and is turned on again after the
    // loops. The loops are left by break only; a return added in between would leave it off.
    collection->SetAutoFlush(0);
    CT2Setup* setup = app->GetSetupManager() != nullptr ? app->GetSetupManager()->GetCurrentSetup() : nullptr;
    // Three flags for each point, by its index in set: refused as a control point, stored at least
    // once, and already in toRecord. The clean-up after a cancel relies on all three.
    std::vector<char> passedOver(set.size(), 0), moved(set.size(), 0), recorded(set.size(), 0);
    auto lastLook = std::chrono::steady_clock::now();
    int counted = 0;
    bool cancelled = false;
    CString refused;
    // The order is fixed: rotate, translate, scale, each working on the result of the one before.
    // All three passes run even if their step is off, because the first fills the restore list and
    // the last collects the points to record.
    for (int pass = 0; pass < 3 && !cancelled; ++pass) {
        if (pass == 0)
            Refetch(m_rotateBase);
        if (pass == 1) {
            // The shift is worked out once, after the rotation and before any point of this pass
            // moves. Both points may belong to the set, so reading them inside the loop would
            // change the shift halfway. With the original now at east 100, the destination at 130
            // and a vector of east 5, every point moves 35 east. The point pair gives no elevation
            // shift; only the vector does.
            Refetch(m_destination);
            Refetch(m_original);
            cogo_point_init(&m_passShift);
            m_passShift.east = m_passShift.north = m_passShift.elevation = 0.0;
            if (byPoints && !std::isnan(m_destination.east) && !std::isnan(m_original.east)
                && cogo_is_valid(m_destination.east) && cogo_is_valid(m_original.east))
                m_passShift.east = m_destination.east - m_original.east;
            if (byPoints && !std::isnan(m_destination.north) && !std::isnan(m_original.north)
                && cogo_is_valid(m_destination.north) && cogo_is_valid(m_original.north))
                m_passShift.north = m_destination.north - m_original.north;
            m_passShift.east += m_vector[0];
            m_passShift.north += m_vector[1];
            m_passShift.elevation += m_vector[2];
        }
        if (pass == 2)
            Refetch(m_scaleBase);
        const bool active = pass == 0 ? rotate : pass == 2 ? scale : true;
        CProgressWindow progress(GetAppMainFrame(), LoadStr(30728, "Rotate/Translate/Scale").c_str(), 0, 1);
        progress.SetRange(0, static_cast<int>(set.size()));
        const char* format = pass == 1 ? "Translating: %d Points"
            : pass == 0 && rotate     ? "Rotating: %d Points"
            : pass == 2 && scale      ? "Scaling: %d Points"
                                      : "Processing: %d Points";
        progress.SetMessage(LoadFormatStr(30729 + pass, format).c_str(), static_cast<int>(set.size()));
        // Started again in each pass; only the scale pass adds to it, so a point is not counted
        // three times.
        counted = 0;
        for (size_t i = 0; i < set.size(); ++i) {
            if (passedOver[i] != 0)
                continue;
            // The bar moves, a Cancel is looked for and the free memory
            // is checked after the first point, then every 50 ms and after
            // the last: doing so at every point cost many times the points'
            // own work.
            const auto now = std::chrono::steady_clock::now();
            const bool look = i == 0 || now - lastLook >= std::chrono::milliseconds(50) || i + 1 == set.size();
            if (look)
                lastLook = now;
            CCgPoint* point = set[i];
            cogo_point_rec record;
            cogo_point_init(&record);
            point->ToCogoPoint(&record);
            // The position at the start of this pass, not of the run. It is what the point is set
            // back to if the table refuses the write.
            const cogo_point_rec before = record;
            if (pass == 0) {
                if (look)
                    app->CheckFreeMemory(1024, 1);
                // Done in the first pass for every point, before anything is stored, so the list
                // holds the positions from before the whole run, with role, DTM attribute and
                // survey type.
                m_restore.push_back({ record, point->GetRole(), point->GetDTMAttribute(), point->GetPntSurv() });
                action.TakePoint(*point);
            }
            bool changed = false;
            if (active) {
                const cogo_point_rec& base = pass == 0 ? m_rotateBase : m_scaleBase;
                if (pass == 1) {
                    record.east += m_passShift.east;
                    record.north += m_passShift.north;
                    // A point without a valid elevation stays without one; adding the shift to the
                    // no-value mark would turn it into a false height.
                    if (cogo_is_valid(record.elevation))
                        record.elevation += m_passShift.elevation;
                    // Set even when the shift is 0, so in this pass every point not passed over is
                    // stored again.
                    changed = true;
                } else if (record.link != 0 && record.link != base.link) {
                    if (pass == 0) {
                        // Distance and azimuth from the base are taken, the azimuth is turned by
                        // the angle and the point is set out again at the same distance. A point
                        // 10 north of the base, turned from azimuth 0 to 90 degrees, lands 10 east
                        // of it. Only east and north are taken over, so the elevation stays. The
                        // base itself is left out above, having no azimuth to itself.
                        const double distance = cogo_distance(&base, &record);
                        const double azimuth = cogo_azimuth(&base, &record);
                        cogo_point_rec at = record;
                        cogo_point_by_bearing(&base, azimuth + m_rotationAngle, distance, &at);
                        record.east = at.east;
                        record.north = at.north;
                    } else {
                        // Scales the offset from the base: with the base at east 100, a point at
                        // 110 and a factor of 2, 100 - (100 - 110) * 2 gives 120. The elevation is
                        // not scaled.
                        record.east = base.east - (base.east - record.east) * m_scaleFactor;
                        record.north = base.north - m_scaleFactor * (base.north - record.north);
                    }
                    changed = true;
                }
            }
            if (changed) {
                // Role, DTM attribute and survey type are passed back in unchanged, so storing
                // alters the position and not the kind of point. A result of 0 means that the
                // store was refused.
                if (database->StorePoint(&record, 1, 1, point->GetRole(), point->GetDTMAttribute(), point->GetPntSurv(),
                        0, 0, 0, 0)
                    == 0) {
                    if (point->GetRole() != kRtsControlRole) {
                        // The point table refused the write: the point keeps
                        // where it was and the run stops as a cancel would,
                        // so what moved so far has its records and can be
                        // restored.
                        point->FromCogoPoint(const_cast<cogo_point_rec*>(&before), 1);
                        refused = point->GetName();
                        cancelled = true;
                        break;
                    }
                    // A control point is passed over for the rest of the run.
                    passedOver[i] = 1;
                    continue;
                }
                moved[i] = 1;
            }
            if (pass == 2) {
                // The crew's edit record: a rebuild gives the point back
                // its role and survey type, which the run kept (a plain
                // adjusted-point record would make it a calculated one).
                toRecord.push_back(point);
                recorded[i] = 1;
                // Compared by pointer, as the setup and the set refer to the database's own point
                // objects. The flag tells OnOK that the instrument setup no longer matches the
                // points.
                if (setup != nullptr && (point == setup->GetStationPoint() || point == setup->GetBacksightPoint()))
                    m_setupMoved = 1;
                ++counted;
            }
            if (look) {
                progress.SetPos(static_cast<int>(i + 1));
                progress.PumpMessages();
                if (progress.IsCancelled()) {
                    cancelled = true;
                    break;
                }
            }
        }
    }
    if (cancelled) {
        // Stopped after the current point: every point moved so far keeps
        // its record of where it went, and all are in the restore list.
        counted = 0;
        for (size_t i = 0; i < set.size(); ++i) {
            // Points already in toRecord are left out, so none gets two records from one run.
            if (moved[i] == 0 || recorded[i] != 0 || passedOver[i] != 0)
                continue;
            toRecord.push_back(set[i]);
            if (setup != nullptr && (set[i] == setup->GetStationPoint() || set[i] == setup->GetBacksightPoint()))
                m_setupMoved = 1;
            ++counted;
        }
    }
    collection->SetAutoFlush(1);
    // The notes go first, then one record for each point with its final position, not one for each
    // pass.
    const bool written = action.WriteRecords([this, &toRecord](CRawFile* raw) {
        WriteNotes();
        for (CCgPoint* point : toRecord)
            raw->WriteEditedPoint(point);
    }) == 1;
    if (!written) {
        // Put back, and the crew told why: nothing moved.
        m_restore.swap(formerRestore);
        m_setupMoved = 0;
        return -3;
    }
    if (!refused.IsEmpty())
        CMessageDlg(GetCaption(), this)
            .ShowOk(LoadStr(30740, "The point table could not be written; the run stopped at point ") + refused
                + LoadStr(30741, ". Restore Points gives back the points moved so far."));
    CString done;
    done.Format(LoadFormatStr(30732, "%d Points Processed").c_str(), counted);
    CMessageDlg(GetCaption(), this).ShowOk(done);
    return counted;
}

void CRotateTranslateScaleDlg::RestorePoints()
{
    // The list covers the last run only: a new run that gets as far as moving points starts it
    // afresh. Points return to their saved positions even if they have been edited since that run.
    if (m_restore.empty()) {
        CMessageDlg(GetCaption(), this)
            .ShowContinue(LoadStr(30733, "Data does not exist to restore points from an RTS operation."));
        return;
    }
    if (CMessageDlg(GetCaption(), this).AskBeforeLosing(LoadStr(30734, "Restore points from the previous RTS operation?")) != 1)
        return;
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = GetAppPointDatabase();
    if (database == nullptr)
        return;
    // The restore is all or nothing: when its raw records cannot be
    // written, the points stay where the run put them, and the restore
    // list stays for another try.
    CPointStoreAction action;
    action.Begin();
    action.SetCaption(GetCaption());
    action.SetSubject(CString("No point is restored"));
    std::vector<CCgPoint*> restored;
    {
        // The inner block ends the progress window and turns flushing on again before the raw
        // records are written.
        CProgressWindow progress(GetAppMainFrame(), LoadStr(30728, "Rotate/Translate/Scale").c_str(), 0, 0);
        progress.SetRange(0, static_cast<int>(m_restore.size()));
        progress.SetMessage(
            LoadFormatStr(30735, "Restoring: %d Points").c_str(), static_cast<int>(m_restore.size()));
        database->GetCollection()->SetAutoFlush(0);
        for (Saved& saved : m_restore) {
            // Each point gets back the role and survey type it had before
            // the run, in the raw file too.
            action.TakePoint(*database, saved.record.id);
            if (database->StorePoint(&saved.record, 1, 1, saved.role, saved.dtm, saved.survey, 0, 0, 0, 0)
                != 0) {
                if (CCgPoint* point = database->FindPoint(saved.record.id))
                    restored.push_back(point);
            } else {
                // The store was refused and the point is unchanged, so the action drops it again
                // and it gets no record.
                action.ForgetLastPoint();
            }
            progress.StepIt();
        }
        database->GetCollection()->SetAutoFlush(1);
    }
    const bool written = action.WriteRecords([&restored](CRawFile* raw) {
        raw->WriteNote(CString("Rotate/Translate/Scale Restore"));
        for (CCgPoint* point : restored)
            raw->WriteEditedPoint(point);
    }) == 1;
    // Cleared only after success, so a second Restore finds nothing to do, while a failed one can
    // be tried again.
    if (written)
        m_restore.clear();
    if (CFigureDatabase* figures = app != nullptr ? app->GetFigureDatabase() : nullptr)
        figures->DrawAllFigures();
}

// ---- commands -------------------------------------------------------------------------------

void CRotateTranslateScaleDlg::OnOK()
{
    // Has to come before AdjustPoints, which takes the typed shift from m_vector alone.
    ComposeVector();
    // Opened from the points browser the points are its selected rows;
    // otherwise they are given as a range.
    if (m_caller == nullptr) {
        CMessageDlg ask(GetCaption(), this);
        if (ask.AskText(LoadStr(30736, "Enter Point Range (1-10,15,20..50)"), m_range, 0) == 0
            || ask.GetEnteredText().IsEmpty())
            return;
        // Kept before it is checked, so a range that is turned down comes up again in the next
        // question and can be corrected.
        m_range = ask.GetEnteredText();
        const CString backward = BackwardRange(m_range);
        if (!backward.IsEmpty()) {
            CMessageDlg(GetCaption(), this)
                .ShowOk(LoadStr(30739, "A range of the point range runs backwards: ") + backward);
            return;
        }
        // Parsed here only to tell the user about an unusable range while the dialog stays open.
        // PointSet parses it again just before use.
        CString plain = m_range;
        plain.Replace(',', ' ');
        if (cogo_range_parse(0, plain.c_str()) == 0) {
            CMessageDlg(GetCaption(), this).ShowOk(LoadStr(30737, "The point range holds no point ID or range."));
            return;
        }
    }
    // AdjustPoints raises this flag but does not clear it at its start, so a value from an earlier
    // run would throw away a good setup.
    m_setupMoved = 0;
    // The range held no point, or the run was put back: the dialog stays
    // for another.
    if (AdjustPoints() < -1)
        return;
    CKestrelwickApp* app = GetApp();
    if (CFigureDatabase* figures = app != nullptr ? app->GetFigureDatabase() : nullptr)
        figures->DrawAllFigures();
    // The setup was made with the old position of the station or backsight. It is cleared and
    // redrawn, and the user is told to occupy again, so that no measurement is worked out from
    // coordinates that have moved.
    if (m_setupMoved != 0 && app != nullptr) {
        if (CSetupManager* manager = app->GetSetupManager()) {
            if (CT2Setup* setup = manager->GetCurrentSetup())
                setup->Clear();
            manager->DrawSetup();
        }
        if (CNDCView* view = GetAppMapView())
            view->ClearNavigationArrow();
        CMessageDlg(GetCaption(), this)
            .ShowContinue(LoadStr(30738,
                "The instrument occupy point and/or backsight point has been adjusted. Please occupy the intrument again."));
    }
    // A finished run closes the same way as Cancel: the window is hidden and the place it was
    // opened from comes back.
    OnCancel();
}

void CRotateTranslateScaleDlg::OnCancel()
{
    // The dialog is hidden and not destroyed, which is what keeps the restore list and the
    // parameters for the next opening.
    HideModeless();
    CMainFrame* frame = GetAppMainFrame();
    if (frame == nullptr)
        return;
    if (m_caller != nullptr)
        frame->SendMessage(WM_COMMAND, 1573, 0);
    else
        frame->PostCommand(CMainFrame::CmdReopenMenu);
}

void CRotateTranslateScaleDlg::OnRestore() { RestorePoints(); }

void CRotateTranslateScaleDlg::OnPageRotate()
{
    // Changing page sets m_page and asks for a new layout; the controls are shown and hidden at
    // the next paint. No value is read or cleared, so a run uses the parameters of all three
    // pages, whichever is in view.
    m_page = PageRotate;
    RequestArrange();
    Invalidate();
}
void CRotateTranslateScaleDlg::OnPageTranslate()
{
    m_page = PageTranslate;
    RequestArrange();
    Invalidate();
}
void CRotateTranslateScaleDlg::OnPageScale()
{
    m_page = PageScale;
    RequestArrange();
    Invalidate();
}
void CRotateTranslateScaleDlg::OnSimpleAngle()
{
    // Switches only which controls are shown and which values the next run uses. The directions
    // keep their values and are ready if the user switches back.
    m_angleMode = 0;
    RequestArrange();
    Invalidate();
}
void CRotateTranslateScaleDlg::OnDirectionDifference()
{
    m_angleMode = 1;
    RequestArrange();
    Invalidate();
}

void CRotateTranslateScaleDlg::ArrangeControls()
{
    CRect client;
    GetClientRect(&client);
    const int top = GetCaptionHeight() + 2;
    // The last button ends at the client edge less 1 and so takes up what the division leaves
    // over. For a client 320 wide a third is 106, and the buttons span 0 to 106, 107 to 212 and
    // 213 to 319.
    const int third = client.Width() / 3;
    for (int i = 0; i < 3; ++i) {
        const int left = client.left + i * third + (i > 0 ? 1 : 0);
        const int right = i == 2 ? client.right - 1 : client.left + (i + 1) * third;
        m_pageButtons[i].MoveWindow(left, top, right - left, 20);
        m_pageButtons[i].SetCheck(i == m_page ? TRUE : FALSE);
    }
    const std::vector<UINT> rotate = { IdRotateGroup, IdRotateBaseLabel, IdRotateBase, IdSimpleAngle,
        IdDirectionDifference };
    const std::vector<UINT> simple = { IdAngleLabel, IdAngle };
    const std::vector<UINT> difference = { IdOriginalDirectionLabel, IdOriginalDirection, IdDestinationDirectionLabel,
        IdDestinationDirection };
    std::vector<UINT> translate;
    // Takes every ID from IdTranslateGroup to IdDistance, so the Translate page depends on those
    // IDs being numbered in one run. A control numbered inside that span joins this page, and one
    // for another page must stay outside it.
    for (UINT id = IdTranslateGroup; id <= IdDistance; ++id)
        translate.push_back(id);
    const std::vector<UINT> scale = { IdScaleGroup, IdScaleBaseLabel, IdScaleBase, IdScaleFactorLabel, IdScaleFactor };
    cogotool::ShowControls(*this, rotate, m_page == PageRotate);
    cogotool::ShowControls(*this, simple, m_page == PageRotate && m_angleMode == 0);
    cogotool::ShowControls(*this, difference, m_page == PageRotate && m_angleMode == 1);
    cogotool::ShowControls(*this, translate, m_page == PageTranslate);
    cogotool::ShowControls(*this, scale, m_page == PageScale);
    // Every page in the Rotate group's place.
    cogotool::MovePageOnto(*this, IdRotateGroup, translate);
    cogotool::MovePageOnto(*this, IdRotateGroup, scale);
}

void CRotateTranslateScaleDlg::OnPaint()
{
    // The layout waits for the first paint after a request, and the flag is cleared so that it is
    // done once and not at every paint.
    if (m_rearrange != 0) {
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        ArrangeControls();
        m_rearrange = 0;
    }
    // Passes the message on to the default handling, which validates the window; without it
    // Windows would keep sending paint messages.
    Default();
}
