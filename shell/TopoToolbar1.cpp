/*
 * Runs the coding bar: it shows the next point's ID, description and line label together with the
 * line mode. The setup manager holds the ID, the figures database the current figure and the
 * application the line mode; the bar keeps copies, which RefreshPointId and RefreshLineDisplay
 * renew before ShowValues puts them into the controls. Activate must run once the window exists,
 * because it attaches the member objects that OnPaint then moves into place. Clicks and posted
 * commands both arrive in OnCommand, while the update handlers keep the toggles in step during
 * idle time.
 */
#include "shell/TopoToolbar1.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_fcf.h"
#include "mapview/CNDCUpdateLock.h"
#include "mapview/CNDCView.h"
#include "measure/CSetupManager.h"
#include "model/CPointDatabase.h"
#include "platform/win/Resources.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"
#include "shell/KeyMap.h"
#include "shell/MainFrame.h"
#include "shell/MenuDlg.h"
#include "shell/MenuMain.h"
#include "stakeout/CElevStakeDlg.h"
#include "stakeout/CStakeController.h"

#include <algorithm>
#include <cmath>

namespace {

// These positions are only a start, since OnPaint places the controls by the real client size. The
// IDs must hold, because Activate finds each control by its ID to attach a member object. The
// texts "Line" and "Desc" last until ShowValues writes the current values.
DialogTemplate MakeTopoToolbar1Template()
{
    DialogTemplate t;
    t.id = CTopoToolbar1::IDD;
    t.cx = 168;
    t.cy = 39;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    const UINT buttons[] = { CTopoToolbar1::IdOptions, CTopoToolbar1::IdLineToggle, CTopoToolbar1::IdSplineToggle,
        CTopoToolbar1::IdArcToggle, CTopoToolbar1::IdMinimise, CTopoToolbar1::IdUserButton };
    // Six buttons of 16 units with a gap of one: x runs 1, 18, 35, 52, 69, 86, so the row ends at
    // 102, short of the line button at 104.
    int x = 1;
    for (UINT id : buttons) {
        t.AddItem("Button", "", id, x, 1, 16, 16, BS_OWNERDRAW);
        x += 17;
    }
    t.AddItem("Button", "Layout", CTopoToolbar1::IdLayout, 146, 1, 20, 36, BS_OWNERDRAW);
    t.AddItem("Button", "Line", CTopoToolbar1::IdLineButton, 104, 1, 40, 16, BS_OWNERDRAW);
    t.AddItem("Button", "Desc", CTopoToolbar1::IdDescriptionButton, 104, 20, 40, 16, BS_OWNERDRAW);
    t.AddItem("Static", "Next ID", CTopoToolbar1::IdNextIdLabel, 40, 20, 40, 8, SS_LEFT);
    t.AddItem("Edit", "", CTopoToolbar1::IdPointId, 40, 28, 40, 10, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTopoToolbar1Template);

// The bar's icons, simple drawn glyphs.
void PaintOptionsMenu(HDC dc, int width, int height)
{
    // FromHandle gives a temporary wrapper that MFC owns: it must be neither deleted nor kept
    // after the call.
    CDC* cdc = CDC::FromHandle(dc);
    for (int i = 0; i < 3; ++i)
        cdc->FillSolidRect(width / 4, height / 4 + i * height / 5, width / 2, height / 10 + 1, RGB(30, 60, 140));
}

void PaintLineToggle(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    // The loop does not run for a width of 8 or less, so the division by width - 8 never meets
    // zero. At 32 by 32 the dots climb from y 28 to y 5.
    for (int i = 4; i < width - 4; ++i)
        cdc->FillSolidRect(i, height - 4 - (i - 4) * (height - 8) / (width - 8), 2, 2, RGB(0, 0, 0));
    cdc->FillSolidRect(3, height - 6, 4, 4, RGB(200, 0, 0));
    cdc->FillSolidRect(width - 7, 3, 4, 4, RGB(200, 0, 0));
}

void PaintSplineToggle(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    for (int i = 4; i < width - 4; ++i) {
        // t runs from 0 to just under 1, which makes one full sine wave. At height 32 the curve
        // swings about 10 pixels to either side of y 16.
        const double t = static_cast<double>(i - 4) / (width - 8);
        const int y = static_cast<int>(height / 2 + (height / 3) * std::sin(t * 6.2832));
        cdc->FillSolidRect(i, y, 2, 2, RGB(0, 0, 0));
    }
}

void PaintArcToggle(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    // 41 dots over half a turn, both ends included. At 32 by 32 the arc runs from x 4 to about x
    // 28, with its ends at y 26 and its top at y 4.
    for (int i = 0; i <= 40; ++i) {
        const double a = 3.1416 * i / 40;
        const int x = static_cast<int>(width / 2 - (width / 2 - 4) * std::cos(a));
        const int y = static_cast<int>(height - 6 - (height - 10) * std::sin(a));
        cdc->FillSolidRect(x, y, 2, 2, RGB(0, 0, 0));
    }
}

// The minimise button is the strip below the menu button, a quarter of the
// bar's height: its mark sits in the middle of the glyph, so the part of
// the glyph that such a low button shows still holds it.
void PaintMinimise(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    cdc->FillSolidRect(width / 4, height / 2 - 1, width / 2, 3, RGB(0, 0, 0));
}

void PaintRestore(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    cdc->FillSolidRect(width / 4, height / 4, width / 2, 3, RGB(0, 0, 0));
    cdc->FillSolidRect(width / 4, height / 4, 2, height / 2, RGB(0, 0, 0));
    cdc->FillSolidRect(width * 3 / 4 - 2, height / 4, 2, height / 2, RGB(0, 0, 0));
    cdc->FillSolidRect(width / 4, height * 3 / 4 - 2, width / 2, 2, RGB(0, 0, 0));
}

void PaintUserButton(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    cdc->FillSolidRect(width / 3, height / 5, width / 3, height / 3, RGB(60, 60, 60));
    cdc->FillSolidRect(width / 5, height / 2, width * 3 / 5, height / 3, RGB(60, 60, 60));
}

// Layout: a stake with its flag.
void PaintLayout(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    cdc->FillSolidRect(width / 2 - 1, height / 5, 3, height * 3 / 5, RGB(120, 80, 30));
    cdc->FillSolidRect(width / 2 + 2, height / 5, width / 4, height / 6, RGB(220, 60, 0));
    cdc->FillSolidRect(width / 4, height * 4 / 5, width / 2, 2, RGB(60, 60, 60));
}

// The initialiser of a local static runs once, so further calls register nothing again.
void RegisterCodingBarIcons()
{
    static const bool done = [] {
        RegisterIconResource(598, 42, 32, PaintOptionsMenu);
        RegisterIconResource(392, 32, 32, PaintLineToggle);
        RegisterIconResource(387, 32, 32, PaintSplineToggle);
        RegisterIconResource(389, 32, 32, PaintArcToggle);
        RegisterIconResource(723, 32, 32, PaintMinimise);
        RegisterIconResource(724, 32, 32, PaintRestore);
        RegisterIconResource(2800, 25, 25, PaintUserButton);
        RegisterIconResource(2801, 24, 24, PaintLayout);
        return true;
    }();
    (void)done;
}

CKestrelwickApp* App()
{
    return GetApp();
}

// Null stands for a missing database as well as for no current figure; callers treat both as "no
// line".
FigureRecord* CurrentFigure()
{
    CFigureDatabase* figures = GetAppFigureDatabase();
    return figures != nullptr ? figures->GetCurrentFigure() : nullptr;
}

// A single space counts as empty too; two spaces do not.
bool IsEmptyDescription(const CString& description)
{
    return description.IsEmpty() || description == " ";
}

} // namespace

IMPLEMENT_DYNCREATE(CTopoToolbar1, CXGToolbar)

BEGIN_MESSAGE_MAP(CTopoToolbar1, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(CTopoToolbar1::IdMinimise, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(CTopoToolbar1::IdOptions, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(CTopoToolbar1::IdUserButton, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(CTopoToolbar1::IdDescriptionButton, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(CTopoToolbar1::IdLineButton, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(CTopoToolbar1::IdLayout, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(CTopoToolbar1::IdLineToggle, OnUpdateLineToggle)
ON_UPDATE_COMMAND_UI(CTopoToolbar1::IdSplineToggle, OnUpdateSplineToggle)
ON_UPDATE_COMMAND_UI(CTopoToolbar1::IdArcToggle, OnUpdateArcToggle)
END_MESSAGE_MAP()

CTopoToolbar1::CTopoToolbar1()
    : m_lineText(LoadStr(24394, "<No Line>"))
{
}

CTopoToolbar1::~CTopoToolbar1() = default;

// The command is posted, so it is handled later from the message queue and not inside this call.
// Its high word is 0, which equals BN_CLICKED, so OnCommand takes it for a click on that button.
void CTopoToolbar1::PostCommandToBar(UINT command)
{
    CKestrelwickApp* app = App();
    CTopoToolbar1* bar = app != nullptr ? app->GetTopoToolbar1() : nullptr;
    if (bar != nullptr && bar->GetSafeHwnd() != nullptr)
        bar->PostMessage(WM_COMMAND, command, 0);
}

// Answers null for the point ID box and its label, which are no tool buttons. Activate uses the
// result unchecked, so an ID added to its table needs a case here too.
CToolButton* CTopoToolbar1::GetButton(UINT id)
{
    switch (id) {
    case IdOptions: return &m_options;
    case IdArcToggle: return &m_arcToggle;
    case IdLineToggle: return &m_lineToggle;
    case IdSplineToggle: return &m_splineToggle;
    case IdLineButton: return &m_lineButton;
    case IdDescriptionButton: return &m_descriptionButton;
    case IdMinimise: return &m_minimise;
    case IdUserButton: return &m_userButton;
    case IdLayout: return &m_layoutButton;
    default: return nullptr;
    }
}

// Attaching and configuring the controls happens once, under m_configured. The point ID and the
// shown values are taken afresh at every call, so calling it again is the way to bring a bar up to
// date.
void CTopoToolbar1::Activate()
{
    if (GetSafeHwnd() == nullptr)
        return;
    if (m_configured == 0) {
        m_configured = 1;
        RegisterCodingBarIcons();
        struct ButtonInfo {
            UINT id;
            UINT icon;
            UINT tooltipId;
            const char* tooltip;
            BOOL check;
        };
        // An icon of 0 goes with the two buttons that show a text, which ShowValues supplies. The
        // TRUE entries are the three line mode toggles.
        const ButtonInfo buttons[] = {
            { IdOptions, 598, 24404, "Options Menu", FALSE },
            { IdLineToggle, 392, 24395, "Line Toggle", TRUE },
            { IdSplineToggle, 387, 24396, "Spline Toggle", TRUE },
            { IdArcToggle, 389, 24397, "Arc Toggle", TRUE },
            { IdLineButton, 0, 24398, "Set Current Line", FALSE },
            { IdDescriptionButton, 0, 24399, "Set Point Description", FALSE },
            { IdMinimise, 723, 24402, "Minimize Toolbar", FALSE },
            { IdUserButton, 2800, 24400, "User Defined Button", FALSE },
            { IdLayout, 2801, 24410, "Layout", FALSE },
        };
        for (const ButtonInfo& info : buttons) {
            CToolButton* button = GetButton(info.id);
            // An object that is already attached to a window must not be subclassed a second time.
            if (button->GetSafeHwnd() == nullptr)
                button->SubclassDlgItem(info.id, this);
            button->Configure(this, info.id, info.icon, LoadStr(info.tooltipId, info.tooltip), info.check, FALSE, 0,
                FALSE);
        }
        if (m_pointId.GetSafeHwnd() == nullptr)
            m_pointId.SubclassDlgItem(IdPointId, this);
        m_pointId.SetActions(CPointIdEdit::ActionKeyPad, this);
        if (m_nextIdLabel.GetSafeHwnd() == nullptr)
            m_nextIdLabel.SubclassDlgItem(IdNextIdLabel, this);
    }
    m_enterAsTab = 0;
    if (CKestrelwickApp* app = App())
        app->GetSetupManager()->GetCurrentPointIdText(m_pointIdText);
    m_keyboardHandling = 1;
    m_activated = 1;
    // Lets the next OnPaint place the controls again; the Invalidate below brings that paint
    // about.
    m_rearrange = 1;
    ShowValues();
    UpdateButtons();
    Invalidate();
}

// Keeps the placeholder out of stored points: "", " " and "<No Desc>" all give "No Desc", while
// any other text is passed on as it is.
CString CTopoToolbar1::GetPointDescription() const
{
    if (IsEmptyDescription(m_description) || m_description == LoadStr(22088, "<No Desc>"))
        return LoadStr(22087, "No Desc");
    return m_description;
}

// An empty text does not stay empty, because ShowValues turns it into the placeholder.
// RefreshPointId goes on to the line display, which can switch a line mode on when a figure is
// current.
void CTopoToolbar1::SetDescription(const CString& description)
{
    m_description = description;
    ShowValues();
    RefreshPointId();
}

// The empty check matters only before the first ShowValues, which puts the placeholder in. The
// placeholder itself is looked up as "No Desc", the same name GetPointDescription gives.
fcf_feature_rec* CTopoToolbar1::GetDescriptionCode() const
{
    if (m_description.IsEmpty())
        return nullptr;
    const CString name = m_description == LoadStr(22088, "<No Desc>") ? CString(LoadStr(22087, "No Desc"))
                                                                       : m_description;
    return cogo_fcf_find_or_first(name);
}

// An answer of 1 implies that a code was found, which is why ApplyLineModeFromDescription can use
// GetDescriptionCode afterwards without a null check.
int CTopoToolbar1::IsLineCode() const
{
    const fcf_feature_rec* code = GetDescriptionCode();
    return code != nullptr && (code->line_status == 'y' || code->line_status == 'Y') ? 1 : 0;
}

// With noRefresh at 0 and an open point database, the text is at once replaced by the setup
// manager's own ID, so the manager must hold the new ID before this call. Any other value leaves
// the box as it is until the next ShowValues.
void CTopoToolbar1::SetPointIdText(const CString& text, int noRefresh)
{
    m_pointIdText = text;
    if (noRefresh == 0)
        RefreshPointId();
}

// The ID is fetched before the line display is refreshed, since that already shows all values. The
// result is that of ShowValues, so it is 0 without a window too, even though the copies were
// renewed.
int CTopoToolbar1::RefreshPointId()
{
    CKestrelwickApp* app = App();
    if (app == nullptr || app->GetPointDatabase() == nullptr)
        return 0;
    app->GetSetupManager()->GetCurrentPointIdText(m_pointIdText);
    RefreshLineDisplay();
    return ShowValues();
}

int CTopoToolbar1::ShowValues()
{
    // Done before the window check, so that m_description holds the placeholder even while there
    // is no window to show it.
    if (IsEmptyDescription(m_description))
        m_description = LoadStr(22088, "<No Desc>");
    if (GetSafeHwnd() == nullptr)
        return 0;
    if (m_descriptionButton.GetSafeHwnd() != nullptr)
        m_descriptionButton.SetWindowText(m_description);
    if (m_lineButton.GetSafeHwnd() != nullptr)
        m_lineButton.SetWindowText(m_lineText);
    // Setting the text makes the edit box send EN_CHANGE, which OnCommand swallows.
    if (m_pointId.GetSafeHwnd() != nullptr)
        m_pointId.SetWindowText(m_pointIdText);
    return 1;
}

// Derives the line text from mode and figure: no line mode gives "<No Line>", a line mode without
// a figure "<Start Line>", and a line mode with a figure that figure's label. Without a line mode
// it also drops the highlight and the current figure, so that no figure stays current while lines
// are off.
void CTopoToolbar1::RefreshLineDisplay()
{
    CKestrelwickApp* app = App();
    if (app == nullptr)
        return;
    FigureRecord* figure = CurrentFigure();
    // A figure is current: a line mode must be on. Setting it runs this
    // again from the application, which then finds the mode on.
    if (app->GetLineMode() == 0 && figure != nullptr)
        app->SetLineMode(LineModeLine);
    // Read again, because SetLineMode above may have changed it.
    const int mode = app->GetLineMode();
    if (mode != LineModeLine && mode != LineModeSpline && mode != LineModeArc) {
        SetCurrentFigure(nullptr);
        if (m_lineButton.GetSafeHwnd() != nullptr) {
            m_lineText = LoadStr(24406, "<No Line>");
            if (CFigureDatabase* figures = GetAppFigureDatabase())
                if (figures->GetCurrentFigure() != nullptr)
                    figures->SetCurrentFigure(0);
        }
    } else if (figure != nullptr) {
        m_lineText = CFigureDatabase::FormatFigureLabel(figure);
    } else {
        m_lineText = LoadStr(24405, "<Start Line>");
    }
    UpdateButtons();
    ShowValues();
}

void CTopoToolbar1::ShowStraightAfterArc()
{
    RefreshLineDisplay();
    if (CNDCView* view = GetAppMapView())
        view->SetHudText(LoadStr(0, "Arc done: line goes on straight").c_str(), 2);
    // Tells the next Toggle to clear the note from the map.
    m_straightAfterArcShown = 1;
}

// Writes only states that differ. In mode 2333 the spline toggle alone is checked; without an
// application the mode counts as 0 and all three are unchecked.
void CTopoToolbar1::UpdateButtons()
{
    CKestrelwickApp* app = App();
    const int mode = app != nullptr ? app->GetLineMode() : 0;
    const struct {
        CToolButton* button;
        int mode;
    } toggles[] = { { &m_splineToggle, LineModeSpline }, { &m_lineToggle, LineModeLine }, { &m_arcToggle, LineModeArc } };
    for (const auto& toggle : toggles) {
        if (toggle.button->GetSafeHwnd() == nullptr)
            continue;
        const BOOL checked = mode == toggle.mode ? TRUE : FALSE;
        if (toggle.button->GetCheck() != checked)
            toggle.button->SetCheck(checked, TRUE);
    }
    if (m_arcToggle.GetSafeHwnd() != nullptr) {
        const BOOL enabled = IsArcToggleEnabled() ? TRUE : FALSE;
        if (m_arcToggle.IsWindowEnabled() != enabled)
            m_arcToggle.EnableWindow(enabled);
    }
}

// Node types 1 to 3 at the end of the figure block the toggle. Without a last node, or with a type
// such as 0 or 4, it is enabled.
bool CTopoToolbar1::IsArcToggleEnabled() const
{
    const FigureNode* last = CFigureDatabase::GetLastNode(CurrentFigure());
    return last == nullptr || last->node_type < 1 || last->node_type > 3;
}

// The node is kept as a bare pointer that the bar does not own or free. It must therefore be
// replaced or cleared here before the node goes away.
void CTopoToolbar1::SetCurrentFigure(FigureNode* node)
{
    m_activeNode = node;
    if (CFigureDatabase* figures = GetAppFigureDatabase())
        figures->HighlightActiveFigure(node);
}

// The figures database is told first, because SyncWithCurrentFigure reads the current figure back
// from it instead of using the argument. A null figure is passed on as number 0, after which the
// description and the highlight are cleared.
void CTopoToolbar1::SetCurrentLine(FigureRecord* figure)
{
    if (figure != nullptr)
        m_lineText = CFigureDatabase::FormatFigureLabel(figure);
    if (CFigureDatabase* figures = GetAppFigureDatabase())
        figures->SetCurrentFigure(figure != nullptr ? figure->number : 0);
    SyncWithCurrentFigure();
    ShowValues();
}

// A null figure changes nothing and just answers the node already active. Otherwise the answer is
// the node that SyncWithCurrentFigure stored, the last one of the current figure.
FigureNode* CTopoToolbar1::ActivateFigure(FigureRecord* figure)
{
    if (figure == nullptr)
        return m_activeNode;
    SetCurrentLine(figure);
    SetDescription(figure->code != nullptr ? CString(figure->code->name) : CString());
    // Set after SetDescription, whose refresh can write another text into m_lineText.
    m_lineText = CFigureDatabase::FormatFigureLabel(figure);
    ShowValues();
    return m_activeNode;
}

// The description goes first and the highlight second, because the refresh inside SetDescription
// can clear the highlight. The line mode comes last, since it depends on the new description.
void CTopoToolbar1::SyncWithCurrentFigure()
{
    FigureRecord* figure = CurrentFigure();
    if (figure != nullptr) {
        SetDescription(figure->code != nullptr ? CString(figure->code->name) : CString());
        SetCurrentFigure(CFigureDatabase::GetLastNode(figure));
    } else {
        SetDescription(CString());
        SetCurrentFigure(nullptr);
    }
    ApplyLineModeFromDescription();
}

// The description decides only while no figure is current: a line code gives spline or straight
// line by its feature_flag, any other code switches lines off. With a current figure, a mode that
// is already on stays, so a new description does not turn a running spline or arc into something
// else; only mode 0 becomes straight line.
void CTopoToolbar1::ApplyLineModeFromDescription()
{
    CKestrelwickApp* app = App();
    if (app == nullptr)
        return;
    const bool figure = CurrentFigure() != nullptr;
    if (!figure && IsLineCode() == 1) {
        const fcf_feature_rec* code = GetDescriptionCode();
        app->SetLineMode(code->feature_flag != 0 ? LineModeSpline : LineModeLine);
    } else if (!figure) {
        app->SetLineMode(0);
    } else if (app->GetLineMode() == 0) {
        app->SetLineMode(LineModeLine);
    }
    RefreshLineDisplay();
}

// The dialog works on a copy, so a cancel leaves m_description alone. The inner block ends the
// update lock before the window placement is refreshed, which happens after a cancel as well.
void CTopoToolbar1::OnDescription()
{
    CKestrelwickApp* app = App();
    if (app == nullptr)
        return;
    {
        CNDCUpdateLock lock;
        CString description = m_description;
        if (app->ChooseDescriptionCode(description) == IDOK) {
            SetDescription(description);
            ApplyLineModeFromDescription();
        }
    }
    app->GetMainFrame()->RefreshWindowPlacement();
}

// A cancelled list, or one that hands back no figure, keeps the current line.
void CTopoToolbar1::OnCurrentLine()
{
    CKestrelwickApp* app = App();
    if (app == nullptr)
        return;
    if (CFigureDatabase* figures = GetAppFigureDatabase()) {
        FigureRecord* chosen = nullptr;
        if (figures->ChooseFigureFromList(&chosen, 1) && chosen != nullptr)
            SetCurrentLine(chosen);
    }
    app->GetMainFrame()->RefreshWindowPlacement();
}

// The modes exclude each other because they are values of one setting. In mode 2333 a tap on the
// spline toggle asks for 0, and a tap on the line toggle asks for 2332. The choice follows the
// application's mode and not the button's own check, which the refresh at the end brings in line.
void CTopoToolbar1::Toggle(int mode)
{
    CKestrelwickApp* app = App();
    if (app == nullptr)
        return;
    {
        CNDCUpdateLock lock;
        app->SetLineMode(app->GetLineMode() == mode ? 0 : mode);
    }
    // The note of an ended arc has been seen once the crew picks a mode.
    if (m_straightAfterArcShown != 0) {
        m_straightAfterArcShown = 0;
        if (CNDCView* view = GetAppMapView())
            view->SetHudText("", 1);
    }
    RefreshLineDisplay();
}

// Ignored until Activate has run, so that a focus change during set-up cannot overwrite the setup
// manager's ID with the text of an unfilled box.
void CTopoToolbar1::OnPointIdKillFocus()
{
    CKestrelwickApp* app = App();
    if (m_activated == 0 || m_pointId.GetSafeHwnd() == nullptr || app == nullptr || app->GetMainFrame() == nullptr)
        return;
    m_pointId.GetTextWithoutHint(m_pointIdText);
    // A temporary copy is passed, so an assignment to m_pointIdText while the call runs cannot
    // alter the argument.
    app->GetSetupManager()->SetNextPointIdText(CString(m_pointIdText), 0);
    // Reads the ID back, so that the box ends up with what the setup manager now holds and not
    // simply with what was typed.
    RefreshPointId();
}

// The null check is needed because GetFocus answers null when no window of this thread has the
// focus, which would match a box without a window.
int CTopoToolbar1::IsPointIdFocused() const
{
    const HWND box = m_pointId.GetSafeHwnd();
    return box != nullptr && ::GetFocus() == box ? 1 : 0;
}

// The low word of wParam is the control ID and the high word the notification: 0x02000502 is
// EN_KILLFOCUS from the point ID box, 1282. What is not handled here, including clicks while there
// is no application, goes on to the base class.
BOOL CTopoToolbar1::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    CKestrelwickApp* app = App();
    if (id == IdPointId) {
        if (code == EN_KILLFOCUS) {
            OnPointIdKillFocus();
            return TRUE;
        }
        if (code == EN_CHANGE)
            return TRUE;
        // Reached by a command posted without a control, as PostCommandToBar sends it; it
        // refreshes the box from the setup manager.
        if (code == 0 || code == BN_CLICKED) {
            RefreshPointId();
            return TRUE;
        }
    }
    if (code == BN_CLICKED && app != nullptr) {
        switch (id) {
        case IdOptions: app->GetMainMenu()->Open(0); return TRUE;
        case IdMinimise: app->GetMainFrame()->ShowTopoToolbar2(1); return TRUE;
        case IdUserButton: app->GetKeyMap()->RunUserButton(3); return TRUE;
        case IdDescriptionButton: OnDescription(); return TRUE;
        case IdLineButton: OnCurrentLine(); return TRUE;
        case IdLayout: OnLayout(); return TRUE;
        case IdLineToggle: OnLineToggle(); return TRUE;
        case IdSplineToggle: OnSplineToggle(); return TRUE;
        case IdArcToggle: OnArcToggle(); return TRUE;
        default: break;
        }
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

// Works in two steps: the menu page only records the choice, and the staking function starts after
// the inner block has destroyed the page and released the update lock.
void CTopoToolbar1::OnLayout()
{
    CKestrelwickApp* app = App();
    if (app == nullptr)
        return;
    // The values count 0 to 3 in the order in which the entries are added below. Keep both in the
    // same order, since GetPickedIndex is compared with them.
    enum { PagePoint, PageLine, PageElevation, PageCutSheet };
    // Stays -1 when the page is left without a pick, which no case matches.
    int picked = -1;
    {
        CNDCUpdateLock lock;
        CMenuDlg page(nullptr);
        page.SetCaption(LoadStr(24410, "Layout"));
        page.SetHelpTopic("staking_menu.htm");
        page.AddEntry(LoadStr(24411, "Point"), PagePoint, 0);
        page.AddEntry(LoadStr(24412, "Line/Arc"), PageLine, 0);
        page.AddEntry(LoadStr(24413, "Elevation"), PageElevation, 0);
        page.AddEntry(LoadStr(24414, "Cutsheet"), PageCutSheet, 0);
        if (page.Run(0) == CMenuDlg::Picked)
            picked = page.GetPickedIndex();
    }
    CStakeController* staking = app->GetStakeController();
    switch (picked) {
    case PagePoint: staking->StakePoint(nullptr); break;
    case PageLine: staking->StakeLine(nullptr, 1); break;
    case PageElevation: {
        CElevStakeDlg dialog(nullptr);
        // The elevation is taken only after OK; a cancel does not touch the stake bar.
        if (dialog.DoModal() == IDOK)
            app->GetMainFrame()->ShowElevationStakeBar(1, dialog.GetElevation());
        break;
    }
    case PageCutSheet: staking->ShowCutSheets(); break;
    default: break;
    }
}

// The bar's commands arrive through OnCommand, so the idle update would
// grey every button that had no state handler of its own.
void CTopoToolbar1::OnUpdateAlwaysEnabled(CCmdUI* ui)
{
    ui->Enable(TRUE);
}

// The idle counterpart of UpdateButtons: it compares with the application's mode, so a mode
// changed elsewhere reaches the toggles without a call to the bar.
void CTopoToolbar1::UpdateToggle(CCmdUI* ui, int mode, BOOL enabled)
{
    CKestrelwickApp* app = App();
    const BOOL checked = app != nullptr && app->GetLineMode() == mode ? TRUE : FALSE;
    CToolButton* button = GetButton(ui->m_nID);
    if (button != nullptr && button->GetSafeHwnd() != nullptr && button->GetCheck() != checked)
        ui->SetCheck(checked);
    ui->Enable(enabled);
}

void CTopoToolbar1::OnUpdateLineToggle(CCmdUI* ui)
{
    UpdateToggle(ui, LineModeLine, TRUE);
}

void CTopoToolbar1::OnUpdateSplineToggle(CCmdUI* ui)
{
    UpdateToggle(ui, LineModeSpline, TRUE);
}

void CTopoToolbar1::OnUpdateArcToggle(CCmdUI* ui)
{
    // Uses the same test as UpdateButtons; with different tests the two would keep switching the
    // button on and off.
    UpdateToggle(ui, LineModeArc, IsArcToggleEnabled() ? TRUE : FALSE);
}

// Places the controls at the first paint after Activate and not at every one, as m_rearrange is
// cleared at once. The left 159 pixels are fixed; the line, description and Layout buttons share
// the rest.
void CTopoToolbar1::OnPaint()
{
    if (m_activated != 0 && m_rearrange != 0) {
        m_rearrange = 0;
        CRect client;
        GetClientRect(&client);
        // The bar uses at most 400 pixels, however wide the window is.
        const int width = std::min(static_cast<int>(client.Width()), 400);
        const int height = client.Height();
        const int left = client.left;
        const int top = client.top;
        const int bottom = client.bottom;
        // The menu button takes three quarters of the height and the minimise button the rest, one
        // pixel apart. At height 64 the first covers 1 to 48 and the second starts at 49 with 14
        // pixels.
        const int optionsHeight = static_cast<int>(0.75 * height - 1);
        m_options.MoveWindow(left + 1, top + 1, 58, optionsHeight);
        const int minimiseTop = top + 1 + static_cast<int>(0.75 * height);
        m_minimise.MoveWindow(left + 1, minimiseTop, 58, bottom - 1 - minimiseTop);
        // The toggles stand at 60, 93 and 126, each 32 wide, so the third ends at 158, just before
        // the text buttons at 159.
        CToolButton* toggles[] = { &m_lineToggle, &m_splineToggle, &m_arcToggle };
        for (int i = 0; i < 3; ++i)
            toggles[i]->MoveWindow(left + 60 + 33 * i, top + 1, 32, height / 2 - 1);
        const int right = left + 159;
        // The Layout button stands at the right end, over both rows; on a
        // narrow screen it keeps a third of the room and shows its icon
        // only.
        const int layoutWidth = std::max(24, std::min(58, (width - right - 1) / 3));
        // Takes off the Layout button and the gap before it: at width 320 that is 160 - 54 = 106.
        const int rowWidth = width - right - 1 - (layoutWidth + 1);
        m_lineButton.MoveWindow(right, top + 1, rowWidth, height / 2 - 1);
        m_descriptionButton.MoveWindow(right, height / 2 + 1, rowWidth, height / 2 - 1);
        m_layoutButton.MoveWindow(right + rowWidth + 1, top + 1, layoutWidth, height - 2);
        // Below 50 the text is dropped, which happens for bars narrower than 310 pixels.
        const bool narrow = layoutWidth < 50;
        m_layoutButton.SetWindowText(narrow ? CString() : LoadStr(24410, "Layout"));
        m_layoutButton.SetAlign(narrow ? CImageButton::AlignIconOnly : CImageButton::AlignIconTop, TRUE);
        m_userButton.MoveWindow(left + 60, bottom - height / 2, 32, height / 2 - 1);
        CRect label;
        // These are screen coordinates, but only the height is used, so they need no conversion.
        m_nextIdLabel.GetWindowRect(&label);
        m_nextIdLabel.MoveWindow(left + 94, bottom - height / 2 - 1, 65, label.Height());
        m_pointId.MoveWindow(left + 93, bottom - 20, 65, 18);
    }
    // Needed although nothing is drawn with it: its constructor validates the update region, and
    // without that Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
}
