/*
 * Offers the screen layouts as a column of buttons and ends with the pressed button's id as the
 * modal answer. One table, kButtons, drives the template, the button set-up and the click
 * handling, so a layout is changed or hidden there. Entry i of the table belongs to slot i of
 * m_buttons, so the table must not outgrow that array's six slots.
 */
#include "shell/SplashDlg.h"

#include "foundation/LoadStr.h"
#include "shell/KestrelwickApp.h"
#include "ui/ToolButton.h"

IMPLEMENT_DYNAMIC(CSplashDlg, CDialog)

namespace {

// One layout choice. The label is a format whose %s takes the product name, with a fallback beside
// its resource id. An entry that is not shown still gets its control, which OnInitDialog hides.
struct LayoutButton {
    UINT id;
    const char* templateText;
    UINT labelId;
    const char* label;
    UINT icon;
    bool shown;
};

const LayoutButton kButtons[] = {
    { 1947, "Desktop/Laptop", 24512, "Run %s Desktop", 2886, true },
    { 1814, "Allegro Data Collector", 24516, "DEMO %s Data Collector (Allegro)", 2884, true },
    { 1816, "Archer Data Collector", 24514, "DEMO %s Data Collector (Archer)", 2885, true },
    { 1151, "Leica RX1250 Data Collector", 24515, "DEMO %s Data Collector (RX1250)", 2895, true },
    { 1815, "Topcon FC-2500 Data Collector", 24511, "DEMO %s Data Collector (FC-2500)", 2959, false },
    { 1817, "Topcon FC-200 Data Collector", 24513, "DEMO %s Data Collector (FC-200)", 2958, false },
};

// The picture on the left, the buttons in a column on the right.
DialogTemplate MakeSplashTemplate()
{
    DialogTemplate t;
    t.id = CSplashDlg::IDD;
    t.cx = 391;
    t.cy = 169;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    t.AddItem("Static", "", CSplashDlg::IdPicture, 7, 7, 150, 155, SS_BITMAP | SS_SUNKEN);
    int y = 7;
    // Shown buttons step down by 39 units: 7, 46, 85 and 124. The last ends at 160, inside the
    // dialog height of 169. A hidden one takes no place in the column.
    for (const LayoutButton& b : kButtons) {
        t.AddItem("Button", b.templateText, b.id, 165, b.shown ? y : 7, 219, 36, WS_TABSTOP | BS_PUSHBUTTON);
        if (b.shown)
            y += 39;
    }
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeSplashTemplate);

} // namespace

CSplashDlg::CSplashDlg(CWnd* parent)
    : CDialog(IDD, parent)
{
}

CSplashDlg::~CSplashDlg()
{
    // The dialog owns the button objects; a slot left null by a failed set-up is harmless to
    // delete.
    for (CToolButton*& button : m_buttons) {
        delete button;
        button = nullptr;
    }
}

BOOL CSplashDlg::OnInitDialog()
{
    const CString product = LoadStr(21958, "Kestrelwick");
    SetWindowText(product + " 4.3.2.0");
    CDialog::OnInitDialog();
    for (size_t i = 0; i < sizeof kButtons / sizeof kButtons[0]; ++i) {
        const LayoutButton& b = kButtons[i];
        auto* button = new CToolButton;
        // Without its control the object is dropped and the slot stays null, while the remaining
        // buttons are still set up.
        if (!button->SubclassDlgItem(b.id, this)) {
            delete button;
            continue;
        }
        m_buttons[i] = button;
        button->Configure(this, b.id, b.icon, nullptr, FALSE, TRUE, 14, TRUE);
        CString label;
        label.Format(LoadFormatStr(b.labelId, b.label), static_cast<const char*>(product));
        button->SetWindowText(label);
        if (!b.shown)
            button->ShowWindow(SW_HIDE);
    }
    if (CStatic* picture = static_cast<CStatic*>(GetDlgItem(IdPicture))) {
        if (HBITMAP bitmap = ::LoadBitmap(AfxGetResourceHandle(), MAKEINTRESOURCE(IdBitmap)))
            picture->SetBitmap(bitmap);
    }
    if (HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IdIcon))) {
        SetIcon(icon, TRUE);
        SetIcon(icon, FALSE);
    }
    // Centred on the screen at its own size.
    CRect window;
    GetWindowRect(&window);
    const int x = (::GetSystemMetrics(SM_CXSCREEN) - window.Width()) / 2;
    const int y = (::GetSystemMetrics(SM_CYSCREEN) - window.Height()) / 2;
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
}

BOOL CSplashDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // BN_CLICKED is 0, the same code that comes with Enter and Escape, so IDOK and IDCANCEL pass
    // this test too; they match no table entry and go on to CDialog.
    if (HIWORD(wParam) == BN_CLICKED) {
        // Tested ahead of the table so that the virtual OnDesktop gets the desktop button.
        if (id == CKestrelwickApp::kLayoutDesktop) {
            OnDesktop();
            return TRUE;
        }
        for (const LayoutButton& b : kButtons)
            if (b.id == id) {
                EndDialog(static_cast<int>(id));
                return TRUE;
            }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CSplashDlg::OnDesktop()
{
    EndDialog(CKestrelwickApp::kLayoutDesktop);
}
