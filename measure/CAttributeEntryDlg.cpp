/*
 * Lets the user choose a feature and enter its attributes in a two-column grid, with one row for
 * each attribute in the order of the feature's attribute vector. FillGrid loads the chosen feature
 * into m_working and shows its values; until OK, typed texts, ticks and menu choices live only in
 * the grid. OnOK reads them back row by row, checks them and writes them into m_working, and stays
 * open at the first row it refuses. The feature list is told at the end which feature was chosen,
 * or that the entry was cancelled. Layout and the first focus wait for the first paint.
 */
#include "measure/CAttributeEntryDlg.h"

#include "foundation/LoadStr.h"
#include "platform/base/NumberText.h"
#include "platform/grid/GridCellCheck.h"
#include "platform/win/DialogTemplate.h"
#include "platform/win/Resources.h"
#include "records/CFeatureList.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"

#include <cstdio>

namespace {

DialogTemplate MakeAttributeEntryTemplate()
{
    DialogTemplate t;
    t.id = CAttributeEntryDlg::IDD;
    t.cx = 160;
    t.cy = 150;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Static", "Feature", CAttributeEntryDlg::IDC_FEATURE_LABEL, 4, 16, 36, 8, SS_LEFT);
    t.AddItem("ComboBox", "", CAttributeEntryDlg::IDC_FEATURE, 42, 14, 110, 100,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.AddItem(GRIDCTRL_CLASSNAME, "", CAttributeEntryDlg::IDC_GRID, 4, 30, 150, 100, WS_TABSTOP | WS_BORDER);
    // One combo box serves all menu attributes: OpenMenuCell moves it over the clicked cell and
    // fills it with that row's items.
    t.AddItem("ComboBox", "", CAttributeEntryDlg::IDC_MENU_CELL, 60, 40, 90, 80,
        CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeAttributeEntryTemplate);

constexpr int kIconSize = 16;
// The strip has room for nine icons, 144 by 16 pixels, while five are painted; the others stay
// white and so transparent. An icon constant must stay below this count to fall inside the strip.
constexpr int kIconCount = 9;

// The attribute icons: plain glyphs on white (white is transparent).
void PaintAttributeIcons(HDC dc, int width, int height)
{
    RECT all { 0, 0, width, height };
    HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
    ::FillRect(dc, &all, white);
    ::DeleteObject(white);
    ::SetBkMode(dc, TRANSPARENT);
    const struct {
        int index;
        const char* glyph;
        COLORREF colour;
    } glyphs[] = {
        { CAttributeEntryDlg::IconNotPermitted, "x", RGB(160, 0, 0) },
        { CAttributeEntryDlg::IconNumeric, "#", RGB(0, 0, 160) },
        { CAttributeEntryDlg::IconText, "T", RGB(0, 0, 160) },
        { CAttributeEntryDlg::IconMenu, "=", RGB(0, 0, 160) },
        { CAttributeEntryDlg::IconTrueFalse, "?", RGB(0, 0, 160) },
    };
    for (const auto& g : glyphs) {
        // Each icon has its own square at index times 16: index 3 would cover x from 48 to 64.
        RECT cell { g.index * kIconSize, 0, (g.index + 1) * kIconSize, kIconSize };
        ::SetTextColor(dc, g.colour);
        ::DrawText(dc, g.glyph, -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

void RegisterAttributeIcons()
{
    // The function-local static runs the registration once per process, however often the dialog
    // opens. It has to happen before the image list is created from this bitmap id.
    static const bool registered = RegisterBitmapResource(CAttributeEntryDlg::IDB_ATTRIBUTE_ICONS,
                                       kIconSize * kIconCount, kIconSize, &PaintAttributeIcons)
        != FALSE;
    (void)registered;
}

CString FormatAttributeNumber(double value, int decimals)
{
    return CString(FixedText(value, decimals).c_str());
}

// An attribute that may not be entered gets that icon whatever its kind. A kind outside the first
// three counts as true/false, as in the default branches of FillGrid and OnOK.
int IconOf(const AttributeDef& attribute)
{
    if (attribute.entryType == 2)
        return CAttributeEntryDlg::IconNotPermitted;
    switch (attribute.kind) {
    case AttributeNumeric: return CAttributeEntryDlg::IconNumeric;
    case AttributeText: return CAttributeEntryDlg::IconText;
    case AttributeMenu: return CAttributeEntryDlg::IconMenu;
    default: return CAttributeEntryDlg::IconTrueFalse;
    }
}

} // namespace

BEGIN_MESSAGE_MAP(CAttributeEntryDlg, CXGDialog)
ON_CBN_SELCHANGE(CAttributeEntryDlg::IDC_FEATURE, OnFeatureChanged)
ON_NOTIFY(NM_CLICK, CAttributeEntryDlg::IDC_GRID, OnGridClick)
ON_NOTIFY(NM_DBLCLK, CAttributeEntryDlg::IDC_GRID, OnGridDoubleClick)
ON_CBN_SELCHANGE(CAttributeEntryDlg::IDC_MENU_CELL, OnMenuCellChanged)
ON_CBN_KILLFOCUS(CAttributeEntryDlg::IDC_MENU_CELL, OnMenuCellKillFocus)
ON_WM_PAINT()
END_MESSAGE_MAP()

CAttributeEntryDlg::CAttributeEntryDlg(CFeatureList* list, const CString& caption, CWnd* parent)
    : CXGDialog(IDD, parent)
    , m_list(list)
    , m_working(std::make_unique<FeatureDef>())
    , m_checkKind(std::make_shared<CGridCellCheck>())
{
    // An empty caption leaves the base's caption alone, and OnInitDialog then leaves the window
    // text alone too.
    if (!caption.IsEmpty())
        SetCaption(caption);
    SetButtonLayout(1);
    SetBodyWindow(&m_grid);
}

CAttributeEntryDlg::~CAttributeEntryDlg() = default;

int CAttributeEntryDlg::RunForFeatureList(CFeatureList* list, const CString& caption)
{
    CAttributeEntryDlg dlg(list, caption);
    return dlg.DoModal();
}

BOOL CAttributeEntryDlg::OnInitDialog()
{
    CXGDialog::OnInitDialog();
    if (!GetCaption().IsEmpty())
        SetWindowText(GetCaption());
    m_featureBox.SubclassDlgItem(IDC_FEATURE, this);
    m_menuCell.SubclassDlgItem(IDC_MENU_CELL, this);
    // Hidden until a menu cell is clicked; the template creates it at a place of its own in the
    // dialog.
    m_menuCell.ShowWindow(SW_HIDE);
    RegisterAttributeIcons();
    // Creating an image list that already has a handle would fail an MFC assertion, hence the
    // test.
    if (m_icons.GetSafeHandle() == nullptr)
        m_icons.Create(IDB_ATTRIBUTE_ICONS, kIconSize, 1, RGB(255, 255, 255));
    m_grid.SetImageList(&m_icons);
    m_grid.SetEditable(TRUE);
    m_grid.SetColumnResize(FALSE);
    m_grid.SetSingleRowSelection(TRUE);
    // 1 when the list chose the feature named like the point's description
    // (or has none): defaults are shown; 0 for the feature remembered for
    // this point, whose held values are shown.
    m_showDefaults = m_list != nullptr ? m_list->FillFeatureCombo(m_featureBox) : 1;
    FillGrid();
    // Every later change of the feature shows that feature's defaults.
    m_showDefaults = 1;
    m_firstPaint = 1;
    RequestArrange();
    // FALSE tells the dialog manager not to set a default focus; OnPaint gives it to the feature
    // box once the controls are in place.
    return FALSE;
}

// Gives the number held as the entry's item data, which is what GetFeature expects, and not the
// position in the combo box. The result is -1 when nothing is selected.
int CAttributeEntryDlg::GetChosenFeature() const
{
    const int index = m_featureBox.GetCurSel();
    if (index < 0)
        return -1;
    return static_cast<int>(static_cast<intptr_t>(m_featureBox.GetItemData(index)));
}

// Gives 0 for an unticked cell and also when the grid has no window.
int CAttributeEntryDlg::GetCheck(int row)
{
    return m_grid.GetSafeHwnd() != nullptr && m_grid.GetCheck(row, 1) ? 1 : 0;
}

// The grid row is the index into the attribute vector, so rows must never be sorted or moved on
// their own. The pointer reaches into m_working and must not be kept across FillGrid, which loads
// that object anew.
AttributeDef* CAttributeEntryDlg::AttributeAt(int row)
{
    if (!m_working->attributes || row < 0 || row >= static_cast<int>(m_working->attributes->size()))
        return nullptr;
    return &(*m_working->attributes)[static_cast<size_t>(row)];
}

void CAttributeEntryDlg::FillGrid()
{
    // The open menu box belongs to a row that is about to go; closing it first keeps a later
    // choice from landing in a row of the new feature.
    CloseMenuCell();
    m_grid.DeleteAllItems();
    m_grid.SetColumnCount(2);
    m_grid.SetFixedRowCount(0);
    m_grid.SetFixedColumnCount(1);
    if (m_list != nullptr)
        m_list->GetFeature(*m_working, GetChosenFeature());
    else
        *m_working = FeatureDef();
    const int count = m_working->attributes ? static_cast<int>(m_working->attributes->size()) : 0;
    m_grid.SetRowCount(count);
    for (int row = 0; row < count; ++row) {
        const AttributeDef& a = *AttributeAt(row);
        // Entry type 1 means a value is required and 2 that none may be entered. For numbers,
        // texts and menus a required attribute shows no default, so the user has to supply the
        // value; a held value is shown in either case.
        const bool required = a.entryType == 1;
        m_grid.SetItemText(row, 0, a.name);
        m_grid.SetItemImage(row, 0, IconOf(a));
        CString value;
        switch (a.kind) {
        case AttributeNumeric:
            if (a.numericOptions && !a.numericOptions->empty()) {
                const NumericOption& o = a.numericOptions->front();
                // With a default of 2.5 and two decimals, an optional number starts as 2.50 and a
                // required one as an empty cell. With m_showDefaults at 0 both show the held
                // value.
                if (m_showDefaults == 0)
                    value = FormatAttributeNumber(o.value, o.decimals);
                else if (!required)
                    value = FormatAttributeNumber(o.defaultValue, o.decimals);
            }
            break;
        case AttributeText:
            if (a.textOptions && !a.textOptions->empty()) {
                const TextOption& o = a.textOptions->front();
                value = m_showDefaults == 0 ? o.value : required ? CString() : o.defaultText;
            }
            break;
        case AttributeMenu:
            if (a.menuItems)
                for (const MenuItem& item : *a.menuItems) {
                    // The first matching item wins; with no match the cell stays empty.
                    if (m_showDefaults == 0 ? item.chosen != 0 : (!required && item.isDefault != 0)) {
                        value = item.text;
                        break;
                    }
                }
            break;
        default:
            if (a.trueFalseOptions && !a.trueFalseOptions->empty()) {
                const TrueFalseOption& o = a.trueFalseOptions->front();
                // A true/false value that may not be entered appears as a word, always from the
                // default, so there is no box to tick.
                if (a.entryType == 2) {
                    value = o.defaultValue == 1 ? LoadStr(21925, "True") : LoadStr(21926, "False");
                } else {
                    // The cell must be made a check cell before it is ticked. Unlike the other
                    // kinds, a required one still shows its default, since a box has no empty
                    // state.
                    m_grid.SetCellKind(row, 1, m_checkKind);
                    m_grid.SetCheck(row, 1, (m_showDefaults == 0 ? o.value : o.defaultValue) == 1);
                }
            }
            break;
        }
        m_grid.SetItemText(row, 1, value);
        // Numbers and texts are typed into their cell and true/false check
        // cells ticked; menus open their own list.
        if (a.entryType == 2 || a.kind == AttributeMenu)
            m_grid.SetItemState(row, 1, m_grid.GetItemState(row, 1) | GVIS_READONLY);
    }
    FitColumns();
    m_grid.Invalidate();
}

// Anything entered for the previous feature and not confirmed with OK is lost here, because the
// grid is rebuilt from the list.
void CAttributeEntryDlg::OnFeatureChanged()
{
    FillGrid();
}

void CAttributeEntryDlg::OnGridClick(NMHDR* header, LRESULT* result)
{
    *result = 0;
    // The notification header is the first part of the grid's larger structure, which adds the row
    // and column.
    const auto* view = reinterpret_cast<const NM_GRIDVIEW*>(header);
    const int row = view->iRow;
    AttributeDef* a = AttributeAt(row);
    if (a == nullptr)
        return;
    if (view->iColumn == 0) {
        // Rows grown by an edit go back to the grid's height.
        for (int r = row - 1; r <= row + 1; ++r)
            if (r >= 0 && r < m_grid.GetRowCount() && m_grid.GetRowHeight(r) > m_grid.GetDefCellHeight())
                m_grid.SetRowHeight(r, m_grid.GetDefCellHeight());
        m_grid.Invalidate();
        return;
    }
    // A click during an edit only ends that edit; it takes another click to open the new cell.
    if (m_grid.IsEditing()) {
        m_grid.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        m_grid.EndEditing();
        return;
    }
    if (a->entryType == 2)
        return;
    // The grid ticks or unticks a check cell itself.
    if (a->kind == AttributeTrueFalse)
        return;
    // Menu cells are read-only for the grid's own editor, so their list is opened here.
    if (a->kind == AttributeMenu) {
        OpenMenuCell(row);
        return;
    }
    // As the F2 key starts an edit: the cell's text kept, the caret at its
    // end (a key code passed as the first key would be typed as a character).
    m_grid.EditCell(row, 1, VK_RETURN);
}

void CAttributeEntryDlg::OnGridDoubleClick(NMHDR*, LRESULT* result)
{
    *result = 0;
}

void CAttributeEntryDlg::OpenMenuCell(int row)
{
    AttributeDef* a = AttributeAt(row);
    if (a == nullptr || !a->menuItems)
        return;
    // Noted so that OnMenuCellChanged knows which cell takes the choice.
    m_menuRow = row;
    m_menuCell.ResetContent();
    const CString current = m_grid.GetItemText(row, 1);
    int selected = -1;
    for (const MenuItem& item : *a->menuItems) {
        const int index = m_menuCell.AddString(item.text);
        // The entry is found by comparing its text with the cell's, as the grid holds no item
        // index. If no text matches, selected stays -1 and the box opens without a selection.
        if (item.text == current)
            selected = index;
    }
    // SetCurSel sends no CBN_SELCHANGE, so opening the box does not rewrite the cell.
    m_menuCell.SetCurSel(selected);
    CRect cell;
    m_grid.GetCellRect(row, 1, &cell);
    // The cell's rectangle is in the grid's client coordinates, but the box is a child of the
    // dialog, so it goes through screen coordinates to the dialog's.
    m_grid.ClientToScreen(&cell);
    ScreenToClient(&cell);
    // A combo box's window height includes its drop-down list; the extra 120 is room for the
    // items.
    m_menuCell.MoveWindow(cell.left, cell.top, cell.Width(), cell.Height() + 120, TRUE);
    m_menuCell.ShowWindow(SW_SHOW);
    // Grid and box are siblings that overlap, so the box must stand above the grid to be seen.
    m_menuCell.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The focus is needed for closing as well: the box goes away when it loses it.
    m_menuCell.SetFocus();
}

// May be called when the box is already closed or has no window yet. A row of -1 means that no
// menu cell is open.
void CAttributeEntryDlg::CloseMenuCell()
{
    if (m_menuCell.GetSafeHwnd() != nullptr)
        m_menuCell.ShowWindow(SW_HIDE);
    m_menuRow = -1;
}

void CAttributeEntryDlg::OnMenuCellChanged()
{
    // Without an open row there is no cell to write to.
    if (m_menuRow < 0)
        return;
    const int index = m_menuCell.GetCurSel();
    CString text;
    if (index >= 0)
        m_menuCell.GetLBText(index, text);
    // Only the grid's text changes here; the items' chosen marks follow in OnOK, by comparing
    // texts. No selection gives an empty text.
    m_grid.SetItemText(m_menuRow, 1, text);
    m_grid.RedrawCell(m_menuRow, 1);
}

void CAttributeEntryDlg::OnMenuCellKillFocus()
{
    CloseMenuCell();
}

// Shows the reason and then marks the row. It does not stop OnOK by itself: each caller has to
// return straight after it to keep the dialog open.
void CAttributeEntryDlg::RefuseRow(int row, const CString& title, const CString& message)
{
    CMessageDlg box(title, this);
    box.ShowOk(message);
    m_grid.HighlightRow(row, 1, TRUE);
    m_grid.SetFocus();
}

void CAttributeEntryDlg::OnOK()
{
    // A running edit has to be ended before the cells are read, or its text might not be in the
    // grid yet.
    if (m_grid.IsEditing())
        m_grid.EndEditing();
    CloseMenuCell();
    // The table name comes from the feature list file and names a file in
    // the project folder.
    if (GetChosenFeature() >= 0 && !CFeatureList::IsValidTableName(m_working->tableName)) {
        CMessageDlg box(GetCaption(), this);
        box.ShowOk("The attribute table name \"" + m_working->tableName
            + "\" cannot name a file of the project folder; the attributes of " + m_working->description
            + " cannot be stored.");
        return;
    }
    const int count = m_working->attributes ? static_cast<int>(m_working->attributes->size()) : 0;
    // Rows are checked and taken over one at a time, so the rows before a refused one already hold
    // their new values in m_working. The next OK reads all rows from the grid again.
    for (int row = 0; row < count; ++row) {
        AttributeDef& a = *AttributeAt(row);
        const CString text = m_grid.GetItemText(row, 1);
        const bool required = a.entryType == 1;
        CString message;
        switch (a.kind) {
        case AttributeNumeric: {
            if (!a.numericOptions || a.numericOptions->empty())
                break;
            NumericOption& o = a.numericOptions->front();
            // sscanf takes the leading number and ignores what follows it, so "12 m" reads as 12.
            double value = o.value;
            double read = 0.0;
            // An unreadable or empty text keeps the value held before.
            if (std::sscanf(text.c_str(), "%lf", &read) == 1)
                value = read;
            if (required && text.IsEmpty()) {
                RefuseRow(row, a.name, LoadStr(21927, "Attribute requires a value"));
                return;
            }
            // Both limits are allowed values: with a range of 0 to 10, 10 is stored and 10.01
            // refused. A held value kept for want of a readable text is checked too.
            if (value < o.minimum) {
                message.Format(LoadFormatStr(21928, "Value less than minimum (%.*lf)."), o.decimals,
                    ShownValue(o.minimum, o.decimals));
                RefuseRow(row, a.name, message);
                return;
            }
            if (value > o.maximum) {
                message.Format(LoadFormatStr(21929, "Value greater than maximum (%.*lf)."), o.decimals,
                    ShownValue(o.maximum, o.decimals));
                RefuseRow(row, a.name, message);
                return;
            }
            o.value = value;
            break;
        }
        case AttributeText: {
            if (!a.textOptions || a.textOptions->empty())
                break;
            TextOption& o = a.textOptions->front();
            if (required && text.IsEmpty()) {
                RefuseRow(row, a.name, LoadStr(21930, "Attribute requires a value"));
                return;
            }
            // A text of exactly the maximum length is accepted: with a limit of 8, eight
            // characters pass and nine are refused.
            if (text.GetLength() > o.maximumLength) {
                message.Format(LoadFormatStr(21931, "Text length exceeded (%d)."), o.maximumLength);
                RefuseRow(row, a.name, message);
                return;
            }
            o.value = text;
            break;
        }
        case AttributeMenu:
            // Every item is set to 0 or 1, which clears the earlier choice. Items with the same
            // text are all marked, and FillGrid then shows the first.
            if (a.menuItems)
                for (MenuItem& item : *a.menuItems)
                    item.chosen = item.text == text ? 1 : 0;
            if (required && text.IsEmpty()) {
                RefuseRow(row, a.name, LoadStr(21932, "Attribute requires a value"));
                return;
            }
            break;
        default:
            if (a.trueFalseOptions && !a.trueFalseOptions->empty()) {
                TrueFalseOption& o = a.trueFalseOptions->front();
                // An attribute that may not be entered takes its default, because its cell holds a
                // word and no tick to read.
                o.value = a.entryType == 2 ? o.defaultValue : GetCheck(row);
            }
            break;
        }
    }
    // Reached only when no row was refused.
    if (m_list != nullptr)
        m_list->SetSelectedFeature(GetChosenFeature());
    CXGDialog::OnOK();
}

void CAttributeEntryDlg::OnCancel()
{
    // The -2 marks a cancelled entry, apart from the -1 that GetChosenFeature gives when no
    // feature is selected.
    if (m_list != nullptr)
        m_list->SetSelectedFeature(-2);
    CXGDialog::OnCancel();
}

void CAttributeEntryDlg::ArrangeControls()
{
    CRect content;
    GetClientRect(&content);
    // The dialog covers the main window's client area, where every dialog
    // stands (the maximized frame's edges lie off the screen). That is its
    // placement too: the base puts the dialog at its placement once and lays
    // the buttons out in the client area given here, which must be the
    // placement's.
    if (CMainFrame* frame = GetAppMainFrame(); frame != nullptr && frame->GetSafeHwnd() != nullptr) {
        CRect main;
        frame->GetClientRect(&main);
        frame->ClientToScreen(&main);
        m_placement = main;
        MoveWindow(&main, TRUE);
        // Read again because the move has changed the client area; the first reading serves only
        // when there is no main window.
        GetClientRect(&content);
    }
    ArrangeFrame(content);
    m_rearrange = 0;
    const int top = content.top + 3;
    if (CWnd* label = GetDlgItem(IDC_FEATURE_LABEL))
        label->MoveWindow(content.left + 4, top + 4, 54, 16, TRUE);
    // The height of 200 includes the drop-down list, not just the closed box.
    if (m_featureBox.GetSafeHwnd() != nullptr)
        m_featureBox.MoveWindow(content.left + 60, top, content.Width() - 64, 200, TRUE);
    if (m_grid.GetSafeHwnd() != nullptr) {
        // The grid takes all that is left below the feature row: from a content area of 320 by 240
        // at the origin it gets 318 by 213, starting at (1, 27).
        m_grid.MoveWindow(content.left + 1, content.top + 27, content.Width() - 2,
            content.bottom - (content.top + 27), TRUE);
        m_grid.ShowWindow(SW_SHOW);
        FitColumns();
    }
}

void CAttributeEntryDlg::FitColumns()
{
    // The scroll bars depend on the column widths, so they are reset after the columns are sized.
    m_grid.AutoSizeColumns();
    m_grid.ResetScrollBars();
}

void CAttributeEntryDlg::OnPaint()
{
    if (IsArrangeRequested()) {
        ArrangeControls();
        if (m_firstPaint) {
            // Cleared at once, so later layouts do not pull the focus away from the cell the user
            // is in.
            m_firstPaint = 0;
            m_featureBox.SetFocus();
        }
    }
    // Passes the paint message on to the default window procedure, which validates the window;
    // without that, Windows would keep sending WM_PAINT.
    Default();
}
