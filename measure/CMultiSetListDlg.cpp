/*
 * Manages a list of point sets to be observed on both instrument faces, one backsight and the
 * foresights added by the user. BeginSets must come first, as it empties the list and creates the
 * backsight set. The user then picks or adds a set, OnOK turns the instrument if asked and ends
 * the dialog with kResultMeasure, and AddObservation files the shot under its point ID. The sets
 * and the selection live in the object, not in the window, so they are still there at the next
 * opening. Cancel asks before unsaved sets are given up.
 */
#include "measure/CMultiSetListDlg.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_point.h"
#include "measure/CMultiSetObsDlg.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "model/CPointIdSeq.h"
#include "platform/win/DataExchange.h"
#include "platform/win/DialogTemplate.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2Instrument.h"

namespace {

DialogTemplate MakeMultiSetListTemplate()
{
    DialogTemplate t;
    t.id = CMultiSetListDlg::IDD;
    t.cx = 160;
    t.cy = 150;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Edit", "", CMultiSetListDlg::IdPointId, 2, 2, 50, 12, ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER);
    t.AddItem("Button", "Add", CMultiSetListDlg::IdAdd, 54, 2, 24, 12, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "Next", CMultiSetListDlg::IdNext, 80, 2, 24, 12, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "Auto Turn", CMultiSetListDlg::IdAutoTurn, 106, 2, 52, 12, BS_AUTOCHECKBOX | WS_TABSTOP);
    t.AddItem(GRIDCTRL_CLASSNAME, "", CMultiSetListDlg::IdGrid, 2, 16, 156, 120, WS_TABSTOP | WS_BORDER);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeMultiSetListTemplate);

// Search modes of the Topcon robotic model.
constexpr int kSearchRelativeWindow = 32;
constexpr int kSearchRc2 = 1024;
constexpr int kSearchRc3 = 4096;
constexpr uint32_t kTopconRobotic = 0x20001;

CT2Instrument* MslInstrument()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetInstrument() : nullptr;
}

} // namespace

BEGIN_MESSAGE_MAP(CMultiSetListDlg, CXGDialog)
ON_BN_CLICKED(CMultiSetListDlg::IdAdd, OnAdd)
ON_BN_CLICKED(CMultiSetListDlg::IdNext, OnNext)
ON_BN_CLICKED(CMultiSetListDlg::IdEditSet, OnEditSet)
ON_BN_CLICKED(CMultiSetListDlg::IdAutoTurn, OnAutoTurn)
ON_NOTIFY(NM_CLICK, CMultiSetListDlg::IdGrid, OnGridClick)
ON_NOTIFY(NM_DBLCLK, CMultiSetListDlg::IdGrid, OnGridDoubleClick)
ON_WM_PAINT()
END_MESSAGE_MAP()

CMultiSetListDlg::CMultiSetListDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CMultiSetListDlg::~CMultiSetListDlg() = default;

void CMultiSetListDlg::BeginSets(const CString& backsightId)
{
    // Both pointers refer to sets owned by m_sets, so they are dropped before the list is emptied.
    m_selected = nullptr;
    m_backsight = nullptr;
    m_sets.clear();
    // The list has just been emptied, so this ID cannot be a duplicate and the result is not null.
    // An empty backsight ID means the set is named as a bearing.
    m_backsight = AddPointSet(backsightId.IsEmpty() ? LoadStr(23214, "Bearing") : backsightId);
    m_backsight->type = "BS";
    // The backsight counts as saved from the start, otherwise OnCancel would ask about it even
    // when every foresight is stored.
    m_backsight->saved = 1;
}

MultiSetPointSet* CMultiSetListDlg::FindSet(const CString& id) const
{
    for (const auto& set : m_sets)
        if (set && set->pointId == id)
            return set.get();
    return nullptr;
}

// Returns null for an ID already in the list. Each set has its own allocation, so m_selected and
// m_backsight stay valid when the vector grows. The set starts as an unsaved-looking foresight row
// only in type; BeginSets changes that type for the backsight.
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

// An unknown ID creates no set: the observation is dropped and 0 is returned.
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
    // A selected set takes precedence over whatever is typed in the point box.
    return m_selected != nullptr ? m_selected->pointId : m_pointIdText;
}

// Grid row 0 holds the headers, so the set at index 0 is in row 1. A set not in the list gives -1,
// which ShowRow ignores.
int CMultiSetListDlg::RowOf(const MultiSetPointSet* set) const
{
    for (size_t i = 0; i < m_sets.size(); ++i)
        if (m_sets[i].get() == set)
            return static_cast<int>(i) + 1;
    return -1;
}

void CMultiSetListDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdPointId, m_pointIdText);
    DDX_Check(dx, IdAutoTurn, m_autoTurn);
}

BOOL CMultiSetListDlg::OnInitDialog()
{
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && app->GetMultisetInstructions() == 1) {
        const CString text = LoadStr(23185, "Operation:\n")
            + LoadStr(23186, "Observations can be made in any order for both point sets and instrument faces. ")
            + LoadStr(23187, "New points for observation sets can be added to the list at any time. ")
            + LoadStr(23188, "Use the button labelled 'Auto Turn' for motorized instruments.\n\n")
            + LoadStr(23195, "To add a new point:\n")
            + LoadStr(23196, "Enter an unused point ID into the edit box labelled 'New Point' and press ")
            + LoadStr(23197, "the button labelled 'Add'.\n\n") + LoadStr(23198, "To observe a FS/BS point:\n")
            + LoadStr(23199,
                "Hightlight the desired point shown in the list and press the button labelled \"Measure\".");
        CMessageDlg box(LoadStr(23184, "MultiSet Instructions"));
        box.ShowContinue(text, LoadStr(23203, "Stop displaying this message"));
        // The check box means "stop showing", so a checked box stores 0. The settings are saved at
        // once, independent of how this dialog ends.
        app->SetMultisetInstructions(box.GetCheckState() == 1 ? 0 : 1);
        app->SaveSettings();
    }
    SetCaption(LoadStr(23201, "MultiSet Point List"));
    SetButton1(LoadStr(23202, "Measure"));
    SetButton3(LoadStr(23204, "Edit Set"));
    SetButtonLayout(3);
    SetHelpTopic("measurement_mode_muti_set.htm");
    CXGDialog::OnInitDialog();
    m_addButton.SubclassDlgItem(IdAdd, this);
    m_addButton.Configure(this, 0, 0, LoadStr(23205, "Add new point record"), FALSE, FALSE, 0, FALSE);
    m_nextButton.SubclassDlgItem(IdNext, this);
    m_nextButton.Configure(this, 0, 0, LoadStr(23216, "Get next unused point ID"), FALSE, FALSE, 0, FALSE);
    m_autoTurnBox.SubclassDlgItem(IdAutoTurn, this);
    CT2Instrument* instrument = MslInstrument();
    // Auto Turn is available only with an instrument that can turn by itself.
    m_autoTurnBox.EnableWindow(instrument != nullptr && instrument->CanTurn() == 1 ? TRUE : FALSE);
    m_pointIdBox.SubclassDlgItem(IdPointId, this);
    m_pointIdBox.SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    m_pointIdBox.SetReturnIsOwnAction(true);
    m_grid.SubclassDlgItem(IdGrid, this);
    m_grid.SetEditable(FALSE);
    m_grid.SetHeaderSort(FALSE);
    m_grid.SetFixedRowSelection(FALSE);
    m_grid.SetListMode(TRUE);
    m_grid.SetColumnCount(5);
    m_grid.SetFixedRowCount(1);
    CCgPoints::RegisterRowIcons();
    if (m_images.GetSafeHandle() == nullptr && m_images.Create(430, 16, 1, RGB(255, 255, 255)))
        m_grid.SetImageList(&m_images);
    const CString headers[5] = { LoadStr(23206, "Pnt"), LoadStr(23207, "Type"), LoadStr(23208, "Obs F1"),
        LoadStr(23209, "Obs F2"), LoadStr(23210, "Saved") };
    for (int c = 0; c < 5; ++c)
        m_grid.SetItemText(0, c, headers[c]);
    // The rows must exist before the set selected in an earlier run can be highlighted.
    FillGrid();
    if (m_selected != nullptr)
        ShowRow(RowOf(m_selected));
    UpdateButtons();
    m_pointIdText.Empty();
    m_pointIdBox.SetWindowText("");
    RequestArrange();
    // Without a selection the user has to enter a point first, so the box gets the focus and FALSE
    // keeps it there.
    if (m_selected == nullptr) {
        m_pointIdBox.SetFocus();
        return FALSE;
    }
    return TRUE;
}

void CMultiSetListDlg::FillGrid()
{
    if (m_grid.GetSafeHwnd() == nullptr)
        return;
    // One row more than there are sets, for the headers.
    m_grid.SetRowCount(static_cast<int>(m_sets.size()) + 1);
    int row = 1;
    for (const auto& set : m_sets) {
        if (!set)
            continue;
        CString count;
        m_grid.SetItemText(row, 0, set->pointId);
        m_grid.SetItemText(row, 1, set->type);
        count.Format("%d", set->face1Count);
        m_grid.SetItemText(row, 2, count);
        count.Format("%d", set->face2Count);
        m_grid.SetItemText(row, 3, count);
        // The stored mark: a foresight set is open until its point is stored.
        if (set->type == "BS") {
            // The backsight is not a point to be stored here, so it shows text and no icon.
            m_grid.SetItemText(row, 4, LoadStr(23211, "N/A"));
            m_grid.SetItemImage(row, 4, -1);
        } else {
            m_grid.SetItemText(row, 4, "");
            m_grid.SetItemImage(row, 4, set->saved ? ImageSaved : ImageNotSaved);
        }
        ++row;
    }
    m_grid.Invalidate();
}

void CMultiSetListDlg::ShowRow(int row)
{
    if (row < 1 || m_grid.GetSafeHwnd() == nullptr)
        return;
    m_grid.HighlightRow(row);
    // Scrolling is left to OnPaint, because the grid may not have its final size yet.
    m_rowToShow = row;
}

// Measuring needs a selected set that is marked measurable; editing needs only a selection. The
// window checks let this run before the buttons exist.
void CMultiSetListDlg::UpdateButtons()
{
    if (CWnd* measure = GetButton1(); measure != nullptr && measure->GetSafeHwnd() != nullptr)
        measure->EnableWindow(m_selected != nullptr && m_selected->measurable == 1 ? TRUE : FALSE);
    if (CWnd* edit = GetButton3(); edit != nullptr && edit->GetSafeHwnd() != nullptr)
        edit->EnableWindow(m_selected != nullptr ? TRUE : FALSE);
}

void CMultiSetListDlg::SelectRow(int row)
{
    // The header row and the space below the last set leave the selection as it is.
    if (row < 1 || row > static_cast<int>(m_sets.size()))
        return;
    m_selected = m_sets[static_cast<size_t>(row - 1)].get();
    UpdateButtons();
    // A typed ID and a selected row exclude each other, so choosing a row empties the box.
    m_pointIdText.Empty();
    if (m_pointIdBox.GetSafeHwnd() != nullptr)
        m_pointIdBox.SetWindowText("");
}

void CMultiSetListDlg::OnGridClick(NMHDR* header, LRESULT* result)
{
    *result = 0;
    SelectRow(reinterpret_cast<const NM_GRIDVIEW*>(header)->iRow);
}

void CMultiSetListDlg::OnGridDoubleClick(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const int row = reinterpret_cast<const NM_GRIDVIEW*>(header)->iRow;
    // SelectRow ignores the header but keeps the old selection, so without this return a double
    // click on the header would open the previously selected set.
    if (row < 1)
        return;
    SelectRow(row);
    OnEditSet();
}

// A new ID must be unused in two places: the point database, checked here, and the list, checked
// by AddPointSet. Both failures leave the set null and get the same message, with the text
// selected so that typing replaces it.
void CMultiSetListDlg::OnAdd()
{
    if (m_pointIdBox.GetSafeHwnd() != nullptr)
        m_pointIdBox.GetWindowText(m_pointIdText);
    const CString id = m_pointIdText;
    if (id.IsEmpty())
        return;
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    MultiSetPointSet* set = nullptr;
    if (database == nullptr || database->FindPoint(id) == nullptr)
        set = AddPointSet(id);
    if (set == nullptr) {
        CMessageDlg box(GetCaption());
        box.ShowContinue(LoadStr(23212, "Cannot use duplicate point name."));
        if (m_pointIdBox.GetSafeHwnd() != nullptr) {
            m_pointIdBox.SetSel(0, -1);
            m_pointIdBox.SetFocus();
        }
        return;
    }
    m_selected = set;
    // The grid is refilled first, because the new set has no row to highlight until then.
    FillGrid();
    m_pointIdText.Empty();
    if (m_pointIdBox.GetSafeHwnd() != nullptr) {
        m_pointIdBox.SetWindowText("");
        m_pointIdBox.SetFocus();
    }
    ShowRow(RowOf(set));
    UpdateButtons();
    if (m_grid.GetSafeHwnd() != nullptr)
        m_grid.EnsureVisible(RowOf(set), 0);
}

// Only proposes an ID in the box; the set is created when the user adds it. The search starts at
// the current point ID and passes over IDs in the database or in the list. If 12 is current and
// stored and 13 is in the list, the ID that follows 13 is tried next.
void CMultiSetListDlg::OnNext()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    CString id;
    app->GetSetupManager()->GetCurrentPointIdText(id);
    CPointDatabase* database = app->GetPointDatabase();
    CPointIdSeq sequence;
    // The backsight set always exists, so a free ID is always found; the
    // bound only guards a database that claims every ID.
    for (int tries = 0; tries < 1000000; ++tries) {
        if ((database == nullptr || database->FindPoint(id) == nullptr) && FindSet(id) == nullptr)
            break;
        sequence.NextId(id);
    }
    m_pointIdText = id;
    if (m_pointIdBox.GetSafeHwnd() != nullptr)
        m_pointIdBox.SetWindowText(id);
}

void CMultiSetListDlg::OnAutoTurn()
{
    if (m_autoTurnBox.GetSafeHwnd() != nullptr)
        m_autoTurn = m_autoTurnBox.GetCheck() == BST_CHECKED ? 1 : 0;
    // The search mode is changed as soon as the box is ticked, so the user sees the message before
    // measuring.
    if (m_autoTurn == 1)
        SwitchFromRcSearch();
}

void CMultiSetListDlg::OnOK()
{
    if (m_selected == nullptr)
        return;
    CT2Instrument* instrument = MslInstrument();
    // The target kind is 2 for the backsight and 1 for a foresight, and is set before any turn.
    if (instrument != nullptr)
        instrument->SetTargetKind(m_selected->type == "BS" ? 2 : 1);
    if (m_autoTurnBox.GetSafeHwnd() != nullptr)
        m_autoTurn = m_autoTurnBox.GetCheck() == BST_CHECKED ? 1 : 0;
    // The direction comes from an earlier observation, so the first sighting of a point is left to
    // the user.
    if (instrument != nullptr && instrument->CanTurn() == 1 && !m_selected->observations.empty() && m_autoTurn == 1) {
        const MultiSetObservation* target = nullptr;
        // The first observation with a nonzero use mark gives the direction. If none is marked,
        // there is no turn, but measuring goes on.
        for (const auto& o : m_selected->observations)
            if (o && o->use != 0) {
                target = o.get();
                break;
            }
        if (target != nullptr) {
            double ha = target->obs.horizontal_angle;
            double za = target->obs.zenith_angle;
            // The face with fewer readings is observed next.
            if (m_selected->face1Count > m_selected->face2Count) {
                // The other face points the same way with the horizontal angle reversed and the
                // zenith angle taken from 360. With two readings on face 1 and one on face 2,
                // angles of 30 and 85 become 210 and 275; equal counts leave them unchanged.
                ha = cogo_normalize_azimuth(cogo_reverse_azimuth(ha));
                za = 360.0 - za;
            }
            // The search mode must be changed before the turn starts. If it was changed already,
            // this call does nothing.
            SwitchFromRcSearch();
            instrument->TurnTo(ha, za, 1);
        }
    }
    // The measuring itself is left to the caller, which recognises this result and can ask
    // GetMeasurePointId for the point.
    EndDialog(kResultMeasure);
}

void CMultiSetListDlg::OnEditSet()
{
    if (m_selected == nullptr)
        return;
    {
        CMultiSetObsDlg dialog(this);
        dialog.SetSets(m_selected, m_backsight);
        dialog.DoModal();
    }
    // The set was handed over by pointer, so its counts, saved mark and measurable mark are shown
    // anew after editing.
    FillGrid();
    UpdateButtons();
    // The closed observations leave the keyboard nowhere, and Enter would
    // then press "Measure": it goes back to the point ID box, as after Add.
    if (m_pointIdBox.GetSafeHwnd() != nullptr)
        m_pointIdBox.SetFocus();
}

void CMultiSetListDlg::OnCancel()
{
    // A set counts as unsaved even if it has no observations yet.
    bool unsaved = false;
    for (const auto& set : m_sets)
        if (set && set->saved == 0)
            unsaved = true;
    if (unsaved) {
        CMessageDlg box(GetCaption());
        if (box.AskBeforeLosing(LoadStr(23213, "Cancel multi-set routine without saving all points?")) != 1)
            return;
    }
    // The former search mode comes back only when the routine is left, not in OnOK, so it stays
    // switched through the measurements between runs.
    RestoreRcSearch();
    EndDialog(IDCANCEL);
}

BOOL CMultiSetListDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && m_pointIdBox.GetSafeHwnd() != nullptr
        && ::GetFocus() == m_pointIdBox.GetSafeHwnd()) {
        // Enter in the point box adds the point and moves on; it does not
        // also press the dialog's default button.
        PostMessage(WM_COMMAND, MAKEWPARAM(IdAdd, BN_CLICKED), 0);
        // The key is changed before the base class sees it, so the dialog handling gets a Tab. The
        // posted command runs afterwards, and OnAdd then reads the box.
        msg->wParam = VK_TAB;
    }
    return CXGDialog::PreTranslateMessage(msg);
}

void CMultiSetListDlg::SwitchFromRcSearch()
{
    CT2Instrument* instrument = MslInstrument();
    if (instrument == nullptr || instrument->GetModelCode() != kTopconRobotic)
        return;
    T2SearchSettings search = instrument->GetSearchSettings();
    // Only these two modes need replacing. After a switch the mode is a different one, so a
    // repeated call returns here and cannot overwrite m_savedSearch with the replacement.
    if (search.SearchMode != kSearchRc2 && search.SearchMode != kSearchRc3)
        return;
    m_searchSwitched = 1;
    // The settings are copied whole before the mode changes, so RestoreRcSearch can put all of
    // them back.
    m_savedSearch = search;
    search.SearchMode = kSearchRelativeWindow;
    instrument->SetSearchSettings(search);
    CMessageDlg box(GetCaption());
    box.ShowContinue(
        LoadStr(23219, "Topcon RC searching cannot be used, switched to Relative Window search mode."));
}

// Acts only if this dialog made the switch and the replacement mode is still set. A mode chosen by
// the user in the meantime is left alone.
void CMultiSetListDlg::RestoreRcSearch()
{
    CT2Instrument* instrument = MslInstrument();
    if (m_searchSwitched != 1 || instrument == nullptr || instrument->GetModelCode() != kTopconRobotic
        || instrument->GetSearchSettings().SearchMode != kSearchRelativeWindow)
        return;
    m_searchSwitched = 0;
    instrument->SetSearchSettings(m_savedSearch);
    CMessageDlg box(GetCaption());
    box.ShowContinue(LoadStr(23218, "Topcon RC searching mode enabled."));
}

void CMultiSetListDlg::OnPaint()
{
    if (IsArrangeRequested() && GetSafeHwnd() != nullptr) {
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        m_rearrange = 0;
        const int top = client.top;
        if (m_pointIdBox.GetSafeHwnd() != nullptr) {
            // The row is split into 35, 15, 15 and 35 percent with gaps of 2 pixels. At a width of
            // 400 and a left edge of 0 the controls start at 2, 144, 206 and 268, and the last one
            // ends at 398.
            const int w = client.Width();
            m_pointIdBox.MoveWindow(client.left + 2, top + 4, w * 35 / 100, 22, TRUE);
            m_addButton.MoveWindow(client.left + 4 + w * 35 / 100, top + 4, w * 15 / 100, 22, TRUE);
            m_nextButton.MoveWindow(client.left + 6 + w * 50 / 100, top + 4, w * 15 / 100, 22, TRUE);
            m_autoTurnBox.MoveWindow(client.left + 8 + w * 65 / 100, top + 4, w * 35 / 100 - 10, 22, TRUE);
        }
        if (m_grid.GetSafeHwnd() != nullptr) {
            m_grid.MoveWindow(client.left + 1, top + 30, client.Width() - 2, client.Height() - 30, TRUE);
            m_grid.ShowWindow(SW_SHOW);
            // Five equal columns share the width less 6 pixels, rounded down: 400 gives 394 / 5 =
            // 78.
            const int width = (client.Width() - 6) / 5;
            for (int c = 0; c < 5; ++c)
                m_grid.SetColumnWidth(c, width);
            if (m_rowToShow >= 0) {
                m_grid.EnsureVisible(m_rowToShow, 0);
                // The request is used up here, so a later arrangement does not scroll the user
                // back to this row.
                m_rowToShow = -1;
            }
        }
    }
    // The default handling must run on each paint, arranged or not; it validates the window, and
    // without it Windows would keep sending paint messages.
    Default();
}
