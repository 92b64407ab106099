/*
 * Lets the user pick, type, add, edit or delete an automap code and hands the chosen description
 * to the application on closing. FillGrid copies the library entries into the grid, with the entry
 * pointer stored in each data row, and the description box and the grid follow each other through
 * m_description. Typing runs through OnDescriptionChanged to SelectDescription, which completes
 * the text from the grid. Three flags steer this: m_settingText hides the dialog's own writes to
 * the box, m_autoComplete permits completion, and m_confirm tells OnOK to check typed text against
 * the known codes.
 */
#include "records/CDlgAutomapList.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_fcf.h"
#include "model/CAutomapLibrary.h"
#include "model/CCgPoints.h"
#include "model/CPointDatabase.h"
#include "records/AutomapImages.h"
#include "records/CAutomapEditDlg.h"
#include "records/CEdFcfDoc.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "ui/GridExtensions.h"

namespace {

// These positions are only a start: ArrangeControls moves the grid, the check box and the buttons
// and widens the description box.
DialogTemplate MakeAutomapListTemplate()
{
    DialogTemplate t;
    t.id = CDlgAutomapList::IDD;
    t.cx = 154;
    t.cy = 121;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem(GRIDCTRL_CLASSNAME, "", CDlgAutomapList::IDC_GRID, 7, 34, 104, 43, WS_TABSTOP | WS_BORDER);
    t.AddItem("Edit", "", CDlgAutomapList::IDC_DESCRIPTION, 62, 14, 67, 14,
        WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "Enter Desciption", 0xFFFE, 4, 17, 56, 8, SS_LEFT);
    t.AddItem("Button", "Add", CDlgAutomapList::IDC_ADD, 11, 97, 39, 15, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "Delete", CDlgAutomapList::IDC_DELETE, 55, 97, 39, 15, BS_PUSHBUTTON | WS_TABSTOP);
    t.AddItem("Button", "Show descriptions in use only", CDlgAutomapList::IDC_SHOW_IN_USE, 4, 82, 111, 10,
        BS_AUTOCHECKBOX | WS_TABSTOP);
    t.AddItem("Button", "Edit", CDlgAutomapList::IDC_EDIT, 99, 97, 39, 15, BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeAutomapListTemplate);

// The file name part of a path written with either separator.
CString FileNamePart(const CString& path)
{
    // The last separator wins: "C:\Jobs\site.csv" is cut after index 7 and gives "site.csv". With
    // no separator cut stays -1, so the whole string is returned.
    int cut = -1;
    for (int i = 0; i < path.GetLength(); ++i)
        if (path[i] == '\\' || path[i] == '/')
            cut = i;
    return path.Mid(cut + 1);
}

} // namespace

IMPLEMENT_DYNCREATE(CDlgAutomapList, CXGDialog)

BEGIN_MESSAGE_MAP(CDlgAutomapList, CXGDialog)
ON_NOTIFY(NM_CLICK, CDlgAutomapList::IDC_GRID, OnGridClick)
ON_NOTIFY(NM_DBLCLK, CDlgAutomapList::IDC_GRID, OnGridDoubleClick)
ON_EN_CHANGE(CDlgAutomapList::IDC_DESCRIPTION, OnDescriptionChanged)
ON_EN_SETFOCUS(CDlgAutomapList::IDC_DESCRIPTION, OnDescriptionSetFocus)
ON_EN_KILLFOCUS(CDlgAutomapList::IDC_DESCRIPTION, OnDescriptionKillFocus)
ON_BN_CLICKED(CDlgAutomapList::IDC_ADD, OnAdd)
ON_BN_CLICKED(CDlgAutomapList::IDC_DELETE, OnDelete)
ON_BN_CLICKED(CDlgAutomapList::IDC_EDIT, OnEdit)
ON_BN_CLICKED(CDlgAutomapList::IDC_SHOW_IN_USE, OnShowInUse)
ON_WM_PAINT()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CDlgAutomapList::CDlgAutomapList()
    : CXGDialog(IDD, nullptr)
{
    m_library = CAutomapEditDlg::ProjectAutomapLibrary();
    // The base takes control 1150 over with the grid.
    SetBodyWindow(&m_grid);
}

CDlgAutomapList::~CDlgAutomapList() = default;

// The placeholder texts for a missing description count as empty, so they are not looked up as
// codes. The result of the edit is not returned here; OnOK passes it to the application.
int CDlgAutomapList::Run(const CString& description)
{
    if (description.IsEmpty() || description == LoadStr(22087, "No Desc")
        || description == LoadStr(22088, "<No Desc>")) {
        m_hasInitial = 0;
        m_description.Empty();
    } else {
        m_hasInitial = 1;
        m_description = description;
    }
    return DoModal();
}

BOOL CDlgAutomapList::DestroyWindow()
{
    return CXGDialog::DestroyWindow();
}

void CDlgAutomapList::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SHOW_IN_USE, m_showInUseBox);
    DDX_Control(dx, IDC_DESCRIPTION, m_descriptionBox);
    // Filling the box raises a change notification at once. The raised counter makes
    // OnDescriptionChanged ignore it, so loading the text is not taken for typing.
    ++m_settingText;
    DDX_Text(dx, IDC_DESCRIPTION, m_description);
    --m_settingText;
    DDX_Check(dx, IDC_SHOW_IN_USE, m_showInUse);
}

BOOL CDlgAutomapList::OnInitDialog()
{
    CKestrelwickApp* app = GetApp();
    // The project may have been opened again since the last run.
    if (CAutomapLibrary* library = CAutomapEditDlg::ProjectAutomapLibrary())
        m_library = library;
    const CString defaultAutomap = app != nullptr ? app->GetDefaultAutomap() : CString();
    const CString name = defaultAutomap.IsEmpty() ? CString("None") : FileNamePart(defaultAutomap);
    SetCaption(LoadStr(21036, "Automap Library: ") + name);
    SetButtonLayout(1);
    SetButton1(LoadStr(21039, "Select"));
    if (app != nullptr && !app->IsLandscape())
        SetButton2("");
    SetHelpTopic("automap_library.htm");
    // Clears what an earlier run left behind. m_autoComplete has to be 1 before SelectDescription
    // is called below, or the initial description would not be matched to a row.
    m_matchedRow = -1;
    m_autoComplete = 1;
    m_confirm = 0;

    CXGDialog::OnInitDialog();

    // The buttons are subclassed by hand here, since DoDataExchange does not attach them.
    m_addButton.SubclassDlgItem(IDC_ADD, this);
    m_editButton.SubclassDlgItem(IDC_EDIT, this);
    m_deleteButton.SubclassDlgItem(IDC_DELETE, this);
    for (CToolButton* button : { &m_addButton, &m_editButton, &m_deleteButton })
        button->Configure(this, button->GetDlgCtrlID(), 0, nullptr, FALSE, TRUE, 13, FALSE);

    m_grid.SetEditable(FALSE);
    // The grid's first column draws from this list, so it is built before the grid is filled.
    CreatePointSymbolImages(m_symbols);
    FillGrid();

    m_showInUse = app != nullptr ? app->GetShowCodesInUseOnly() : 0;
    m_showInUseBox.SetCheck(m_showInUse ? BST_CHECKED : BST_UNCHECKED);
    m_matchedRow = -1;
    // An initial description selects the first row whose code begins with it; without one the box
    // is only shown empty.
    if (m_hasInitial == 1)
        SelectDescription(m_description);
    else
        ShowDescription();

    m_descriptionBox.SetActions(CPointIdEdit::ActionKeyPadOnly, nullptr);
    m_descriptionBox.SetFocus();
    m_descriptionBox.SetSel(0, -1);
    RequestArrange();
    // FALSE tells Windows to leave the focus where it was just set, in the description box.
    return FALSE;
}

CAutomapEntry* CDlgAutomapList::GetRowEntry(int row) const
{
    // Row 0 is the heading and -1 stands for no row; both give null, so callers can pass the
    // result of FocusedDataRow unchecked.
    if (row < 1 || row >= m_grid.GetRowCount())
        return nullptr;
    return reinterpret_cast<CAutomapEntry*>(m_grid.GetItemData(row, 0));
}

// Rebuilds the grid from the library. The rows hold plain pointers to entries, so this must run
// after an entry is removed and before a row is used again.
void CDlgAutomapList::FillGrid()
{
    if (m_grid.GetSafeHwnd() == nullptr)
        return;
    m_grid.DeleteAllItems();
    m_grid.SetColumnCount(3);
    m_grid.SetFixedRowCount(1);
    m_grid.SetRowCount(1);
    m_grid.SetHeaderSort(TRUE);
    m_grid.SetFixedRowSelection(FALSE);
    m_grid.SetItemText(0, 0, LoadStr(21044, "Description"));
    m_grid.SetItemText(0, 1, LoadStr(21040, "Summary"));
    m_grid.SetItemText(0, 2, LoadStr(21042, "Layer"));
    m_grid.SetColumnWidth(0, 50);
    m_grid.SetColumnWidth(1, 50);
    m_grid.SetColumnWidth(2, 40);
    m_grid.SetImageList(&m_symbols);

    if (m_library != nullptr) {
        CArray<CAutomapEntry*, CAutomapEntry*> entries;
        m_library->GetEntries(entries);
        for (int i = 0; i < entries.GetSize(); ++i) {
            CAutomapEntry* entry = entries[i];
            fcf_feature_rec* record = entry->GetFeatureRecord();
            // Entries without a record are left out. With the in-use filter on, a record whose
            // point_segment_key is 0 is left out too.
            if (record == nullptr || (m_showInUse != 0 && record->point_segment_key == 0))
                continue;
            const int row = m_grid.InsertRow(entry->GetCode());
            // The pointer belongs to column 0, where GetRowEntry reads it. The library keeps the
            // entry; the grid only refers to it.
            m_grid.SetItemData(row, 0, reinterpret_cast<LPARAM>(entry));
            m_grid.SetItemImage(row, 0, record->symbol_weight);
            m_grid.SetItemFgColour(row, 0, AutomapPaletteColour(record->symbol_color));
            m_grid.SetItemText(row, 1, CString(record->summary));
            m_grid.SetItemText(row, 2, CString(record->line_level));
        }
    }
    m_grid.SortItems(CompareGridText, 0, TRUE);
    m_grid.ExpandColumnsToFit();
    // The heading is not counted: 12 grid rows mean 11 codes.
    m_dataRowCount = m_grid.GetRowCount() - 1;
    m_grid.Invalidate();
}

void CDlgAutomapList::ShowDescription()
{
    if (m_descriptionBox.GetSafeHwnd() == nullptr)
        return;
    // A counter is used instead of a flag so that nested writes stay covered until the outermost
    // one ends. Without it SetWindowText would call OnDescriptionChanged, which calls this method
    // again.
    ++m_settingText;
    m_descriptionBox.SetWindowText(m_description);
    --m_settingText;
}

// Finds the first row whose code starts with the text, respecting case, and completes the box from
// it. The grid is sorted by code after filling, so this is normally the first match in that order.
// With no match the text stays as typed and the grid loses its highlight.
void CDlgAutomapList::SelectDescription(const CString& typed)
{
    const CString text = TruncateCode(typed);
    m_matchCount = 0;
    if (m_autoComplete == 1 && !text.IsEmpty()) {
        const int length = text.GetLength();
        for (int row = 1; row < m_grid.GetRowCount(); ++row) {
            const CString code = m_grid.GetItemText(row, 0);
            if (code.Left(length) != text)
                continue;
            m_matchCount = 1;
            m_grid.HighlightRow(row, 0, TRUE);
            // Stored one higher than the row, so that row 3 becomes 4; ArrangeControls takes the 1
            // off again.
            m_matchedRow = row + 1;
            m_description = code;
            ShowDescription();
            // Selects just the completed tail, so the next key replaces it. Typing "TR" with
            // "TREE" in the grid shows "TREE" with characters 2 to 4 selected, and typing "A" then
            // gives "TRA".
            m_descriptionBox.SetSel(length, code.GetLength());
            return;
        }
    }
    m_description = text;
    ShowDescription();
    m_descriptionBox.SetSel(text.GetLength(), text.GetLength());
    m_grid.SetFocusCell(-1, -1);
    m_grid.ResetSelectedRange();
    m_grid.Invalidate();
}

// Watches keys before the controls get them, to tell typing from deleting and to catch Enter.
BOOL CDlgAutomapList::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        // Completion stops after a deletion; otherwise the tail just removed would be put back at
        // once.
        if (msg->wParam == VK_BACK || msg->wParam == VK_DELETE) {
            m_autoComplete = 0;
        } else if (msg->wParam == VK_RETURN) {
            m_confirm = 1;
        } else {
            m_autoComplete = 1;
            m_confirm = 0;
        }
    } else if (msg->message == WM_KEYUP) {
        // Enter confirms the description; Tab only moves on (to the codes).
        if (m_confirm == 1 && msg->wParam == VK_RETURN)
            PostMessage(WM_CLOSE);
        // Waits for the key to come up, because the grid moves its focus cell when the key goes
        // down. The description then follows the new row.
        if ((msg->wParam == VK_UP || msg->wParam == VK_DOWN) && m_grid.GetSafeHwnd() != nullptr
            && ::GetFocus() == m_grid.GetSafeHwnd()) {
            const int row = FocusedDataRow();
            if (row > 0) {
                m_description = m_grid.GetItemText(row, 0);
                ShowDescription();
            }
        }
    }
    return CXGDialog::PreTranslateMessage(msg);
}

int CDlgAutomapList::FocusedDataRow() const
{
    if (m_grid.GetSafeHwnd() == nullptr)
        return -1;
    const CCellID cell = m_grid.GetFocusCell();
    return cell.row >= 1 && cell.row < m_grid.GetRowCount() ? cell.row : -1;
}

// The typed text is checked first, since that step may reread m_description from the box. Whatever
// the user answers there, the description is passed on and the dialog closes.
void CDlgAutomapList::OnOK()
{
    if (m_confirm == 1)
        ConfirmTypedDescription();
    if (CKestrelwickApp* app = GetApp())
        app->SetCurrentDescription(m_description);
    CXGDialog::OnOK();
}

void CDlgAutomapList::OnCancel()
{
    // A cancelled dialog must not check the typed text, and it leaves the application's current
    // description alone.
    m_confirm = 0;
    CXGDialog::OnCancel();
}

void CDlgAutomapList::OnClose()
{
    OnOK();
}

void CDlgAutomapList::ConfirmTypedDescription()
{
    if (m_descriptionBox.GetSafeHwnd() != nullptr)
        m_descriptionBox.GetTextWithoutHint(m_description);
    CKestrelwickApp* app = GetApp();
    // Nothing is asked for an empty text, for a known code, or when the application's prompt
    // setting is off; the text is then used as it stands.
    if (m_description.IsEmpty() || cogo_fcf_find(m_description) != nullptr || app == nullptr
        || app->GetPromptNewDesc() != 1)
        return;
    CMessageDlg box(LoadStr(21037, "No Matching Description"), this);
    if (!box.AskYesNo(m_description
            + LoadStr(21038, " not found in the automap library. Add to the project automap file?")))
        return;
    // The code is tested after the user agrees but before GetEntry is asked for it, so that the
    // message can give the reason for a refusal.
    const CString problem = CAutomapLibrary::CodeProblem(m_description);
    if (!problem.IsEmpty()) {
        CMessageDlg refused(LoadStr(21037, "No Matching Description"), this);
        refused.ShowOk("'" + m_description + "' cannot be added to the automap file: " + problem + ".");
        return;
    }
    CAutomapEntry* entry = m_library != nullptr ? m_library->GetEntry(m_description) : nullptr;
    if (entry == nullptr)
        return;
    // The order matters: the entry is applied as a feature code, the file is saved, and then the
    // grid is rebuilt so that SelectDescription can find the new row.
    entry->ApplyFeatureCode();
    m_library->SaveCsv(nullptr);
    FillGrid();
    SelectDescription(m_description);
}

// Called after a code is added or deleted, when the link between points and feature codes may have
// changed. Without an open point database it does nothing.
void CDlgAutomapList::RelinkPoints()
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    CCgPoints* points = database != nullptr ? database->GetCollection() : nullptr;
    if (points != nullptr)
        points->RelinkFeatureCodes();
}

void CDlgAutomapList::OnAdd()
{
    CMessageDlg ask(GetCaption(), this);
    if (!ask.AskText(LoadStr(21030, "Enter the new code"), CString(), 49))
        return;
    // A code holds at most 32 characters; a blank entry adds nothing.
    CString code = TruncateCode(ask.GetText());
    code.Trim(' ');
    if (code.IsEmpty())
        return;
    // An existing code is refused here, before GetEntry, which would otherwise hand back an entry
    // to be edited as if it were new.
    if (cogo_fcf_find(code) != nullptr) {
        CMessageDlg box(GetCaption(), this);
        box.ShowOk(LoadStr(21032, "The entered code already exists."));
        return;
    }
    code.MakeUpper();
    CAutomapEntry* entry = m_library != nullptr ? m_library->GetEntry(code) : nullptr;
    // With a library present, null from GetEntry is reported as an invalid character in the code.
    if (entry == nullptr) {
        CMessageDlg box(GetCaption(), this);
        box.ShowOk(LoadStr(21031, "An invalid character has been used for the new code."));
        return;
    }
    entry->ApplyFeatureCode();
    CAutomapEditDlg editor(m_library, this);
    editor.Run(entry);
    // Saves again after the editor, so the new code reaches the file even if it was closed without
    // a change.
    m_library->SaveCsv(nullptr);
    RelinkPoints();
    FillGrid();
    SelectDescription(code);
    // The description is a code now: the key that closed the nested boxes
    // must not close this dialog as well.
    m_confirm = 0;
}

void CDlgAutomapList::OnEdit()
{
    CAutomapEntry* entry = GetRowEntry(FocusedDataRow());
    if (entry == nullptr)
        return;
    CAutomapEditDlg editor(m_library, this);
    editor.Run(entry);
    // The editor may have changed the symbol, colour, summary or layer, which the grid holds as
    // copies, so the rows are built again.
    FillGrid();
    SelectDescription(m_description);
    // Opening the editor can take the focus from the description box, which sets m_confirm; it is
    // cleared so that closing does not question the text.
    m_confirm = 0;
}

void CDlgAutomapList::OnDelete()
{
    CAutomapEntry* entry = GetRowEntry(FocusedDataRow());
    if (entry == nullptr || m_library == nullptr)
        return;
    // The code is copied because it is needed for both the question and the removal.
    const CString code = entry->GetCode();
    CString question;
    question.Format("Remove the code '%s' from the project automap file?", code.c_str());
    CMessageDlg box(GetCaption(), this);
    if (!box.AskBeforeLosing(question))
        return;
    // The record is fetched while the entry can still be asked for it; DeleteCode needs it after
    // the entry has left the library.
    fcf_feature_rec* record = entry->GetFeatureRecord();
    m_library->RemoveEntry(code);
    m_library->SaveCsv(nullptr);
    CKestrelwickApp* app = GetApp();
    if (CEdFcfDoc* codes = app != nullptr ? app->GetFeatureCodeDoc() : nullptr;
        codes != nullptr && record != nullptr)
        codes->DeleteCode(record);
    // Points are linked again only once the code is out of both the library and the feature code
    // document, and the grid then drops the row that referred to the entry.
    RelinkPoints();
    FillGrid();
    m_confirm = 0;
}

void CDlgAutomapList::OnShowInUse()
{
    // Brings the check box state into m_showInUse, which FillGrid tests, and the application keeps
    // it for the next time.
    UpdateData(TRUE);
    if (CKestrelwickApp* app = GetApp())
        app->SetShowCodesInUseOnly(m_showInUse);
    FillGrid();
}

void CDlgAutomapList::OnGridClick(NMHDR* header, LRESULT* result)
{
    *result = 0;
    // A picked row is a known code, so there is nothing to confirm on closing. A click on the
    // heading leaves the description as it is.
    m_confirm = 0;
    const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(header);
    if (view->iRow > 0) {
        m_description = m_grid.GetItemText(view->iRow, 0);
        ShowDescription();
    }
}

void CDlgAutomapList::OnGridDoubleClick(NMHDR* header, LRESULT* result)
{
    *result = 0;
    m_confirm = 0;
    const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(header);
    // The heading row is no code.
    if (view->iRow < 1)
        return;
    m_description = m_grid.GetItemText(view->iRow, 0);
    ShowDescription();
    OnOK();
}

void CDlgAutomapList::OnDescriptionChanged()
{
    // Only changes made by the user get past this test. They are turned to upper case first,
    // because SelectDescription compares with respect to case: "tr" is looked up as "TR".
    if (m_settingText != 0)
        return;
    CString text;
    m_descriptionBox.GetTextWithoutHint(text);
    text.MakeUpper();
    m_description = text;
    ShowDescription();
    SelectDescription(text);
}

void CDlgAutomapList::OnDescriptionSetFocus()
{
    // While the user is in the box the text is unfinished, so the check waits until Enter is
    // pressed or the focus leaves.
    m_confirm = 0;
}

void CDlgAutomapList::OnDescriptionKillFocus()
{
    // Leaving the box, for example to press Select, marks the text as typed and to be checked by
    // OnOK. A click in the grid clears the mark again.
    m_confirm = 1;
}

// Places the controls from the bottom up: the check box sits at the foot of the content area and
// the grid takes the space left above it.
void CDlgAutomapList::ArrangeControls()
{
    CRect content;
    GetClientRect(&content);
    ArrangeFrame(content);
    m_rearrange = 0;

    CWnd* box = GetDlgItem(IDC_DESCRIPTION);
    CWnd* check = GetDlgItem(IDC_SHOW_IN_USE);
    if (box != nullptr) {
        CRect r;
        box->GetWindowRect(&r);
        ScreenToClient(&r);
        // Keeps the position and height and stretches the width to 10 pixels short of the right
        // edge. GetWindowRect gives screen coordinates, hence the conversion before the move.
        box->MoveWindow(r.left, r.top, content.right - r.left - 10, r.Height(), TRUE);
    }
    int checkTop = content.bottom;
    if (check != nullptr) {
        CRect r;
        check->GetWindowRect(&r);
        ScreenToClient(&r);
        checkTop = content.bottom - 2 - r.Height();
        check->MoveWindow(r.left, checkTop, r.Width(), r.Height(), TRUE);
    }
    if (m_grid.GetSafeHwnd() != nullptr) {
        // The grid starts at 49, under the description box, and ends 2 pixels above the check box:
        // with checkTop at 250 its height is 199 and its end 248.
        m_grid.MoveWindow(content.left + 2, 49, content.Width() - 4, checkTop - 51, TRUE);
        m_grid.ShowWindow(SW_SHOW);
        // Stretched from the base widths: the grid may have been wider.
        m_grid.SetColumnWidth(0, 50);
        m_grid.SetColumnWidth(1, 50);
        m_grid.SetColumnWidth(2, 40);
        m_grid.ExpandColumnsToFit();
        // Resizing can push the matched row out of sight, so it is scrolled back; -1 means that no
        // match has been made yet.
        if (m_matchedRow > 0)
            m_grid.EnsureVisible(m_matchedRow - 1, 0);
    }

    CKestrelwickApp* app = GetApp();
    const bool landscape = app == nullptr || app->IsLandscape();
    const int y = content.bottom - 1;
    const int h = GetButtonBarHeight();
    int x = content.left + 1;
    // In landscape the three middle buttons take 40 pixels each and the outer two share the rest.
    // A width of 240 gives (240 - 120 + 3) / 2 - 1 = 60 for the first and leaves 54 for the last.
    const int first = landscape ? (content.Width() - 120 + 3) / 2 - 1 : 80;
    // x moves on even if a button has no window, so the others keep their places.
    auto place = [&](CWnd* button, int width) {
        if (button != nullptr && button->GetSafeHwnd() != nullptr)
            button->SetWindowPos(&CWnd::wndTop, x, y, width, h, SWP_NOOWNERZORDER);
        x += width + 1;
    };
    place(GetButton1(), first);
    place(&m_addButton, 40);
    place(&m_editButton, 40);
    place(&m_deleteButton, 40);
    place(GetButton2(), content.right - 1 - x);
}

void CDlgAutomapList::OnPaint()
{
    // Arranging is done only on request, before the default painting, so the controls are in place
    // when the frame is drawn.
    if (IsArrangeRequested())
        ArrangeControls();
    Default();
}
