/*
 * Lays out and runs a dialog that edits a menu attribute's item list beside the fields handled by
 * CAttributeDlg. The item handlers change m_items, a reference to the target's own list, and then
 * call RefreshItems, which rebuilds the grid, keeps m_selected in range and sets which buttons are
 * usable. The selection is an index into that list, so a change to the list has to be followed by
 * a refresh.
 */
#include "featureeditor/MenuAttributeDlg.h"

#include "featureeditor/MenuItemDlg.h"
#include "featureeditor/QuorrinUi.h"

namespace {

DialogTemplate MakeMenuAttributeTemplate()
{
    DialogTemplate t;
    t.id = CMenuAttributeDlg::IdTemplate;
    t.cx = 262;
    t.cy = 196;
    t.caption = "Menu Attribute";
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    AddAttributeControls(t, 7, 175, 255);
    t.AddItem("Static", "Menu Items", 0xFFFF, 7, 67, 60, 8, SS_LEFT);
    t.AddItem(GRIDCTRL_CLASSNAME, "", CMenuAttributeDlg::IdItems, 7, 77, 190, 92, WS_BORDER | WS_TABSTOP);
    const DWORD button = BS_PUSHBUTTON | WS_TABSTOP;
    t.AddItem("Button", "Add Item", CMenuAttributeDlg::IdAddItem, 205, 77, 50, 14, button);
    t.AddItem("Button", "Edit Item", CMenuAttributeDlg::IdEditItem, 205, 93, 50, 14, button);
    t.AddItem("Button", "Delete Item", CMenuAttributeDlg::IdDeleteItem, 205, 109, 50, 14, button);
    t.AddItem("Button", "Set Default", CMenuAttributeDlg::IdSetDefault, 205, 125, 50, 14, button);
    t.AddItem("Button", "Move Up", CMenuAttributeDlg::IdMoveUp, 205, 141, 50, 14, button);
    t.AddItem("Button", "Move Down", CMenuAttributeDlg::IdMoveDown, 205, 157, 50, 14, button);
    return t;
}

} // namespace

BEGIN_MESSAGE_MAP(CMenuAttributeDlg, CAttributeDlg)
ON_NOTIFY(NM_CLICK, CMenuAttributeDlg::IdItems, OnGridClick)
ON_NOTIFY(NM_DBLCLK, CMenuAttributeDlg::IdItems, OnGridDblClick)
ON_BN_CLICKED(CMenuAttributeDlg::IdAddItem, OnAddItem)
ON_BN_CLICKED(CMenuAttributeDlg::IdEditItem, OnEditItem)
ON_BN_CLICKED(CMenuAttributeDlg::IdDeleteItem, OnDeleteItem)
ON_BN_CLICKED(CMenuAttributeDlg::IdSetDefault, OnSetDefault)
ON_BN_CLICKED(CMenuAttributeDlg::IdMoveUp, OnMoveUp)
ON_BN_CLICKED(CMenuAttributeDlg::IdMoveDown, OnMoveDown)
END_MESSAGE_MAP()

CMenuAttributeDlg::CMenuAttributeDlg(quorrin::AttributeItem& target, CWnd* parent)
    : CAttributeDlg(IdTemplate, target, parent)
    , m_items(target.Menu())
{
    // Registered as the dialog is made, so that the template in use is this
    // one whatever else a process links.
    RegisterDialogTemplate(MakeMenuAttributeTemplate());
}

// Copies field by field: a further field edited in m_item has to be added here, or its change
// never reaches the target.
void CMenuAttributeDlg::ApplyTo(quorrin::AttributeItem& target) const
{
    // The items are already in the target's list.
    target.description = m_item.description;
    target.databaseField = m_item.databaseField;
    target.entryType = m_item.entryType;
}

BOOL CMenuAttributeDlg::OnInitDialog()
{
    const BOOL result = CAttributeDlg::OnInitDialog();
    SetUpListGrid(m_grid, this, IdItems, { { "Menu Item", 160 }, { "Status", 10 } });
    RefreshItems(-1);
    return result;
}

void CMenuAttributeDlg::RefreshItems(int selected)
{
    const int count = static_cast<int>(m_items.size());
    // An index outside the list becomes no selection: with 3 items, 2 is kept, while 3 gives -1.
    // An empty list therefore ends with -1 whatever is passed.
    m_selected = selected >= 0 && selected < count ? selected : -1;
    m_grid.ResetSelectedRange();
    // Row 0 holds the headings, so item i sits in row i + 1 and 3 items need 4 rows.
    m_grid.SetRowCount(count + 1);
    for (int i = 0; i < count; ++i) {
        m_grid.SetItemText(i + 1, 0, m_items[static_cast<size_t>(i)].text);
        m_grid.SetItemText(i + 1, 1, m_items[static_cast<size_t>(i)].isDefault ? "Default" : "");
    }
    ExpandLastColumn(m_grid);
    if (m_selected >= 0)
        SelectDataRow(m_grid, m_selected);
    else
        m_grid.SetFocusCell(-1, -1);
    const bool any = m_selected >= 0;
    GetDlgItem(IdEditItem)->EnableWindow(any);
    GetDlgItem(IdDeleteItem)->EnableWindow(any);
    GetDlgItem(IdSetDefault)->EnableWindow(any);
    // The first item cannot go up nor the last down: with 3 items, index 0 enables Move Down alone
    // of the two, and a single item enables neither.
    GetDlgItem(IdMoveUp)->EnableWindow(any && m_selected > 0);
    GetDlgItem(IdMoveDown)->EnableWindow(any && m_selected < count - 1);
}

void CMenuAttributeDlg::OnGridClick(NMHDR* nm, LRESULT* result)
{
    *result = 0;
    // Row 3 is item 2; the heading row 0 or a negative row leaves the selection alone.
    const int row = reinterpret_cast<NM_GRIDVIEW*>(nm)->iRow;
    if (row >= 1)
        RefreshItems(row - 1);
}

void CMenuAttributeDlg::OnGridDblClick(NMHDR* nm, LRESULT* result)
{
    *result = 0;
    const int row = reinterpret_cast<NM_GRIDVIEW*>(nm)->iRow;
    if (row >= 1) {
        // OnEditItem works on m_selected, so the row has to be selected first.
        RefreshItems(row - 1);
        OnEditItem();
    }
}

void CMenuAttributeDlg::OnAddItem()
{
    CMenuItemDlg dialog(CString(), this);
    if (dialog.DoModal() != IDOK)
        return;
    quorrin::AddMenuItem(m_items, dialog.GetText());
    RefreshItems(static_cast<int>(m_items.size()) - 1);
}

void CMenuAttributeDlg::OnEditItem()
{
    if (m_selected < 0)
        return;
    CMenuItemDlg dialog(m_items[static_cast<size_t>(m_selected)].text, this);
    if (dialog.DoModal() == IDOK)
        m_items[static_cast<size_t>(m_selected)].text = dialog.GetText();
    RefreshItems(m_selected);
}

void CMenuAttributeDlg::OnDeleteItem()
{
    if (m_selected < 0)
        return;
    if (!AskBeforeLosing(this, "Delete menu item"))
        return;
    quorrin::DeleteMenuItem(m_items, m_selected);
    // Clearing the selection also disables Delete Item, so a second deletion needs a fresh choice
    // of row.
    RefreshItems(-1);
}

void CMenuAttributeDlg::OnSetDefault()
{
    if (m_selected < 0)
        return;
    quorrin::SetMenuDefault(m_items, m_selected);
    RefreshItems(m_selected);
}

void CMenuAttributeDlg::MoveSelected(int step)
{
    const int other = m_selected + step;
    if (m_selected < 0 || other < 0 || other >= static_cast<int>(m_items.size()))
        return;
    // The pair is named by its lower index: moving item 2 up gives other 1 and min 1, moving it
    // down gives other 3 and min 2. The selection then follows the moved item to its new place.
    quorrin::ExchangeNeighbours(m_items, std::min(m_selected, other));
    RefreshItems(other);
}

void CMenuAttributeDlg::OnMoveUp()
{
    MoveSelected(-1);
}

void CMenuAttributeDlg::OnMoveDown()
{
    MoveSelected(1);
}

bool CMenuAttributeDlg::CheckAfterFieldRules()
{
    // m_items is the target's live list, so this counts the items as they stand after the edits;
    // none and one are both refused.
    if (m_items.size() < 2) {
        ShowDialogError(this, "At least two menu items are required.", IdAddItem);
        return false;
    }
    return true;
}
