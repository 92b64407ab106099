/*
 * Draws a 48-key pad as one bitmap and turns taps on it into characters in an edit box. A key is
 * an index into two parallel character strings, and RectOf gives its rectangle in one of three
 * layouts; painting, hit testing and finding a key's centre all use that same rectangle. The
 * bitmaps are registered once, then loaded for the layout chosen when the dialog opens. A tap is
 * converted from dialog to picture coordinates, looked up as an index, mapped to a character by
 * the shift state and inserted at the selection. The controls are placed at the first paint after
 * a size change, on a grid whose spacing must match the key rectangles.
 */
#include "shell/KeyPadDlg.h"

#include "foundation/LoadStr.h"
#include "platform/win/Resources.h"
#include "shell/KestrelwickApp.h"
#include "shell/KeyMap.h"

#include <cstring>

namespace {

// The index into this string identifies a key everywhere, and kShifted must keep the same order:
// index 0 is 'A' here and 'a' there, index 26 is '1' and '!'. The space has index 41 in both, so
// SHIFT does not change it.
const char kNormal[CKeyPadDlg::kKeyCount + 1] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890.,-+/ *#?='\"";
const char kShifted[CKeyPadDlg::kKeyCount + 1] = "abcdefghijklmnopqrstuvwxyz![]$()&%^@><_;\\ {}|:~`";

// Where each key sits: its normal character, by rows of columns.
const char* const kLandscapeLeft[] = { "ABCDE", "FGHIJ", "KLMNO", "PQRST", "UVWXY", "Z *#?" };
const char* const kLandscapeRight[] = { "789", "456", "123", "0.,", "-+/", "='\"" };
// Columns 2 to 4 of the sixth row are free for Backspace and SHIFT, and columns 0 to 3 of the last
// row for OK, Calc and Cancel. LayOut puts the buttons there, so the two must change together.
const char* const kPortrait[] = { "ABCDE", "FGHIJ", "KLMNO", "PQRST", "UVWXY", "Z ", "789-+", "456/=", "123*#",
    "0.,?'", "    \"" };

struct KeyRect {
    int left, top, width, height;
};

// Finds a character in rows of columns; the space key is the one in the
// second column of its row (the other blanks only skip columns).
bool FindKey(const char* const* rows, int count, char ch, int* column, int* row)
{
    for (int r = 0; r < count; ++r) {
        const int length = static_cast<int>(std::strlen(rows[r]));
        for (int c = 0; c < length; ++c) {
            if (rows[r][c] != ch)
                continue;
            // Padding blanks, such as the four before the double quote in kPortrait, must not be
            // found as the space key.
            if (ch == ' ' && c != 1)
                continue;
            *column = c;
            *row = r;
            return true;
        }
    }
    // The outputs are left untouched when nothing is found.
    return false;
}

// Gives a key's rectangle in the layout's reference dialog, in pixels. The place is looked up by
// the normal character, so both shift states share it. The index must be from 0 to kKeyCount - 1;
// it is not checked here.
KeyRect RectOf(int layout, int index)
{
    const char ch = kNormal[index];
    int column = 0;
    int row = 0;
    if (layout == CKeyPadDlg::LayoutLandscape) {
        if (FindKey(kLandscapeLeft, 6, ch, &column, &row))
            return { 5 + 39 * column, 50 + 27 * row, 34, 22 };
        // The right block continues the columns of the left one, as 200 is 5 + 39 * 5. The key '5'
        // is in column 1 of row 1 here, which gives left 239 and top 77.
        FindKey(kLandscapeRight, 6, ch, &column, &row);
        return { 200 + 39 * column, 50 + 27 * row, 34, 22 };
    }
    // In portrait 'G' is in column 1 of row 1, so its left is 49 and its top is 65, or 75 in full
    // screen. A character missing from the table would land on the first key.
    FindKey(kPortrait, 11, ch, &column, &row);
    if (layout == CKeyPadDlg::LayoutFullScreen)
        return { 1 + 48 * column, 51 + 24 * row, 45, 21 };
    return { 1 + 48 * column, 45 + 20 * row, 45, 17 };
}

// The top-left of the key picture in the layout the rectangles are given
// for; a tap is measured against the picture wherever it is placed.
POINT ReferenceOrigin(int layout)
{
    switch (layout) {
    case CKeyPadDlg::LayoutLandscape: return { 0, 20 };
    case CKeyPadDlg::LayoutFullScreen: return { 1, 22 };
    default: return { 1, 20 };
    }
}

// Measures the picture from the keys, so it follows changes in RectOf. In landscape the farthest
// edges are 313 and 208, and with the origin at 0, 20 the picture is 313 by 188.
SIZE PictureSize(int layout)
{
    int right = 0;
    int bottom = 0;
    for (int i = 0; i < CKeyPadDlg::kKeyCount; ++i) {
        const KeyRect r = RectOf(layout, i);
        right = std::max(right, r.left + r.width + 1);
        bottom = std::max(bottom, r.top + r.height + 1);
    }
    const POINT origin = ReferenceOrigin(layout);
    return { right - origin.x, bottom - origin.y };
}

void PaintKeys(HDC dc, int width, int height, int layout, int shifted)
{
    CDC* cdc = CDC::FromHandle(dc);
    cdc->FillSolidRect(0, 0, width, height, ::GetSysColor(COLOR_BTNFACE));
    const POINT origin = ReferenceOrigin(layout);
    cdc->SetBkMode(TRANSPARENT);
    cdc->SetTextColor(RGB(0, 0, 0));
    for (int i = 0; i < CKeyPadDlg::kKeyCount; ++i) {
        const KeyRect r = RectOf(layout, i);
        CRect key(r.left - origin.x, r.top - origin.y, r.left - origin.x + r.width, r.top - origin.y + r.height);
        // The lighter rectangle is one pixel smaller each way, which leaves a dark line along the
        // right and bottom edges of the key.
        cdc->FillSolidRect(key.left, key.top, key.Width(), key.Height(), RGB(90, 90, 90));
        cdc->FillSolidRect(key.left, key.top, key.Width() - 1, key.Height() - 1, RGB(250, 250, 250));
        char text[2] = { CKeyPadDlg::KeyCharacter(i, shifted), '\0' };
        const char* label = text[0] == ' ' ? "Space" : text;
        // DT_NOPREFIX is needed for the '&' key, which would otherwise be taken as a mnemonic mark
        // and not drawn.
        cdc->DrawText(label, -1, &key, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

// A resource painter receives only the device context and the size, so layout and shift state are
// fixed as template arguments, giving one function per picture.
template <int Layout, int Shifted>
void PaintKeysOf(HDC dc, int width, int height)
{
    PaintKeys(dc, width, height, Layout, Shifted);
}

void PaintBackspace(HDC dc, int width, int height)
{
    CDC* cdc = CDC::FromHandle(dc);
    const COLORREF ink = RGB(40, 40, 40);
    cdc->FillSolidRect(width / 3, height / 3, width / 2, height / 3, ink);
    for (int i = 0; i < height / 6; ++i)
        cdc->FillSolidRect(width / 3 - i - 1, height / 2 - i, 1, 2 * i + 1, ink);
    // The fill has the colour OnInitDialog gives the Backspace button, so only a two-pixel frame
    // of the body stands out.
    cdc->FillSolidRect(width / 3 + 2, height / 3 + 2, width / 2 - 4, height / 3 - 4, RGB(255, 199, 99));
}

void RegisterKeyPadImages()
{
    // The initializer of the static runs on the first call only, so opening the key pad again does
    // not register the images twice.
    static const bool done = [] {
        struct Image {
            UINT id;
            int layout;
            ResourcePainter painter;
        };
        const Image images[] = {
            { CKeyPadDlg::BitmapLandscape, CKeyPadDlg::LayoutLandscape, PaintKeysOf<CKeyPadDlg::LayoutLandscape, 0> },
            { CKeyPadDlg::BitmapLandscapeShifted, CKeyPadDlg::LayoutLandscape,
                PaintKeysOf<CKeyPadDlg::LayoutLandscape, 1> },
            { CKeyPadDlg::BitmapPortrait, CKeyPadDlg::LayoutPortrait, PaintKeysOf<CKeyPadDlg::LayoutPortrait, 0> },
            { CKeyPadDlg::BitmapPortraitShifted, CKeyPadDlg::LayoutPortrait,
                PaintKeysOf<CKeyPadDlg::LayoutPortrait, 1> },
            { CKeyPadDlg::BitmapFullScreen, CKeyPadDlg::LayoutFullScreen,
                PaintKeysOf<CKeyPadDlg::LayoutFullScreen, 0> },
            { CKeyPadDlg::BitmapFullScreenShifted, CKeyPadDlg::LayoutFullScreen,
                PaintKeysOf<CKeyPadDlg::LayoutFullScreen, 1> },
        };
        for (const Image& image : images) {
            const SIZE size = PictureSize(image.layout);
            RegisterBitmapResource(image.id, size.cx, size.cy, image.painter);
        }
        RegisterIconResource(CKeyPadDlg::IconBackspace, 32, 32, PaintBackspace);
        return true;
    }();
    (void)done;
}

DialogTemplate MakeKeyPadTemplate()
{
    DialogTemplate t;
    t.id = CKeyPadDlg::IDD;
    t.cx = 169;
    t.cy = 158;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Static", "", CKeyPadDlg::IdPicture, 2, 30, 150, 100, SS_BITMAP);
    t.AddItem("Edit", "", CKeyPadDlg::IdEdit, 2, 14, 100, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
    t.AddItem("Button", "OK", CKeyPadDlg::IdOk, 2, 140, 40, 14, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "SHIFT", CKeyPadDlg::IdShift, 130, 14, 36, 12, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Cancel", CKeyPadDlg::IdCancel, 120, 140, 40, 14, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Button", "Backspace", CKeyPadDlg::IdBackspace, 104, 14, 24, 12, BS_OWNERDRAW | WS_TABSTOP);
    // These positions are only a start; LayOut places the controls on the key grid.
    t.AddItem("Button", "Calculator", CKeyPadDlg::IdCalculator, 60, 140, 40, 14, BS_OWNERDRAW | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeKeyPadTemplate);

} // namespace

IMPLEMENT_DYNAMIC(CKeyPadDlg, CXGDialog)

BEGIN_MESSAGE_MAP(CKeyPadDlg, CXGDialog)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_PAINT()
ON_WM_SIZE()
ON_BN_CLICKED(CKeyPadDlg::IdShift, OnShift)
ON_BN_CLICKED(CKeyPadDlg::IdBackspace, OnBackspace)
ON_BN_CLICKED(CKeyPadDlg::IdCalculator, OnCalculator)
ON_BN_CLICKED(CKeyPadDlg::IdOk, OnOkButton)
ON_BN_CLICKED(CKeyPadDlg::IdCancel, OnCancelButton)
END_MESSAGE_MAP()

CKeyPadDlg::CKeyPadDlg()
    : CXGDialog(IDD, nullptr)
{
}

CKeyPadDlg::~CKeyPadDlg()
{
    FreeImages();
}

void CKeyPadDlg::FreeImages()
{
    // The picture control only shows the bitmaps; they are the dialog's to
    // delete, once the control is gone or before a new run loads its own.
    if (m_normalImage != nullptr)
        ::DeleteObject(m_normalImage);
    if (m_shiftedImage != nullptr)
        ::DeleteObject(m_shiftedImage);
    // Clearing the handles lets this run both before each load and from the destructor without
    // deleting a bitmap twice.
    m_normalImage = nullptr;
    m_shiftedImage = nullptr;
}

// Returns a zero character for an index outside the table.
char CKeyPadDlg::KeyCharacter(int index, int shifted)
{
    if (index < 0 || index >= kKeyCount)
        return '\0';
    return shifted != 0 ? kShifted[index] : kNormal[index];
}

void CKeyPadDlg::GetKeyRect(int layout, int index, int* left, int* top, int* width, int* height)
{
    const KeyRect r = RectOf(layout, index);
    *left = r.left;
    *top = r.top;
    *width = r.width;
    *height = r.height;
}

// All four edges count as part of the key. The gaps between keys are wider than that one pixel, so
// no point belongs to two keys. In landscape the point 50, 60 lies within 44 to 78 and 50 to 72,
// which is 'B', index 1.
int CKeyPadDlg::HitTest(int layout, int x, int y)
{
    for (int i = 0; i < kKeyCount; ++i) {
        const KeyRect r = RectOf(layout, i);
        if (x >= r.left && x <= r.left + r.width && y >= r.top && y <= r.top + r.height)
            return i;
    }
    return -1;
}

// The arguments are kept in members because OnInitDialog and the input handlers use them while
// DoModal runs. Editing changes m_text before the user confirms, so the text counts only when IDOK
// is returned.
int CKeyPadDlg::Run(const CString& text, int numeric, int selectionStart, int selectionEnd, int password)
{
    m_text = text;
    m_numeric = numeric;
    m_selectionStart = selectionStart;
    m_selectionEnd = selectionEnd;
    m_password = password;
    return DoModal();
}

void CKeyPadDlg::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Text(dx, IdEdit, m_text);
}

BOOL CKeyPadDlg::OnInitDialog()
{
    SetCaption("Key Pad");
    SetButtonLayout(0);
    SetHelpTopic("Keypad.htm");
    CXGDialog::OnInitDialog();
    // The registration has to come before LoadBitmap below, which looks the pictures up by their
    // ids.
    RegisterKeyPadImages();

    CKestrelwickApp* app = GetApp();
    if (app != nullptr && app->IsLandscape())
        m_layout = LayoutLandscape;
    else if (app != nullptr && app->IsFullScreen())
        m_layout = LayoutFullScreen;
    else
        m_layout = LayoutPortrait;
    // Both arrays are indexed by m_layout and must keep the order of the layout values 0, 1 and 2.
    const UINT normal[] = { BitmapLandscape, BitmapPortrait, BitmapFullScreen };
    const UINT shifted[] = { BitmapLandscapeShifted, BitmapPortraitShifted, BitmapFullScreenShifted };
    // The same dialog object can be run again, so the bitmaps of the run before are released
    // first.
    FreeImages();
    m_normalImage = ::LoadBitmap(nullptr, MAKEINTRESOURCE(normal[m_layout]));
    m_shiftedImage = ::LoadBitmap(nullptr, MAKEINTRESOURCE(shifted[m_layout]));

    m_picture.SubclassDlgItem(IdPicture, this);
    m_edit.SubclassDlgItem(IdEdit, this);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF orange = RGB(255, 199, 99);
    struct ButtonInfo {
        CToolButton* button;
        UINT id;
        COLORREF color;
    };
    const ButtonInfo buttons[] = { { &m_ok, IdOk, face }, { &m_cancel, IdCancel, face },
        { &m_calculator, IdCalculator, face }, { &m_shiftButton, IdShift, orange },
        { &m_backspace, IdBackspace, orange } };
    for (const ButtonInfo& info : buttons) {
        info.button->SubclassDlgItem(info.id, this);
        info.button->Configure(this, info.id, 0, nullptr, info.id == IdShift, FALSE, 0, FALSE);
        info.button->SetColor(2, info.color, FALSE);
        info.button->SetColor(4, info.color, FALSE);
    }
    m_backspace.SetIconId(IconBackspace);
    m_backspace.SetWindowText("");
    // Outside landscape the calculator button has a single cell of 46 pixels, against two cells in
    // landscape, so it gets the short label.
    if (m_layout != LayoutLandscape)
        m_calculator.SetWindowText("Calc");

    m_shiftButton.SetCheck(FALSE);
    m_shift = 0;
    ShowImage();
    if (m_password != 0)
        m_edit.SetPasswordChar('*');
    UpdateData(FALSE);
    m_edit.SetFocus();
    // The selection is set after UpdateData has put the text in, as setting the text would reset
    // it. An end of -1 selects through to the end.
    m_edit.SetSel(m_selectionStart, m_selectionEnd);
    m_layoutPending = 1;
    // FALSE tells the dialog manager that the focus has been set here; TRUE would let it move the
    // focus to another control.
    return FALSE;
}

void CKeyPadDlg::ShowImage()
{
    if (m_picture.GetSafeHwnd() != nullptr) {
        m_picture.SetBitmap(m_shift != 0 ? m_shiftedImage : m_normalImage);
        m_picture.Invalidate();
        m_picture.UpdateWindow();
    }
}

void CKeyPadDlg::TapAt(int x, int y)
{
    // The rectangles belong to the picture; measure the tap against it.
    CRect picture;
    m_picture.GetWindowRect(&picture);
    ScreenToClient(&picture);
    const POINT origin = ReferenceOrigin(m_layout);
    // Adding the origin turns a position in the picture into reference coordinates. In landscape a
    // tap 10 right of and 35 below the picture's corner becomes 10, 55, which is inside 'A'.
    const int key = HitTest(m_layout, x - picture.left + origin.x, y - picture.top + origin.y);
    if (key >= 0)
        InsertChar(KeyCharacter(key, m_shift));
}

// The reverse of TapAt: a tap at the returned point hits the same key. Only the set now shown is
// searched, so 'a' is found only while SHIFT is on.
bool CKeyPadDlg::GetKeyCentre(char ch, POINT* at) const
{
    if (m_picture.GetSafeHwnd() == nullptr)
        return false;
    for (int i = 0; i < kKeyCount; ++i) {
        if (KeyCharacter(i, m_shift) != ch)
            continue;
        CRect picture;
        m_picture.GetWindowRect(&picture);
        ScreenToClient(&picture);
        const POINT origin = ReferenceOrigin(m_layout);
        const KeyRect r = RectOf(m_layout, i);
        at->x = picture.left - origin.x + r.left + r.width / 2;
        at->y = picture.top - origin.y + r.top + r.height / 2;
        return true;
    }
    return false;
}

// Refreshes m_text first, since the user may also have typed straight into the box. The selection
// is then held within the text: with three characters, 2 to 9 becomes 2 to 3.
void CKeyPadDlg::TakeTextAndSelection(int* start, int* end)
{
    m_edit.GetWindowText(m_text);
    m_edit.GetSel(*start, *end);
    *start = std::max(0, std::min(*start, m_text.GetLength()));
    *end = std::max(*start, std::min(*end, m_text.GetLength()));
}

void CKeyPadDlg::InsertChar(char ch)
{
    // In numeric mode a tap on another key is dropped without changing the text or the selection.
    if (m_numeric != 0 && (ch < '0' || ch > '9'))
        return;
    int start = 0;
    int end = 0;
    TakeTextAndSelection(&start, &end);
    // The character replaces the selection, or goes in at the caret when nothing is selected. With
    // "1234" and 1 to 3 selected, '9' gives "194" and the caret goes to 2.
    m_text = m_text.Left(start) + CString(ch) + m_text.Mid(end);
    m_edit.SetWindowText(m_text);
    m_edit.SetSel(start + 1, start + 1);
    m_edit.SetFocus();
}

void CKeyPadDlg::OnLButtonDown(UINT flags, CPoint point)
{
    TapAt(point.x, point.y);
    CXGDialog::OnLButtonDown(flags, point);
}

// Two quick taps on one key arrive as a press and a double click: the
// second tap is a character of its own.
void CKeyPadDlg::OnLButtonDblClk(UINT flags, CPoint point)
{
    TapAt(point.x, point.y);
    CXGDialog::OnLButtonDblClk(flags, point);
}

void CKeyPadDlg::OnShift()
{
    // SHIFT stays on until it is pressed again; inserting a character does not turn it off.
    m_shift = m_shift != 0 ? 0 : 1;
    m_shiftButton.SetCheck(m_shift != 0 ? TRUE : FALSE);
    ShowImage();
    m_edit.SetFocus();
}

void CKeyPadDlg::OnBackspace()
{
    int start = 0;
    int end = 0;
    TakeTextAndSelection(&start, &end);
    // A selection is removed whole; otherwise the character before the caret goes. With "1234" and
    // the caret at 2 the result is "134" with the caret at 1. At the start of the text nothing is
    // removed.
    if (end > start) {
        m_text = m_text.Left(start) + m_text.Mid(end);
    } else if (start > 0) {
        m_text = m_text.Left(start - 1) + m_text.Mid(start);
        --start;
    }
    m_edit.SetWindowText(m_text);
    m_edit.SetSel(start, start);
    m_edit.SetFocus();
}

// Hands the current text to the calculator and closes the key pad either way: with IDOK and the
// result as the text, or as cancelled when the result is empty.
void CKeyPadDlg::OnCalculator()
{
    m_edit.GetWindowText(m_text);
    CKestrelwickApp* app = GetApp();
    const CString result = app != nullptr ? app->RunCalculator(m_text) : CString();
    if (result.IsEmpty()) {
        EndDialog(IDCANCEL);
        return;
    }
    m_text = result;
    m_edit.SetWindowText(m_text);
    EndDialog(IDOK);
}

// The button has an id of its own and not IDOK, so its click has to be passed on to OnOK; Cancel
// works the same way.
void CKeyPadDlg::OnOkButton()
{
    OnOK();
}

void CKeyPadDlg::OnCancelButton()
{
    OnCancel();
}

BOOL CKeyPadDlg::PreTranslateMessage(MSG* msg)
{
    // Enter confirms (a focused button presses itself) and Escape cancels,
    // whichever control has the focus; neither is a character.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        const HWND focus = ::GetFocus();
        // Only Enter can press a button, and only when a child other than the edit box has the
        // focus. Enter in the edit box confirms the dialog, and Escape cancels it in either case.
        const bool onButton = msg->wParam == VK_RETURN && focus != nullptr && focus != m_edit.GetSafeHwnd()
            && ::IsChild(GetSafeHwnd(), focus);
        if (onButton) {
            ::SendMessage(focus, BM_CLICK, 0, 0);
            return TRUE;
        }
        if (msg->wParam == VK_RETURN)
            OnOkButton();
        else
            OnCancelButton();
        return TRUE;
    }
    // The releases of both keys are swallowed too, since their presses have been dealt with above.
    if (msg->message == WM_KEYUP && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return TRUE;
    // The key pad's own key opens no second key pad.
    if (msg->message == WM_KEYDOWN || msg->message == WM_HOTKEY) {
        CKestrelwickApp* app = GetApp();
        CKeyMap* keys = app != nullptr ? app->GetKeyMap() : nullptr;
        if (keys != nullptr && keys->IsKeyForFunction(CKeyMap::kFunctionKeyPad, static_cast<int>(msg->wParam)))
            return TRUE;
    }
    if (m_numeric != 0 && msg->message == WM_KEYDOWN) {
        // Mode 2 of MapVirtualKey turns the virtual key into its unshifted character. Comparing
        // that character lets digits of the number pad through as well as those of the main row.
        const UINT character = ::MapVirtualKey(static_cast<UINT>(msg->wParam), 2) & 0xFF;
        if (character < '0' || character > '9')
            return TRUE;
    }
    return CXGDialog::PreTranslateMessage(msg);
}

void CKeyPadDlg::OnSize(UINT type, int cx, int cy)
{
    CXGDialog::OnSize(type, cx, cy);
    m_layoutPending = 1;
}

// Places everything on one grid of cells, centred in the client area: 8 by 8 cells in landscape, 5
// by 12 otherwise. Row 0 holds the edit box and the keys start in row 1.
void CKeyPadDlg::LayOut()
{
    CRect client;
    GetClientRect(&client);
    ArrangeFrame(client);
    const bool landscape = m_layout == LayoutLandscape;
    // Cell plus gap must equal the key spacing in RectOf: 35 + 4 = 39 across and 23 + 4 = 27 down
    // in landscape, 46 + 2 = 48 across and 20 or 24 down in the others.
    const int cellWidth = landscape ? 35 : 46;
    const int cellHeight = landscape ? 23 : (m_layout == LayoutFullScreen ? 22 : 18);
    const int gap = landscape ? 4 : 2;
    const int columns = landscape ? 8 : 5;
    const int rows = landscape ? 8 : 12;
    const int gridWidth = columns * cellWidth + (columns - 1) * gap;
    const int gridHeight = rows * cellHeight + (rows - 1) * gap;
    // When the client area is smaller than the grid, the grid starts at the corner instead of at a
    // negative offset.
    const int gx = client.left + std::max(0, (client.Width() - gridWidth) / 2);
    const int gy = client.top + std::max(0, (client.Height() - gridHeight) / 2);
    // Covers the cells from first to last, both included. In landscape cells 0 to 4 run from gx to
    // gx + 4 * 39 + 35, which is 191 pixels.
    auto cells = [&](CWnd& window, int row, int first, int last) {
        const int x = gx + first * (cellWidth + gap);
        const int right = gx + last * (cellWidth + gap) + cellWidth;
        window.MoveWindow(x, gy + row * (cellHeight + gap), right - x, cellHeight);
    };
    if (landscape) {
        cells(m_edit, 0, 0, 4);
        cells(m_backspace, 0, 5, 5);
        cells(m_shiftButton, 0, 6, 7);
        cells(m_ok, 7, 0, 2);
        cells(m_calculator, 7, 3, 4);
        cells(m_cancel, 7, 5, 7);
    } else {
        cells(m_edit, 0, 0, 4);
        cells(m_backspace, 6, 2, 2);
        cells(m_shiftButton, 6, 3, 4);
        cells(m_ok, 11, 0, 1);
        cells(m_calculator, 11, 2, 2);
        cells(m_cancel, 11, 3, 3);
    }
    const SIZE picture = PictureSize(m_layout);
    const int dx = landscape ? 5 : 1;
    // These offsets bring the first key row of the picture onto grid row 1. In landscape 'A' is 50
    // - 20 = 30 below the picture's top, and 30 - 3 = 27 is one row of the grid.
    const int dy = landscape ? 3 : 5;
    // The picture also spans the cells of the edit box and of some buttons, so it goes to the
    // bottom of the window order, beneath them.
    m_picture.SetWindowPos(&CWnd::wndBottom, gx - dx, gy - dy, picture.cx, picture.cy, SWP_NOACTIVATE);
}

void CKeyPadDlg::OnPaint()
{
    // The flag stays set until the controls exist, so the layout is done at the first paint that
    // can do it.
    if (m_layoutPending != 0 && m_edit.GetSafeHwnd() != nullptr) {
        m_layoutPending = 0;
        LayOut();
    }
    CXGDialog::OnPaint();
}
