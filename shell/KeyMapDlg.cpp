// The Keyboard Shortcuts dialog of CKeyMap: a grid of the functions and
// their keys, where the surveyor captures a new key for a function, clears
// one, chooses the coding bar's user button function or resets the table.
// Edits go to a working copy that OK takes over and saves.
#include "shell/KeyMap.h"

#include "foundation/LoadStr.h"
#include "model/CCgPoints.h"
#include "platform/grid/GridCtrl.h"
#include "platform/win/ImageList.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "totalstation/CT2Instrument.h"

namespace {

// The positions are in dialog units and only a start: OnPaint moves the controls to pixel
// positions worked out from the client area.
DialogTemplate MakeKeyMapTemplate()
{
    DialogTemplate t;
    t.id = CKeyMap::IDD;
    t.cx = 196;
    t.cy = 169;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Button", "Set Shortcut Button", CKeyMap::IdSetShortcut, 2, 14, 47, 18, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Disable Shortcut Button", CKeyMap::IdDisableShortcut, 50, 14, 47, 18,
        BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Set User Button", CKeyMap::IdSetUserButton, 98, 14, 47, 18, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Reset All", CKeyMap::IdResetAll, 146, 14, 47, 18, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem(GRIDCTRL_CLASSNAME, "", CKeyMap::IdGrid, 2, 34, 192, 110, WS_TABSTOP | WS_BORDER | WS_VSCROLL);
    t.AddItem("Button", "Disable All Shortcuts", CKeyMap::IdDisableAll, 4, 146, 100, 10,
        BS_AUTOCHECKBOX | WS_TABSTOP);
    // The prompt takes the grid's place while a key is being captured, so only one of the two is
    // shown at a time.
    t.AddItem("Static", "", CKeyMap::IdPrompt, 4, 40, 188, 60, SS_LEFT | SS_CENTER);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeKeyMapTemplate);

} // namespace

BEGIN_MESSAGE_MAP(CKeyMap, CXGDialog)
ON_WM_PAINT()
ON_WM_SIZE()
ON_BN_CLICKED(CKeyMap::IdSetShortcut, OnSetShortcut)
ON_BN_CLICKED(CKeyMap::IdDisableShortcut, OnDisableShortcut)
ON_BN_CLICKED(CKeyMap::IdSetUserButton, OnSetUserButton)
ON_BN_CLICKED(CKeyMap::IdResetAll, OnResetAll)
ON_BN_CLICKED(CKeyMap::IdDisableAll, OnDisableAll)
END_MESSAGE_MAP()

void CKeyMap::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Check(dx, IdDisableAll, m_disabled);
}

BOOL CKeyMap::OnInitDialog()
{
    SetCaption(LoadStr(22548, "Keyboard Shortcuts"));
    SetButtonLayout(1);
    // The grid object is kept for later runs of the dialog, and it has to exist before
    // SetBodyWindow is handed its address.
    if (!m_grid)
        m_grid = std::make_unique<CGridCtrl>();
    SetBodyWindow(m_grid.get());
    SetHelpTopic("Keyboard_Shortcuts.htm");
    CXGDialog::OnInitDialog();

    // Key and user button edits go to these copies, so Cancel leaves the active table and the
    // active button function as they were.
    CopyShortcutTable(m_working, m_active, kSlots);
    m_workingUserButton = m_userButton;
    // A value of -1 means that no capture is running; from 0 up it is the table index of the entry
    // waiting for its key.
    m_captureIndex = -1;

    CKestrelwickApp* app = GetApp();
    const bool landscape = app != nullptr && app->IsLandscape();
    struct ButtonInfo {
        CToolButton* button;
        UINT id;
        UINT tooltipId;
        const char* tooltip;
    };
    const ButtonInfo buttons[] = {
        { &m_setShortcut, IdSetShortcut, 22549, "Set Keyboard Shortcut for Function" },
        { &m_setUserButton, IdSetUserButton, 22550, "Set User Button Function" },
        { &m_resetAll, IdResetAll, 22552, "Enable " },
        { &m_disableShortcut, IdDisableShortcut, 22554, "Disable Keyboard Shortcut for Function" },
    };
    for (const ButtonInfo& info : buttons) {
        info.button->SubclassDlgItem(info.id, this);
        info.button->Configure(this, info.id, 0, LoadStr(info.tooltipId, info.tooltip), FALSE, FALSE, 0, FALSE);
    }
    m_setShortcut.SetWindowText(
        landscape ? LoadStr(22555, "Set Shortcut Key") : LoadStr(22557, "Set Shortcut"));
    m_disableShortcut.SetWindowText(
        landscape ? LoadStr(22556, "Disable Shortcut Key") : LoadStr(22558, "Disable Shortcut"));
    m_disableAll.SubclassDlgItem(IdDisableAll, this);
    m_prompt.SubclassDlgItem(IdPrompt, this);
    m_disableAll.ShowWindow(SW_HIDE);
    m_prompt.ShowWindow(SW_HIDE);

    // Image 37 of the program's row icons marks the user button's function.
    CCgPoints::RegisterRowIcons();
    m_images = std::make_unique<CImageList>();
    // White is the mask colour, so the white parts of the icons come out transparent. The list
    // must be ready before FillGrid, which hands it to the grid.
    m_images->Create(CCgPoints::kRowIconBitmap, CCgPoints::kRowIconWidth, 0, RGB(255, 255, 255));
    FillGrid();
    m_layoutPending = 1;
    UpdateData(FALSE);
    return TRUE;
}

// Rebuilds the whole grid from m_working. Row 0 is the heading, so table entry i is always shown
// in row i + 1; the other methods rely on that offset.
void CKeyMap::FillGrid()
{
    if (!m_grid || m_grid->GetSafeHwnd() == nullptr)
        return;
    // Redrawing stays off until all rows are in, so the grid does not repaint for each cell.
    m_grid->SetRedraw(FALSE);
    m_grid->DeleteAllItems();
    m_grid->SetEditable(FALSE);
    m_grid->SetHeaderSort(FALSE);
    m_grid->SetListMode(TRUE);
    m_grid->SetSingleRowSelection(TRUE);
    m_grid->SetColumnCount(2);
    m_grid->SetFixedRowCount(1);
    m_grid->SetRowCount(GetCount() + 1);
    m_grid->SetItemText(0, 0, LoadStr(22559, "Function"));
    m_grid->SetItemText(0, 1, LoadStr(22560, "Shortcut Key"));
    m_grid->SetImageList(m_images.get());
    CKestrelwickApp* app = GetApp();
    for (int i = 0; i < GetCount(); ++i) {
        const CShortcutEntry& entry = m_working[i];
        CString text = entry.text;
        // Function ids 30 to 37 select EDM modes 0 to 7, whose names come from the current
        // instrument. Id 33, for example, asks for mode 3; an empty name is shown as "None".
        if (entry.functionId >= 30 && entry.functionId <= 37) {
            const CString name = app != nullptr ? app->GetInstrument()->GetEdmModeName(entry.functionId - 30)
                                                : CString();
            text = LoadStr(22562, "EDM Mode: ");
            text += name.IsEmpty() ? CString(LoadStr(22561, "None")) : name;
        }
        m_grid->SetItemText(i + 1, 0, text);
        ShowRowKey(i);
    }
    MarkUserButtonRow();
    // The columns are sized from their contents, so this has to follow the filling of the rows.
    m_grid->AutoSizeColumns();
    m_grid->ExpandColumnsToFit();
    m_grid->HighlightRow(1);
    m_grid->SetRedraw(TRUE);
}

// Takes a table index, not a grid row, and refreshes only the key column from m_working.
void CKeyMap::ShowRowKey(int index)
{
    if (m_grid && m_grid->GetSafeHwnd() != nullptr) {
        m_grid->SetItemText(index + 1, 1, GetKeyName(m_working[index].key));
        m_grid->Invalidate();
    }
}

// Goes through all rows and not just the new one, because the image of the row marked before has
// to be cleared with -1.
void CKeyMap::MarkUserButtonRow()
{
    if (!m_grid || m_grid->GetSafeHwnd() == nullptr)
        return;
    for (int i = 0; i < GetCount(); ++i)
        m_grid->SetItemImage(i + 1, 0, m_working[i].functionId == m_workingUserButton ? kUserButtonImage : -1);
    m_grid->Invalidate();
}

// Returns a grid row counted from 1, or -1 when none is selected; callers subtract 1 to get the
// table index. A selected cell in either column is enough.
int CKeyMap::GetSelectedRow() const
{
    if (!m_grid || m_grid->GetSafeHwnd() == nullptr)
        return -1;
    for (int row = 1; row <= GetCount(); ++row)
        if (m_grid->IsCellSelected(row, 0) || m_grid->IsCellSelected(row, 1))
            return row;
    return -1;
}

// Only starts the capture: setting m_captureIndex makes PreTranslateMessage take the next key, and
// EndCapture brings the grid back.
void CKeyMap::OnSetShortcut()
{
    const int row = GetSelectedRow();
    if (row < 1)
        return;
    m_captureIndex = row - 1;
    CString prompt;
    prompt.Format(LoadFormatStr(22564, "Assign a shortcut key to the function '%s' by pressing the desired key now."),
        static_cast<const char*>(m_working[m_captureIndex].text));
    m_prompt.SetWindowText(prompt);
    m_grid->ShowWindow(SW_HIDE);
    m_disableAll.ShowWindow(SW_HIDE);
    m_prompt.ShowWindow(SW_SHOW);
    if (CToolButton* ok = GetButton1())
        ok->EnableWindow(FALSE);
    // The focus moves from the button just pressed to the dialog itself, so no child control holds
    // it while the key is awaited.
    SetFocus();
}

// Ends a capture, whether a key was taken or the user cancelled. It resets m_captureIndex, so a
// caller that still needs the index must copy it first.
void CKeyMap::EndCapture()
{
    m_grid->ShowWindow(SW_SHOW);
    m_prompt.ShowWindow(SW_HIDE);
    if (CToolButton* ok = GetButton1())
        ok->EnableWindow(TRUE);
    m_captureIndex = -1;
}

BOOL CKeyMap::PreTranslateMessage(MSG* msg)
{
    if (m_captureIndex >= 0 && (msg->message == WM_KEYDOWN || msg->message == WM_HOTKEY)) {
        // Whatever the key, Escape and Return included, it is the new key.
        const int index = m_captureIndex;
        m_working[index].key = static_cast<int>(msg->wParam);
        ShowRowKey(index);
        EndCapture();
        m_disableAll.ShowWindow(SW_SHOW);
        // The warning comes after EndCapture. With m_captureIndex back at -1, a key pressed to
        // close the message box cannot be taken as another shortcut.
        WarnDuplicateKey(index);
        return TRUE;
    }
    return CXGDialog::PreTranslateMessage(msg);
}

// Only warns; the new key stays assigned. The entry itself is skipped, and the search stops at the
// first other entry with the same key, so one message appears however many share it.
void CKeyMap::WarnDuplicateKey(int index)
{
    const int key = m_working[index].key;
    for (int i = 0; i < GetCount(); ++i) {
        if (i == index || m_working[i].key != key)
            continue;
        CString text;
        text.Format(LoadFormatStr(22602,
                        "The shortcut key '%s' is already defined for another function. The function which is "
                        "higher in the list will have precedence."),
            static_cast<const char*>(GetKeyName(key)));
        CMessageDlg box(GetCaption());
        box.ShowContinue(text);
        return;
    }
}

void CKeyMap::OnDisableShortcut()
{
    const int row = GetSelectedRow();
    if (row < 1)
        return;
    // Zero stands for no key. Several entries may hold it without a warning, since duplicates are
    // checked only after a capture.
    m_working[row - 1].key = 0;
    ShowRowKey(row - 1);
}

void CKeyMap::OnSetUserButton()
{
    const int row = GetSelectedRow();
    if (row < 1)
        return;
    // The function id is stored, not the row, and MarkUserButtonRow finds the row again by
    // comparing ids.
    m_workingUserButton = m_working[row - 1].functionId;
    MarkUserButtonRow();
}

void CKeyMap::OnResetAll()
{
    CMessageDlg box(GetCaption());
    if (box.AskBeforeLosing(LoadStr(22563, "Replace all shortcut keys with default values?")) != 1)
        return;
    // The defaults go into the working copy only, so Cancel still drops them. The user button's
    // function is not part of the table and stays as chosen.
    CopyShortcutTable(m_working, GetDefaultShortcuts(), kSlots);
    for (int i = 0; i < GetCount(); ++i)
        ShowRowKey(i);
}

void CKeyMap::OnDisableAll()
{
    m_disabled = m_disableAll.GetCheck() != 0 ? 1 : 0;
}

void CKeyMap::OnOK()
{
    // During a capture the OK button is disabled, but a confirmation that arrives another way must
    // not save a half-finished assignment.
    if (m_captureIndex >= 0)
        return;
    CopyShortcutTable(m_active, m_working, kSlots);
    m_userButton = m_workingUserButton;
    // Saving follows the two copies above, so the active values are already the new ones when the
    // settings are written.
    if (CKestrelwickApp* app = GetApp())
        app->SaveSettings();
    EndDialog(IDOK);
}

void CKeyMap::OnCancel()
{
    // The first Cancel during a capture only returns to the grid; the dialog closes on the next
    // one. Escape does not get here then, as PreTranslateMessage takes it as the new key.
    if (m_captureIndex >= 0) {
        EndCapture();
        return;
    }
    EndDialog(IDCANCEL);
}

void CKeyMap::OnSize(UINT type, int cx, int cy)
{
    CXGDialog::OnSize(type, cx, cy);
    m_layoutPending = 1;
    Invalidate();
}

void CKeyMap::OnPaint()
{
    if (m_layoutPending != 0 && m_grid && m_grid->GetSafeHwnd() != nullptr) {
        // The flag is cleared before anything moves, so a size change reported meanwhile sets it
        // again for the next paint.
        m_layoutPending = 0;
        CRect client;
        GetClientRect(&client);
        ArrangeFrame(client);
        // Four equal buttons with one pixel between them. For a client width of 240 each is 239 /
        // 4 - 1 = 58 wide, at 1, 60, 119 and 178; the last one runs on to 239 and takes the pixels
        // lost in the division.
        const int width = (client.Width() - 1) / 4 - 1;
        CToolButton* order[] = { &m_setShortcut, &m_disableShortcut, &m_setUserButton, &m_resetAll };
        int x = client.left + 1;
        const int top = client.top + 3;
        for (int i = 0; i < 4; ++i) {
            const int right = i == 3 ? client.right - 1 : x + width;
            order[i]->MoveWindow(x, top, right - x, 32);
            x += width + 1;
        }
        CRect check;
        m_disableAll.GetWindowRect(&check);
        // GetWindowRect gives screen coordinates, while MoveWindow on a child needs client ones.
        // Only the size is used after this.
        ScreenToClient(&check);
        const int checkTop = client.bottom - 1 - check.Height();
        m_disableAll.MoveWindow(client.left + 6, checkTop, check.Width(), check.Height());
        const int gridTop = top + 32 + 2;
        // The grid fills what is left between the buttons and the check box. With a client height
        // of 300 and a check box 16 high, checkTop is 283, gridTop is 37 and the grid is 244 high.
        m_grid->MoveWindow(client.left + 1, gridTop, client.Width() - 2, checkTop - 2 - gridTop);
        m_prompt.MoveWindow(client.left + 6, gridTop + 5, client.Width() - 12, checkTop - 7 - gridTop - 5);
    }
    CXGDialog::OnPaint();
}
