/*
 * Runs the program's options dialog: a tree of categories whose rows show the current settings,
 * edited in place and written back on OK. OnInitDialog creates the tree and calls the Build
 * functions, which read the settings and register each usable row in m_items under its label id. A
 * dialog opened for a single category leaves the other rows unregistered, and the later steps skip
 * whatever GetItem cannot find. While the dialog is open, tree notices go through OnNotify to
 * OnValueCommitted or ChooseLanguage, which change rows and pending members but not the settings.
 * OnOK has to run ValidateAll before ApplyAll, because ApplyAll trusts the texts to be readable
 * and uses the m_tolerance that validation worked out.
 */
#include "shell/OptionsDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "gnss/CGnssController.h"
#include "mapview/CNDCView.h"
#include "measure/CSetupManager.h"
#include "platform/base/NumberText.h"
#include "records/CRawFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MenuDlg.h"
#include "shell/MessageDlg.h"
#include "stakeout/CStakeBar.h"
#include "stakeout/CStakeController.h"
#include "totalstation/CT2Instrument.h"
#include "ui/FileBrowserDlg.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

// The template sets up just the frame and font and adds no controls; the settings tree is created
// at run time in OnInitDialog.
DialogTemplate MakeOptionsTemplate()
{
    DialogTemplate t;
    t.id = COptionsDlg::IDD;
    t.cx = 180;
    t.cy = 162;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeOptionsTemplate);

// One entry of a list row. With an id of 0 the text is shown as it stands, otherwise id and text
// both go to LoadStr. The value is what the list returns for the entry and what is written to the
// setting.
struct Choice {
    UINT id;
    const char* text;
    int value;
};

// Ids of the option items (their label texts).
enum : int {
    // Each id does two jobs: it is passed to LoadStr for the row's label and it is the row's key
    // in m_items. Two rows sharing an id would overwrite each other in the map, and the earlier
    // one would no longer be validated or applied.
    kInterface = 28872, kMono = 28873, kMapColour = 28880, kMapOrientation = 28883, kMapResolution = 28886,
    kTextSize = 28887, kScaleBar = 28890,
    kUserInput = 28891, kExtendedEdit = 28896, kMenuShortcuts = 28900, kInstrumentBar = 28901,
    kPositionSelect = 28904, kPointSelect = 28905, kLineSelect = 28906,
    kSystem = 28907, kLanguage = 28959, kTips = 28908, kTrace = 28909,
    kTotalStation = 28910, kMeasureMode = 28911, kQuickMeasure = 28916, kReciprocate = 28917,
    kGps = 28918, kEpRecords = 28919, kAutoStats = 28920, kAutoStore = 28921, kCorrectionTimeout = 28922,
    kPointAttributes = 28923, kCoordinateOrder = 28965, kAlphaIds = 28924, kRangeMin = 28925, kRangeMax = 28926,
    kPrefixIds = 28927, kNewDescPrompt = 28928, kTimeStamp = 28964,
    kStaking = 28929, kTolerance = 28930, kStakeOrientation = 28931, kStakeRefPoint = 28937, kAddToId = 28939,
    kTurnMode = 28940, kLineMode = 28943, kRobotic = 28947, kCutSlope = 28948, kFillSlope = 28949, kDtm = 28950,
    kRoading = 28952, kStationFormat = 28953, kCalcDirections = 28957,
    kPointLabels = 28972, kShowId = 28973, kShowDesc = 28974, kShowElev = 28975, kLevelOfDetail = 28976,
    kDistanceUnit = 29002, kDistanceFormat = 28977, kDistancePrecision = 28978, kAngleUnit = 28979,
    kAngleFormat = 28980, kAnglePrecision = 28981, kDirectionFormat = 28982, kScale = 29000, kCorrections = 29001
};

CKestrelwickApp* App()
{
    return GetApp();
}

// Compares whole values, not bits: 4, 16 and 32 match, but a combination such as 20 does not.
// BuildStaking uses the result to leave out the orientations that need an instrument or a prism.
bool IsGnssType(int type)
{
    return type == 4 || type == 16 || type == 32;
}

// A whole text that reads as one finite number (blanks around it allowed).
bool ReadNumber(const CString& text, double* value)
{
    const char* start = text;
    // Blanks are skipped by hand so that an empty or all-blank text is refused before parsing.
    while (*start == ' ')
        ++start;
    if (*start == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(start, &end);
    // Three refusals in one: no number at the start, a number outside the range of double, and the
    // words "inf" and "nan", which strtod accepts. errno is cleared before the call because strtod
    // sets it on a range error but does not reset it on success.
    if (end == start || errno == ERANGE || !std::isfinite(parsed))
        return false;
    while (*end == ' ')
        ++end;
    // Anything but blanks after the number refuses the whole text: "12 " reads as 12, while "12m"
    // and "1 2" fail. The output is written on success alone, so a caller's initial value survives
    // a refusal.
    if (*end != '\0')
        return false;
    *value = parsed;
    return true;
}

// Lets a message be built for a missing row; it then shows an empty name.
CString ItemLabel(const CSettingsTreeItem* item)
{
    return item != nullptr ? item->GetLabel() : CString();
}

} // namespace

IMPLEMENT_DYNAMIC(COptionsDlg, CXGDialog)

BEGIN_MESSAGE_MAP(COptionsDlg, CXGDialog)
ON_WM_PAINT()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

COptionsDlg::COptionsDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

COptionsDlg::~COptionsDlg() = default;

BOOL COptionsDlg::OnMouseWheel(UINT, short delta, CPoint point)
{
    // The wheel comes to the focused control (a bottom button, say) and up
    // to the dialog: over the tree it scrolls the tree.
    CRect tree;
    if (m_tree.GetSafeHwnd() == nullptr)
        return FALSE;
    m_tree.GetWindowRect(&tree);
    // Both the wheel position and the window rectangle are in screen coordinates, so they compare
    // directly. Returning FALSE leaves the wheel message unhandled here.
    if (!tree.PtInRect(point))
        return FALSE;
    m_tree.TurnWheel(delta);
    return TRUE;
}

// The mode has to be stored before DoModal, because OnInitDialog runs inside that call and the
// Build functions read m_categoryMode to decide which rows exist.
int COptionsDlg::RunModal(int mode)
{
    m_categoryMode = mode;
    return DoModal();
}

// Returns null for a row that was not built in this mode or whose control could not be created.
// Validation and applying rely on this to leave the settings behind such rows alone.
CSettingsTreeItem* COptionsDlg::GetItem(int labelId) const
{
    const auto it = m_items.find(labelId);
    return it != m_items.end() ? it->second : nullptr;
}

// The cast yields null both for a missing row and for a row of another kind, so callers need one
// test. List and Edit work the same way.
CSettingsTreeCheck* COptionsDlg::Check(int labelId) const
{
    return dynamic_cast<CSettingsTreeCheck*>(GetItem(labelId));
}

CSettingsTreeCombo* COptionsDlg::List(int labelId) const
{
    return dynamic_cast<CSettingsTreeCombo*>(GetItem(labelId));
}

CSettingsTreeEdit* COptionsDlg::Edit(int labelId) const
{
    return dynamic_cast<CSettingsTreeEdit*>(GetItem(labelId));
}

// Takes a finished label instead of loading it by id, since the Default Units category passes a
// plain text with a key of its own. The null parent puts the row at the top level.
CSettingsTreeItem* COptionsDlg::AddCategory(int labelId, const CString& label)
{
    CSettingsTreeItem* category = m_tree.InsertItem(new CSettingsTreeItem, nullptr, label);
    m_items[labelId] = category;
    return category;
}

// The row enters m_items only once its check box exists, yet the pointer is returned either way. A
// non-null result therefore does not prove that the row is usable; GetItem does. Any non-zero
// state is stored as 1.
CSettingsTreeCheck* COptionsDlg::AddCheck(CSettingsTreeItem* category, int labelId, const char* label, int state)
{
    auto* item = static_cast<CSettingsTreeCheck*>(
        m_tree.InsertItem(new CSettingsTreeCheck, category, LoadStr(static_cast<UINT>(labelId), label)));
    if (item->CreateCheckBox(0, STC_SHOWBOX)) {
        item->SetCheckState(state != 0 ? 1 : 0);
        m_items[labelId] = item;
    }
    return item;
}

// Returns the row even if its combo box could not be created; FillList checks the window for that
// reason, and BuildStaking asks GetItem before it fills a list by hand.
CSettingsTreeCombo* COptionsDlg::AddList(CSettingsTreeItem* category, int labelId, const char* label)
{
    auto* item = static_cast<CSettingsTreeCombo*>(
        m_tree.InsertItem(new CSettingsTreeCombo, category, LoadStr(static_cast<UINT>(labelId), label)));
    if (item->CreateComboBox(0))
        m_items[labelId] = item;
    return item;
}

// As with the other Add functions, the result is non-null even without an edit window, so callers
// test GetItem for the id before they set a text. The flags go to the edit window, for example
// STE_NUMBER for the whole-number rows.
CSettingsTreeEdit* COptionsDlg::AddEdit(CSettingsTreeItem* category, int labelId, const char* label, DWORD flags)
{
    auto* item = static_cast<CSettingsTreeEdit*>(
        m_tree.InsertItem(new CSettingsTreeEdit, category, LoadStr(static_cast<UINT>(labelId), label)));
    if (item->CreateEditWindow(flags, 0))
        m_items[labelId] = item;
    return item;
}

namespace {

// Appends to the list without clearing it, so a refill needs ResetContent first. The current value
// is selected last because its entry has to be in the list by then. A list without a window is
// passed over.
void FillList(CSettingsTreeCombo* list, std::initializer_list<Choice> choices, int current)
{
    if (list == nullptr || list->GetSafeHwnd() == nullptr)
        return;
    for (const Choice& choice : choices)
        list->AddItem(choice.id != 0 ? LoadStr(choice.id, choice.text) : CString(choice.text), choice.value);
    list->SelectValue(current);
}

} // namespace

BOOL COptionsDlg::OnInitDialog()
{
    SetCaption(LoadStr(28871, "Options"));
    SetHelpTopic("Program_Settings.htm");
    CXGDialog::OnInitDialog();
    CUnitsSettings* units = App()->GetUnitsSettings();
    // Working copies of the default units. They must be set before BuildDefaultUnits, whose
    // RefillUnitItems fills the unit rows from them, and they hold the user's pending choice until
    // ApplyAll stores it.
    m_distanceUnit = units->GetLengthUnit(1);
    m_angleUnit = units->GetAngleUnit(1);

    CRect client;
    GetClientRect(&client);
    // A provisional rectangle, enough to create the tree; OnPaint gives it its final place on the
    // first paint.
    client.DeflateRect(20, 20);
    if (!m_tree.Create(WS_CHILD | WS_VISIBLE, client, this, STS_FACEMARGIN | STS_FACECATEGORIES | STS_SHOWINFO,
            IdTree)) {
        // Without the tree there is nothing to edit, so the dialog ends as cancelled before any
        // row is built.
        EndDialog(IDCANCEL);
        return FALSE;
    }
    m_tree.EnableNotify(TRUE, this);
    BuildInterface();
    BuildUserInput();
    BuildPointAttributes();
    BuildPointLabels();
    BuildDefaultUnits();
    BuildTotalStation();
    BuildGps();
    BuildStaking();
    BuildRoading();
    BuildSystem();
    // The mode itself is the index, so the order here must follow the Mode constants. Slot 0 is a
    // filler: the range test below starts at ModeStaking, and a mode outside that range marks no
    // category.
    const int single[] = { 0, kStaking, kRoading, kPointLabels };
    CSettingsTreeItem* marked = nullptr;
    if (m_categoryMode >= ModeStaking && m_categoryMode <= ModePointLabels)
        if (CSettingsTreeItem* category = GetItem(single[m_categoryMode])) {
            // The branch is opened before scrolling so that its rows count in the layout. The
            // offset then brings the category's own row to the top.
            m_tree.ExpandBranch(category);
            m_tree.SetScrollOffset(category->GetLocation().y);
            m_tree.EnsureVisible(category);
            marked = category;
        }
    m_tree.Repaint();
    // The keys start on a marked row: the category asked for, else the
    // first one; the arrows and the space bar go on from there.
    m_tree.FocusItem(marked != nullptr ? marked : m_tree.GetFirstDisplayed());
    // Asks OnPaint to do the one-time layout. The FALSE returned next tells the dialog manager
    // that the focus is already set; TRUE would move it away from the row focused above.
    m_firstPaint = 1;
    return FALSE;
}

// Built in the full dialog only. In a single-category dialog these rows stay out of m_items, so
// ApplyAll leaves the interface settings untouched.
void COptionsDlg::BuildInterface()
{
    if (m_categoryMode != ModeAll)
        return;
    CKestrelwickApp* app = App();
    CSettingsTreeItem* category = AddCategory(kInterface, LoadStr(kInterface, "Interface"));
    AddCheck(category, kMono, "Monochrome Optimized", app->GetMonoDisplay());
    FillList(AddList(category, kMapColour, "Map Colour"), { { 28881, "White", 1 }, { 28882, "Black", 0 } },
        app->GetWhiteBackground());
    FillList(AddList(category, kMapOrientation, "Map Orientation"), { { 28884, "North", 0 }, { 28885, "South", 180 } },
        static_cast<int>(app->GetCoordinatesOriented()));
    // The pointer is declared in the condition, but the test is on GetItem: AddEdit returns a row
    // even when its edit window failed, and only a registered row may be filled.
    if (CSettingsTreeEdit* edit = AddEdit(category, kMapResolution, "Map Resolution", STE_NUMBER);
        GetItem(kMapResolution) != nullptr)
        edit->SetInt(app->GetViewRes());
    FillList(AddList(category, kTextSize, "Text Size (Info/Grid)"), { { 28888, "Small", 0 }, { 28889, "Large", 1 } },
        app->GetLargeFont());
    AddCheck(category, kScaleBar, "Show Scale Bar", app->GetShowScaleBar());
}

void COptionsDlg::BuildUserInput()
{
    if (m_categoryMode != ModeAll)
        return;
    CKestrelwickApp* app = App();
    CSettingsTreeItem* category = AddCategory(kUserInput, LoadStr(kUserInput, "User Input"));
    FillList(AddList(category, kExtendedEdit, "Extended Edit Boxes"),
        { { 28897, "None", 1 }, { 28898, "Single Click", 2 }, { 28899, "Double Click", 3 } },
        app->GetExtendedEditMode());
    AddCheck(category, kMenuShortcuts, "Menu Shortcuts", app->GetMenuShortcuts());
    FillList(AddList(category, kInstrumentBar, "Instrument Toolbar"),
        { { 28902, "Right Side", 1 }, { 28903, "Left Side", 0 } }, app->GetInstrumentToolbarSide());
    AddCheck(category, kPositionSelect, "Map Position Select", app->GetMapPositionSelect());
    AddCheck(category, kPointSelect, "Map Point Select", app->GetMapPointSelect());
    AddCheck(category, kLineSelect, "Map Line Select", app->GetMapLineSelect());
}

void COptionsDlg::BuildPointAttributes()
{
    if (m_categoryMode != ModeAll)
        return;
    CKestrelwickApp* app = App();
    CSettingsTreeItem* category = AddCategory(kPointAttributes, LoadStr(kPointAttributes, "Point Attributes"));
    FillList(AddList(category, kCoordinateOrder, "Coordinate Order"),
        { { 28966, "N, E, H", 1 }, { 28967, "E, N, H", 2 }, { 28968, "X, Y, Z", 3 } },
        app->GetUnitsSettings()->GetCoordinateOrder());
    AddCheck(category, kAlphaIds, "Alpha-Numeric IDs", app->GetAlphanumericIds());
    // The numeric ID range has no use while alphanumeric IDs are on, so both range rows start
    // read-only in that case. OnValueCommitted repeats this whenever the check box changes.
    const int alphanumeric = app->GetAlphanumericIds() != 0 ? 1 : 0;
    if (CSettingsTreeEdit* edit = AddEdit(category, kRangeMin, "Point ID Range - Minimum", STE_NUMBER);
        GetItem(kRangeMin) != nullptr) {
        edit->SetLong(app->GetPointIdRangeMin());
        edit->SetReadOnly(alphanumeric);
    }
    if (CSettingsTreeEdit* edit = AddEdit(category, kRangeMax, "Point ID Range - Maximum", STE_NUMBER);
        GetItem(kRangeMax) != nullptr) {
        edit->SetLong(app->GetPointIdRangeMax());
        edit->SetReadOnly(alphanumeric);
    }
    AddCheck(category, kPrefixIds, "LXML Export - Prefix IDs", app->GetLxmlPrefixIds());
    AddCheck(category, kNewDescPrompt, "New Description Prompt", app->GetPromptNewDesc());
    AddCheck(category, kTimeStamp, "Time Stamp Saved Points", app->GetRawFile()->GetTimeStamp());
}

// Shown in the full dialog and when point labels alone were asked for. The four flags come from a
// single settings structure, which ApplyAll writes back as a whole.
void COptionsDlg::BuildPointLabels()
{
    if (m_categoryMode != ModeAll && m_categoryMode != ModePointLabels)
        return;
    PointLabelSettings labels {};
    App()->GetPointLabelSettings(&labels);
    CSettingsTreeItem* category = AddCategory(kPointLabels, LoadStr(kPointLabels, "Point Labels"));
    AddCheck(category, kShowId, "Show ID", labels.showId);
    AddCheck(category, kShowDesc, "Show Description", labels.showDescription);
    AddCheck(category, kShowElev, "Show Elevation", labels.showElevation);
    AddCheck(category, kLevelOfDetail, "Level of Detail", labels.levelOfDetail);
}

void COptionsDlg::BuildDefaultUnits()
{
    if (m_categoryMode != ModeAll)
        return;
    CKestrelwickApp* app = App();
    CSettingsTreeItem* category = AddCategory(kDefaultUnitsKey, "Default Units");
    // These six lists are added empty and filled together by RefillUnitItems, because their
    // contents depend on the chosen units and on each other. The direction format depends on
    // neither, so it is filled once below.
    AddList(category, kDistanceUnit, "Distance Unit");
    AddList(category, kDistanceFormat, "Distance Format");
    AddList(category, kDistancePrecision, "Distance Precision");
    AddList(category, kAngleUnit, "Angle Unit");
    AddList(category, kAngleFormat, "Angle Format");
    AddList(category, kAnglePrecision, "Angle Precision");
    RefillUnitItems();
    FillList(AddList(category, kDirectionFormat, "Direction Format"),
        { { 23590, "North Azimuth", 0 }, { 23591, "South Azimuth", 1 }, { 23592, "Bearing", 2 } },
        app->GetUnitsSettings()->GetDirectionFormat(1));
    if (CSettingsTreeEdit* edit = AddEdit(category, kScale, "Scale", 0); GetItem(kScale) != nullptr) {
        // Six decimals here must match the six in ApplyAll, which compares the box with the same
        // text to tell whether the scale was edited.
        edit->SetWindowText(FixedText(app->GetDefaultScale(), 6).c_str());
    }
    AddCheck(category, kCorrections, "Corrections", app->GetInstrument()->GetDefaultCorrections());
}

// Rebuilds the unit, format and precision lists from m_distanceUnit and m_angleUnit. Called once
// while building and again after each committed unit or format change, so every list is emptied
// before it is filled.
void COptionsDlg::RefillUnitItems()
{
    CUnitsSettings* units = App()->GetUnitsSettings();
    CSettingsTreeCombo* distanceUnit = List(kDistanceUnit);
    CSettingsTreeCombo* distanceFormat = List(kDistanceFormat);
    const int distanceBase = CUnitsSettings::GetBaseDistanceUnit(m_distanceUnit);
    if (distanceUnit != nullptr) {
        distanceUnit->ResetContent();
        FillList(distanceUnit,
            { { 23593, "Meters", 1 }, { 23595, "International Feet", 2 }, { 23596, "US Survey Feet", 4 } },
            distanceBase);
    }
    if (distanceFormat != nullptr && distanceUnit != nullptr) {
        distanceFormat->ResetContent();
        // Meters have no second format, so the row is hidden. For feet the format entries are unit
        // values themselves: base 2 gives 2 for decimal and 3 for fractional, base 4 gives 4 and
        // 5. That is why one member can hold unit and format together.
        if (distanceBase == 1) {
            distanceFormat->SetHidden(TRUE);
        } else if (distanceBase == 2 || distanceBase == 4) {
            distanceFormat->SetHidden(FALSE);
            distanceFormat->AddItem(LoadStr(23600, "Decimal"), distanceBase);
            distanceFormat->AddItem(LoadStr(23601, "Fractional"), distanceBase + 1);
        }
        distanceFormat->SelectValue(m_distanceUnit);
    }
    if (CSettingsTreeCombo* precision = List(kDistancePrecision)) {
        precision->ResetContent();
        // Units 3 and 5 are the fractional feet made above. Their precision is fixed at
        // sixteenths, so the list holds one entry and is locked; the other units offer 0 to 6
        // decimals.
        if (m_distanceUnit == 3 || m_distanceUnit == 5) {
            precision->AddItem("1/16", 16);
            precision->SelectValue(16);
            precision->SetReadOnly(TRUE);
        } else {
            // The label is a single character counted up from '0', so this works for values up to
            // 9.
            for (int i = 0; i <= 6; ++i)
                precision->AddItem(CString(static_cast<char>('0' + i)), i);
            precision->SelectValue(units->GetDistancePrecision(1));
            precision->SetReadOnly(FALSE);
        }
    }
    CSettingsTreeCombo* angleUnit = List(kAngleUnit);
    CSettingsTreeCombo* angleFormat = List(kAngleFormat);
    const int angleBase = CUnitsSettings::GetBaseAngleUnit(m_angleUnit);
    if (angleUnit != nullptr) {
        angleUnit->ResetContent();
        FillList(angleUnit, { { 23602, "Degrees", 8 }, { 23603, "Gons (Gradients)", 12 }, { 23604, "Radians", 11 } },
            angleBase);
    }
    if (angleFormat != nullptr && angleUnit != nullptr) {
        angleFormat->ResetContent();
        // Degrees come in three notations, each with its own unit value: 8, 7 and 6. Radians (11)
        // and gons (12) have one form each, so their format row is hidden and its list stays
        // empty.
        if (angleBase == 8) {
            angleFormat->SetHidden(FALSE);
            // The \xB0 escape takes in every hex digit that follows it. It ends properly here
            // because M and the closing quote are not hex digits; a digit or a letter from A to F
            // right after it would become part of the escape.
            angleFormat->AddItem("DDD\xB0MM'SS.s\"", 8);
            angleFormat->AddItem("DDD\xB0MM.m'", 7);
            angleFormat->AddItem("DDD.d\xB0", 6);
        } else if (angleBase == 11 || angleBase == 12) {
            angleFormat->SetHidden(TRUE);
        }
        angleFormat->SelectValue(m_angleUnit);
    }
    if (CSettingsTreeCombo* precision = List(kAnglePrecision)) {
        precision->ResetContent();
        for (int i = 0; i <= 8; ++i)
            precision->AddItem(CString(static_cast<char>('0' + i)), i);
        precision->SelectValue(units->GetAnglePrecision(1));
    }
    // Hiding or showing a format row changes which rows the tree displays, so it is redrawn once
    // after all lists are up to date.
    if (m_tree.GetSafeHwnd() != nullptr)
        m_tree.Repaint();
}

void COptionsDlg::BuildTotalStation()
{
    if (m_categoryMode != ModeAll)
        return;
    CSetupManager* setup = App()->GetSetupManager();
    CSettingsTreeItem* category = AddCategory(kTotalStation, LoadStr(kTotalStation, "Total Station"));
    FillList(AddList(category, kMeasureMode, "Default Measure mode"),
        { { 28912, "Sideshot", 2 }, { 28913, "Sideshot (Auto)", 1 } }, setup->GetDefaultMeasureMode());
    AddCheck(category, kQuickMeasure, "Quick Measure Modes", setup->GetQuickMeasureMode());
    AddCheck(category, kReciprocate, "Traverse Reciprocate", setup->GetTraverseReciprocate());
}

// Full dialog only. The settings come from three owners (the raw file, the GNSS controller and the
// application), and ApplyAll has to return each to the same one.
void COptionsDlg::BuildGps()
{
    if (m_categoryMode != ModeAll)
        return;
    CKestrelwickApp* app = App();
    CSettingsTreeItem* category = AddCategory(kGps, LoadStr(kGps, "GPS"));
    AddCheck(category, kEpRecords, "EP+ Records", app->GetRawFile()->GetFullEpochRecords());
    AddCheck(category, kAutoStats, "Auto Start Statistics", app->GetGnssController()->GetAutoStartStats());
    AddCheck(category, kAutoStore, "Auto Start Store", app->GetGnssController()->GetAutoStartStore());
    if (CSettingsTreeEdit* edit = AddEdit(category, kCorrectionTimeout, "Correction Timeout", 0);
        GetItem(kCorrectionTimeout) != nullptr)
        edit->SetDouble(app->GetGpsCorrectionTimeout(), 1);
}

// Used by the full dialog and by the staking-only mode, in which CloseDialog hands control back to
// the stake bar.
void COptionsDlg::BuildStaking()
{
    if (m_categoryMode != ModeAll && m_categoryMode != ModeStaking)
        return;
    CKestrelwickApp* app = App();
    CUnitsSettings* units = app->GetUnitsSettings();
    CSettingsTreeItem* category = AddCategory(kStaking, LoadStr(kStaking, "Staking"));
    if (CSettingsTreeEdit* edit = AddEdit(category, kTolerance, "Tolerance", 0); GetItem(kTolerance) != nullptr) {
        const int unit = units->GetLengthUnit(0);
        // ValidateAll formats the stored tolerance with these same arguments to find out whether
        // the box was edited. If the two calls differed, an untouched box would pass for edited
        // and the rounded text would replace the stored value.
        edit->SetWindowText(units->FormatDistance(app->GetStakeTolerance(), 0, unit, unit, -1));
    }
    CSettingsTreeCombo* orientation = AddList(category, kStakeOrientation, "Map Orientation");
    if (GetItem(kStakeOrientation) != nullptr) {
        orientation->AddItem(LoadStr(28932, "North"), 0);
        // With a GNSS receiver there is no instrument or prism to orient the map by, so those two
        // entries are left out. The values are fixed numbers and not positions in the list, so the
        // remaining entries keep theirs.
        if (!IsGnssType(app->GetInstrumentType())) {
            orientation->AddItem(LoadStr(28933, "Instrument"), 1);
            orientation->AddItem(LoadStr(28934, "Prism"), 2);
        }
        orientation->AddItem(LoadStr(28935, "User Point"), 4);
        orientation->AddItem(LoadStr(28936, "Line"), 6);
        orientation->SelectValue(app->GetStakeRefMode());
    }
    if (CSettingsTreeEdit* edit = AddEdit(category, kStakeRefPoint, "Map Orientation Point", 0);
        GetItem(kStakeRefPoint) != nullptr) {
        edit->SetActions(312, this);
        edit->SetWindowText(app->GetStakeRefPoint());
        // The reference point matters for "User Point" (4) alone. This sets the starting state;
        // OnValueCommitted follows later changes of the orientation.
        edit->SetHidden(app->GetStakeRefMode() != 4);
    }
    if (CSettingsTreeEdit* edit = AddEdit(category, kAddToId, "Attached User ID", 0); GetItem(kAddToId) != nullptr)
        edit->SetWindowText(app->GetStakeAddToId());
    FillList(AddList(category, kTurnMode, "Turn Instrument Mode"),
        { { 28941, "2D (HA)", 0 }, { 28942, "3D (HA + VA)", 1 } }, app->GetTurn3D());
    FillList(AddList(category, kLineMode, "Line Mode"),
        { { 28944, "Auto", 0 }, { 28945, "In/Out", 1 }, { 28946, "Left/Right", 2 } }, app->GetStakeLineMode());
    AddCheck(category, kRobotic, "Robotic Staking", app->GetRoboticStaking());
    if (CSettingsTreeEdit* edit = AddEdit(category, kCutSlope, "Cut Slope (X:1)", 0); GetItem(kCutSlope) != nullptr)
        edit->SetDouble(app->GetCutSlope(), 3);
    if (CSettingsTreeEdit* edit = AddEdit(category, kFillSlope, "Fill Slope (X:1)", 0); GetItem(kFillSlope) != nullptr)
        edit->SetDouble(app->GetFillSlope(), 3);
    CSettingsTreeCombo* dtm = AddList(category, kDtm, "DTM Staking");
    if (GetItem(kDtm) != nullptr) {
        // The surfaces shown on the map are offered; until the project
        // holds surface elements the list offers none of them.
        m_surfaces.clear();
        // Value 0 stands for no surface, and a surface at index i has the value i + 1. ApplyAll
        // reverses this when it stores the choice.
        dtm->AddItem(LoadStr(28951, "None"), 0);
        for (size_t i = 0; i < m_surfaces.size(); ++i)
            dtm->AddItem("", static_cast<int>(i + 1));
        CSurfaceElement* current = app->GetDtmStakingSurface();
        if (current == nullptr)
            dtm->SelectValue(0);
        for (size_t i = 0; i < m_surfaces.size(); ++i)
            if (m_surfaces[i] == current)
                dtm->SelectValue(static_cast<int>(i + 1));
    }
}

// Built for the full dialog and for the roading-only mode. The station format belongs to the units
// settings and the directions flag to the stake controller.
void COptionsDlg::BuildRoading()
{
    if (m_categoryMode != ModeAll && m_categoryMode != ModeRoading)
        return;
    CKestrelwickApp* app = App();
    CSettingsTreeItem* category = AddCategory(kRoading, LoadStr(kRoading, "Roading"));
    FillList(AddList(category, kStationFormat, "Stationing Format"),
        { { 28954, "0+000.000", 1 }, { 28955, "0+00.00", 0 }, { 28956, "0.000", 2 } },
        app->GetUnitsSettings()->GetStationFormat());
    AddCheck(category, kCalcDirections, "Calculate Directions", app->GetStakeController()->GetCalculateDirections());
}

void COptionsDlg::BuildSystem()
{
    if (m_categoryMode != ModeAll)
        return;
    CKestrelwickApp* app = App();
    CSettingsTreeItem* category = AddCategory(kSystem, LoadStr(kSystem, "System"));
    // The path is the pending choice; an empty one means the built-in English. ApplyAll asks
    // FindLanguageDll again and compares, to see whether the choice changed.
    m_languagePath = app->FindLanguageDll(0);
    // A static row has no control window to create, so it does not go through the Add helpers and
    // is registered by hand. OnNotify needs the entry to recognise a click on it.
    auto* language = static_cast<CSettingsTreeStatic*>(
        m_tree.InsertItem(new CSettingsTreeStatic, category, LoadStr(kLanguage, "Language Resource")));
    m_items[kLanguage] = language;
    if (m_languagePath.IsEmpty()) {
        language->SetText(LoadStr(28960, "Default (English)"));
    } else {
        // Shows the file name alone. The later of the two kinds of separator counts: for
        // "C:\app\resfr.dll" cut is 6 and the text starts at 7, "resfr.dll". Without a separator
        // both searches give -1, and the whole path is shown from position 0.
        const int cut = std::max(m_languagePath.ReverseFind('\\'), m_languagePath.ReverseFind('/'));
        language->SetText(m_languagePath.Mid(cut + 1));
    }
    AddCheck(category, kTips, "Application Tips", app->GetStartTips() >= 1);
    AddCheck(category, kTrace, "Communication Trace File", app->GetTraceLog());
}

// Handles two notices of the tree: a click, which matters for the language row alone, and a
// committed value. The sender's id is checked before the header is read as the tree's larger
// structure, since other controls send different data. Everything else goes to the base class.
BOOL COptionsDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && header->idFrom == IdTree) {
        const auto* notice = reinterpret_cast<const NMSETTINGSTREE*>(lParam);
        if (header->code == static_cast<UINT>(STN_ITEMCLICKED)) {
            if (notice->item != nullptr && notice->item == GetItem(kLanguage))
                ChooseLanguage();
            *result = 0;
            return TRUE;
        }
        if (header->code == static_cast<UINT>(STN_ITEMCHANGED)) {
            if (notice->item != nullptr)
                OnValueCommitted(notice->item);
            *result = 0;
            return TRUE;
        }
    }
    return CXGDialog::OnNotify(wParam, lParam, result);
}

// Keeps dependent rows in step with a committed value: the ID range follows the alphanumeric box,
// the reference point follows the orientation, and the unit lists follow the units. It touches
// rows and pending members only, so Cancel has nothing to undo.
void COptionsDlg::OnValueCommitted(CSettingsTreeItem* item)
{
    if (item == nullptr)
        return;
    if (item == GetItem(kAlphaIds)) {
        // Check cannot return null here, because the committed item was just matched with the row
        // registered under this id, and AddCheck made that row.
        const int on = Check(kAlphaIds)->GetCheckState();
        for (int id : { kRangeMin, kRangeMax })
            if (CSettingsTreeItem* range = GetItem(id))
                range->SetReadOnly(on);
        m_tree.Repaint();
    } else if (item == GetItem(kStakeOrientation)) {
        if (CSettingsTreeItem* point = GetItem(kStakeRefPoint))
            point->SetHidden(List(kStakeOrientation)->GetSelectedValue() != 4);
        m_tree.Repaint();
    } else if (item == GetItem(kDistanceUnit) || item == GetItem(kDistanceFormat)) {
        // Unit and format rows share this branch since both carry full unit values. Choosing
        // International Feet sets 2, and choosing Fractional after that sets 3. With no selection
        // the previous unit stays.
        const int value = dynamic_cast<CSettingsTreeCombo*>(item)->GetSelectedValue();
        if (value != CB_ERR) {
            m_distanceUnit = value;
            RefillUnitItems();
        }
    } else if (item == GetItem(kAngleUnit) || item == GetItem(kAngleFormat)) {
        const int value = dynamic_cast<CSettingsTreeCombo*>(item)->GetSelectedValue();
        if (value != CB_ERR) {
            m_angleUnit = value;
            RefillUnitItems();
        }
    }
}

// Offers the built-in language or a resource file picked from disk. The choice changes
// m_languagePath and the row's text but is not in force until OK; leaving the menu or the browser
// without a choice keeps the earlier path.
void COptionsDlg::ChooseLanguage()
{
    auto* item = static_cast<CSettingsTreeStatic*>(GetItem(kLanguage));
    CMenuDlg menu;
    menu.SetCaption(LoadStr(28961, "Language Selection"));
    menu.AddEntry(LoadStr(28960, "Default (English)"), 0, 0);
    menu.AddEntry(LoadStr(28962, "Browse For Language Resource File"), 1, 0);
    if (menu.Run(0) != CMenuDlg::Picked)
        return;
    if (menu.GetPickedIndex() == 0) {
        m_languagePath.Empty();
        item->SetText(LoadStr(28960, "Default (English)"));
    } else {
        CFileBrowserDlg browser;
        browser.SetCaption(LoadStr(28963, "Language Selection"));
        browser.SetMode(258);
        browser.SetFolder(App()->GetAppDirectory());
        browser.SetFilter("res*.dll");
        if (browser.DoModal() != IDOK)
            return;
        m_languagePath = browser.GetPath();
        const int cut = std::max(m_languagePath.ReverseFind('\\'), m_languagePath.ReverseFind('/'));
        item->SetText(m_languagePath.Mid(cut + 1));
    }
    m_tree.Repaint();
}

// Reports a refused value and moves the user to its row. An empty text skips the message box, for
// cases where the user has already been told. The old selection is cleared first so that the
// refused row ends up as the only one selected.
void COptionsDlg::Refuse(CSettingsTreeItem* item, const CString& text)
{
    if (!text.IsEmpty()) {
        CMessageDlg box(GetCaption());
        box.ShowOk(text);
    }
    m_refused = item;
    if (item == nullptr)
        return;
    m_tree.EnsureVisible(item);
    m_tree.SelectItems(nullptr, FALSE);
    m_tree.SelectItems(item, TRUE);
    m_tree.SetFocus();
}

// Checks the editable rows in turn and stops at the first bad one, which Refuse shows. Rows not
// built are skipped. No setting is written here; the accepted tolerance is kept in m_tolerance for
// ApplyAll.
bool COptionsDlg::ValidateAll()
{
    m_refused = nullptr;
    CKestrelwickApp* app = App();
    auto invalid = [](const CSettingsTreeItem* item) {
        CString text;
        text.Format("\"%s\" is not a valid value.", static_cast<const char*>(ItemLabel(item)));
        return text;
    };
    if (CSettingsTreeEdit* edit = Edit(kMapResolution)) {
        double value = 0.0;
        // The limits also keep the value well within int, to which ApplyAll converts it.
        if (!ReadNumber(edit->GetText(), &value) || value < 1.0 || value > 4096.0) {
            Refuse(edit, invalid(edit) + " (1 - 4096)");
            return false;
        }
    }
    CSettingsTreeEdit* minimum = Edit(kRangeMin);
    CSettingsTreeEdit* maximum = Edit(kRangeMax);
    if (minimum != nullptr && maximum != nullptr) {
        double low = 0.0;
        double high = 0.0;
        // The minimum has to be strictly smaller, so 5 and 5 is refused. The upper limit is the
        // largest 32-bit signed integer, because ApplyAll reads both boxes as int. Whichever box
        // is at fault, the minimum row gets the selection.
        if (!ReadNumber(minimum->GetText(), &low) || !ReadNumber(maximum->GetText(), &high) || low >= high
            || low < 0.0 || high > 2147483647.0) {
            Refuse(minimum, LoadStr(28971, "Point ID range is invalid (minimum is greater than or equal to maximum)."));
            return false;
        }
    }
    if (CSettingsTreeEdit* edit = Edit(kCorrectionTimeout)) {
        double value = 0.0;
        if (!ReadNumber(edit->GetText(), &value) || value < 0.0) {
            Refuse(edit, invalid(edit));
            return false;
        }
    }
    if (CSettingsTreeEdit* edit = Edit(kTolerance)) {
        // The trimmed copy serves the two checks below; the parser gets the text as it was typed.
        const CString text = edit->GetText();
        CString trimmed = text;
        trimmed.Trim();
        if (trimmed.IsEmpty()) {
            Refuse(edit, "The staking tolerance is not set.");
            return false;
        }
        // A text without a digit is no distance (the parser would read 0).
        if (trimmed.FindOneOf("0123456789") < 0) {
            Refuse(edit, "The staking tolerance is not a valid distance.");
            return false;
        }
        // The parser reports a text it cannot read itself.
        const double value = app->GetUnitsSettings()->ParseDistance(text, 0, 0);
        if (value == cogo_no_value) {
            Refuse(edit, CString());
            return false;
        }
        if (!std::isfinite(value) || value < 0.0) {
            Refuse(edit, invalid(edit));
            return false;
        }
        // The box shows the tolerance rounded: untouched, it keeps its digits.
        const int unit = app->GetUnitsSettings()->GetLengthUnit(0);
        m_tolerance = edit->IsEditedFrom(app->GetUnitsSettings()->FormatDistance(app->GetStakeTolerance(), 0, unit, unit, -1))
            ? value
            : app->GetStakeTolerance();
    }
    // A slope of 0 is accepted, unlike the scale further down, which has to be greater than 0.
    for (int id : { kCutSlope, kFillSlope }) {
        CSettingsTreeEdit* edit = Edit(id);
        double value = 0.0;
        if (edit != nullptr && (!ReadNumber(edit->GetText(), &value) || value < 0.0)) {
            Refuse(edit, invalid(edit));
            return false;
        }
    }
    if (CSettingsTreeEdit* edit = Edit(kScale)) {
        double value = 0.0;
        if (!ReadNumber(edit->GetText(), &value) || value <= 0.0) {
            Refuse(edit, invalid(edit));
            return false;
        }
    }
    for (int id : { kStakeRefPoint, kAddToId }) {
        CSettingsTreeEdit* edit = Edit(id);
        if (edit != nullptr && edit->GetText().GetLength() > 32) {
            Refuse(edit, invalid(edit));
            return false;
        }
    }
    return true;
}

namespace {

// A list item's choice; false (and nothing passed on) with no selection.
bool Selected(const CSettingsTreeCombo* list, int* value)
{
    if (list == nullptr)
        return false;
    // CB_ERR (-1) means that nothing is selected, so no list entry whose value must be stored may
    // use -1. On false the caller's variable keeps its old content, which is why ApplyAll reads it
    // only after a true result.
    const int selected = list->GetSelectedValue();
    if (selected == CB_ERR)
        return false;
    *value = selected;
    return true;
}

// Meant for texts that ValidateAll has accepted. A text that cannot be read would come back as 0
// without any sign of failure. The row must exist.
double ReadValue(const CSettingsTreeEdit* edit)
{
    double value = 0.0;
    ReadNumber(edit->GetText(), &value);
    return value;
}

// A box filled with `shown`, the text of `held`, is read only when it was
// edited: the text is rounded, and OK on an untouched box would take digits
// off a setting (a scale factor from a grid computation has more than six).
double ReadValue(const CSettingsTreeEdit* edit, double held, const CString& shown)
{
    // With 1.00012345678 held and "1.000123" shown, an untouched box returns the held number with
    // all its digits; an edited box returns the number typed.
    return edit->IsEditedFrom(shown) ? ReadValue(edit) : held;
}

} // namespace

// Writes the rows that exist into the settings and returns 1 if a setting that takes effect after
// a restart has changed, otherwise 0. It refuses nothing, so ValidateAll must have succeeded
// first.
int COptionsDlg::ApplyAll()
{
    CKestrelwickApp* app = App();
    int restart = 0;
    int value = 0;
    // Interface.
    if (CSettingsTreeCheck* check = Check(kMono)) {
        // The comparison has to come before the setter, or the old value would be gone. The map
        // colour, the text size and the coordinate order follow the same pattern.
        if (check->GetCheckState() != app->GetMonoDisplay())
            restart = 1;
        app->SetMonoDisplay(check->GetCheckState());
    }
    if (Selected(List(kMapColour), &value)) {
        if (value != app->GetWhiteBackground())
            restart = 1;
        app->SetWhiteBackground(value);
    }
    if (Selected(List(kTextSize), &value)) {
        if (value != app->GetLargeFont())
            restart = 1;
        app->SetLargeFont(value);
    }
    if (Selected(List(kMapOrientation), &value))
        app->SetCoordinatesOriented(value);
    if (CSettingsTreeEdit* edit = Edit(kMapResolution))
        app->SetViewRes(static_cast<int>(ReadValue(edit)));
    if (CSettingsTreeCheck* check = Check(kScaleBar)) {
        // The difference is recorded before the setter runs, and the map is refreshed after it, so
        // that the view draws with the new flag.
        const bool changed = check->GetCheckState() != app->GetShowScaleBar();
        app->SetShowScaleBar(check->GetCheckState());
        if (changed && app->GetMapView() != nullptr)
            app->GetMapView()->Update(1);
    }
    // User Input.
    if (Selected(List(kExtendedEdit), &value))
        app->SetExtendedEditMode(value);
    if (CSettingsTreeCheck* check = Check(kMenuShortcuts))
        app->SetMenuShortcuts(check->GetCheckState());
    if (Selected(List(kInstrumentBar), &value))
        app->SetInstrumentToolbarSide(value);
    if (CSettingsTreeCheck* check = Check(kPositionSelect))
        app->SetMapPositionSelect(check->GetCheckState());
    if (CSettingsTreeCheck* check = Check(kPointSelect))
        app->SetMapPointSelect(check->GetCheckState());
    if (CSettingsTreeCheck* check = Check(kLineSelect))
        app->SetMapLineSelect(check->GetCheckState());
    // System.
    if (GetItem(kLanguage) != nullptr && m_languagePath != app->FindLanguageDll(0)) {
        // The test for the row above is needed because BuildSystem loads m_languagePath in the
        // full dialog only. Without it, a single-category dialog would compare a path it had not
        // loaded and could replace the chosen language.
        app->SetLanguage(m_languagePath);
        restart = 1;
    }
    if (CSettingsTreeCheck* check = Check(kTips)) {
        // Off is stored as -1. Ticking the box turns -1 into 1, while any other stored value is
        // kept, so OK on an unchanged box does not set a tip value of, say, 5 back to 1.
        if (check->GetCheckState() == 0)
            app->SetStartTips(-1);
        else if (app->GetStartTips() == -1)
            app->SetStartTips(1);
    }
    if (CSettingsTreeCheck* check = Check(kTrace))
        app->SetTraceLog(check->GetCheckState());
    // Total Station.
    CSetupManager* setup = app->GetSetupManager();
    if (Selected(List(kMeasureMode), &value))
        setup->SetDefaultMeasureMode(value);
    if (CSettingsTreeCheck* check = Check(kQuickMeasure))
        setup->SetQuickMeasureMode(check->GetCheckState());
    if (CSettingsTreeCheck* check = Check(kReciprocate))
        setup->SetTraverseReciprocate(check->GetCheckState());
    // GPS.
    if (CSettingsTreeCheck* check = Check(kEpRecords))
        app->GetRawFile()->SetFullEpochRecords(check->GetCheckState());
    if (CSettingsTreeCheck* check = Check(kAutoStats))
        app->GetGnssController()->SetAutoStartStats(check->GetCheckState());
    if (CSettingsTreeCheck* check = Check(kAutoStore))
        app->GetGnssController()->SetAutoStartStore(check->GetCheckState());
    // The comparison text uses one decimal because BuildGps fills the box with one. The slopes
    // below use three for the same reason, and the decimals must be changed in both places
    // together.
    if (CSettingsTreeEdit* edit = Edit(kCorrectionTimeout))
        app->SetGpsCorrectionTimeout(
            ReadValue(edit, app->GetGpsCorrectionTimeout(), FixedText(app->GetGpsCorrectionTimeout(), 1)));
    // Point Attributes.
    CUnitsSettings* units = app->GetUnitsSettings();
    if (Selected(List(kCoordinateOrder), &value)) {
        if (value != units->GetCoordinateOrder())
            restart = 1;
        units->SetCoordinateOrder(value);
    }
    if (CSettingsTreeCheck* check = Check(kAlphaIds))
        app->SetAlphanumericIds(check->GetCheckState());
    // Both rows are required, as in ValidateAll, so a range of which one half was not checked is
    // not stored.
    if (Edit(kRangeMin) != nullptr && Edit(kRangeMax) != nullptr) {
        app->SetPointIdRangeMin(Edit(kRangeMin)->GetInt());
        app->SetPointIdRangeMax(Edit(kRangeMax)->GetInt());
    }
    if (CSettingsTreeCheck* check = Check(kNewDescPrompt))
        app->SetPromptNewDesc(check->GetCheckState());
    if (CSettingsTreeCheck* check = Check(kTimeStamp))
        app->GetRawFile()->SetTimeStamp(check->GetCheckState());
    if (CSettingsTreeCheck* check = Check(kPrefixIds))
        app->SetLxmlPrefixIds(check->GetCheckState());
    // Staking.
    if (Edit(kTolerance) != nullptr)
        app->SetStakeTolerance(m_tolerance);
    if (Selected(List(kStakeOrientation), &value))
        app->SetStakeRefMode(value);
    // Stored even while the row is hidden, so changing the orientation to North does not discard
    // the reference point.
    if (CSettingsTreeEdit* edit = Edit(kStakeRefPoint))
        app->SetStakeRefPoint(edit->GetText());
    if (CSettingsTreeEdit* edit = Edit(kAddToId))
        app->SetStakeAddToId(edit->GetText());
    if (Selected(List(kTurnMode), &value))
        app->SetTurn3D(value);
    if (CSettingsTreeCheck* check = Check(kRobotic))
        app->SetRoboticStaking(check->GetCheckState());
    if (Selected(List(kLineMode), &value))
        app->SetStakeLineMode(value);
    if (CSettingsTreeEdit* edit = Edit(kCutSlope))
        app->SetCutSlope(ReadValue(edit, app->GetCutSlope(), FixedText(app->GetCutSlope(), 3)));
    if (CSettingsTreeEdit* edit = Edit(kFillSlope))
        app->SetFillSlope(ReadValue(edit, app->GetFillSlope(), FixedText(app->GetFillSlope(), 3)));
    // Undoes the numbering of BuildStaking: 0 clears the surface, and a value of 3 means
    // m_surfaces[2].
    if (Selected(List(kDtm), &value))
        app->SetDtmStakingSurface(value == 0 ? nullptr : m_surfaces[static_cast<size_t>(value - 1)]);
    // Roading.
    if (Selected(List(kStationFormat), &value))
        units->SetStationFormat(value);
    if (CSettingsTreeCheck* check = Check(kCalcDirections))
        app->GetStakeController()->SetCalculateDirections(check->GetCheckState());
    // Point Labels.
    PointLabelSettings labels {};
    // The current flags are read first because the setter below takes all four at once. In a
    // dialog without the label rows they are written back as they were.
    app->GetPointLabelSettings(&labels);
    // Pairs each row with the flag it controls, so one loop can copy the boxes that exist into the
    // structure.
    const struct {
        int id;
        int* field;
    } labelItems[] = { { kShowId, &labels.showId }, { kShowDesc, &labels.showDescription },
        { kShowElev, &labels.showElevation }, { kLevelOfDetail, &labels.levelOfDetail } };
    for (const auto& label : labelItems)
        if (CSettingsTreeCheck* check = Check(label.id))
            *label.field = check->GetCheckState();
    app->SetPointLabelSettings(labels.showId, labels.showDescription, labels.showElevation, labels.levelOfDetail);
    // Default Units.
    if (GetItem(kDistanceFormat) != nullptr)
        units->SetDistanceUnits(m_distanceUnit, 1);
    if (Selected(List(kDistancePrecision), &value))
        units->SetDistancePrecision(value, 1);
    // The member is stored and not the list's selection: for radians and gons the format list is
    // empty and hidden, yet m_angleUnit still holds 11 or 12. The distance unit is handled this
    // way too, since meters leave its format list empty.
    if (GetItem(kAngleFormat) != nullptr)
        units->SetAngleUnit(m_angleUnit, 1);
    if (Selected(List(kAnglePrecision), &value))
        units->SetAnglePrecision(value, 1);
    if (Selected(List(kDirectionFormat), &value))
        units->SetDirectionType(value, 1);
    if (CSettingsTreeEdit* edit = Edit(kScale))
        app->SetDefaultScale(ReadValue(edit, app->GetDefaultScale(), FixedText(app->GetDefaultScale(), 6)));
    if (CSettingsTreeCheck* check = Check(kCorrections))
        app->GetInstrument()->SetDefaultCorrections(check->GetCheckState());
    return restart;
}

void COptionsDlg::OnOK()
{
    // All or nothing: a refused value leaves every option as it was.
    if (!ValidateAll())
        return;
    // The settings are saved and the map refreshed after all values are in place. The restart
    // notice comes before CloseDialog because it uses this dialog's caption.
    const int restart = ApplyAll();
    CKestrelwickApp* app = App();
    app->SaveSettings();
    if (app->GetMapView() != nullptr)
        app->GetMapView()->Update(0);
    if (restart != 0) {
        CMessageDlg box(GetCaption());
        box.ShowContinue(LoadStr(28958, "The application must be restarted for changes to take effect."));
    }
    CloseDialog(1);
}

// Edits have lived in the rows and in pending members up to this point, so closing is enough to
// drop them.
void COptionsDlg::OnCancel()
{
    CloseDialog(0);
}

// Ends a modal dialog or hides a modeless one, then passes control on: to the stake bar in staking
// mode, otherwise to the main frame through a command. The result of the dialog matters to the
// stake bar but not to that command.
void COptionsDlg::CloseDialog(int ok)
{
    CKestrelwickApp* app = App();
    if (m_modal != 0)
        EndDialog(ok != 0 ? IDOK : IDCANCEL);
    else
        HideModeless();
    CMainFrame* frame = app->GetMainFrame();
    if (m_categoryMode == ModeStaking) {
        // Opened from the stake bar: staking goes on there. Asking for the
        // main menu here would bring it up over the bar whenever the menu
        // started staking; the bar asks for it itself when it closes.
        frame->GetStakeBar()->ApplySettings(ok);
        return;
    }
    // The command is posted, not sent, so it is handled after the current handler has returned and
    // not in the middle of closing. A frame without a window cannot receive a posted message, so
    // its own PostCommand is used.
    if (frame->GetSafeHwnd() != nullptr)
        frame->PostMessage(WM_COMMAND, 2589, 0);
    else
        frame->PostCommand(2589);
}

// Lays out the frame and the tree on the first paint after OnInitDialog; later paints go straight
// to the base class. The flag stays set while a window is missing, so the layout is tried again at
// the next paint.
void COptionsDlg::OnPaint()
{
    if (m_firstPaint != 0 && GetSafeHwnd() != nullptr && m_tree.GetSafeHwnd() != nullptr) {
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        // Leaves a margin of one pixel at the left, top and right and two at the bottom: a client
        // area of 200 by 100 from the origin gives a tree of 198 by 97 at (1, 1).
        m_tree.SetWindowPos(&CWnd::wndTop, client.left + 1, client.top + 1, client.Width() - 2, client.Height() - 3,
            SWP_NOOWNERZORDER);
        m_firstPaint = 0;
    }
    CXGDialog::OnPaint();
}
