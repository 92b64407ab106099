// Rendering windows to PNG files: what a reviewer looks at without a
// display. The demo dialog holds one control of every kind.
#include "WinTestSupport.h"

#include <cairo.h>

#include <functional>

namespace kw_render_test {

// Control ids count up from kName = 1101 in the order listed, so kIcon is 1119; a new name in the
// middle shifts the ones after it.
enum : UINT {
    kDemo = 9101,
    kName = 1101,
    kNotes,
    kReadOnly,
    kPassword,
    kNumber,
    kCheck,
    // The two radio ids must stay next to each other, because CheckRadioButton clears the whole id
    // range between them before checking one.
    kRadioA,
    kRadioB,
    kGroup,
    kDropList,
    kDropDown,
    kList,
    kReport,
    kTree,
    kScroll,
    kSpinBuddy,
    kSpin,
    kProgress,
    kIcon,
};

// A program icon of the resource table: a surveyor's target.
void PaintTarget(HDC dc, int w, int h)
{
    CDC* cdc = CDC::FromHandle(dc);
    CBrush red(RGB(200, 30, 30)), white(RGB(255, 255, 255));
    // A null pen draws no outline, so each ellipse is pure fill.
    CPen none(PS_NULL, 0, RGB(0, 0, 0));
    CPen* oldPen = cdc->SelectObject(&none);
    CBrush* oldBrush = cdc->SelectObject(&red);
    cdc->Ellipse(0, 0, w, h);
    cdc->SelectObject(&white);
    // At 32 by 32 the white disc spans 8 to 24 inside the red one, and the red dot on top spans 13
    // to 19.
    cdc->Ellipse(w / 4, h / 4, w - w / 4, h - h / 4);
    cdc->SelectObject(&red);
    cdc->Ellipse(w / 2 - 3, h / 2 - 3, w / 2 + 3, h / 2 + 3);
    // The old pen and brush go back before the local ones are destroyed, since a GDI object must
    // not be deleted while a device context still has it selected.
    cdc->SelectObject(oldPen);
    cdc->SelectObject(oldBrush);
}

DialogTemplate MakeDemo()
{
    // The number has to match the text "#9150" of the SS_ICON static below, which is how that
    // control names its picture.
    RegisterIconResource(9150, 32, 32, &PaintTarget);
    DialogTemplate t;
    t.id = kDemo;
    // The size leaves a margin of 7 beyond the Cancel button, which ends at 273 + 50 = 323 and 209
    // + 14 = 223.
    t.cx = 330;
    t.cy = 230;
    t.caption = "Every control";
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    // Appends one control and makes it visible. The order of the calls matters: it sets the tab
    // order, the extent of the radio group and which control the spin button takes as its buddy.
    auto add = [&](const char* cls, const char* text, UINT id, int x, int y, int cx, int cy, DWORD style,
                   DWORD ex = 0) {
        DialogItemTemplate i;
        i.className = cls;
        i.text = text;
        i.id = id;
        i.x = x;
        i.y = y;
        i.cx = cx;
        i.cy = cy;
        i.style = style | WS_VISIBLE;
        i.exStyle = ex;
        t.items.push_back(i);
    };
    add("Static", "Name:", 0xFFFF, 7, 9, 30, 8, SS_LEFT);
    add("Edit", "Station 12+50", kName, 40, 7, 90, 14, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
    add("Static", "#9150", kIcon, 140, 5, 20, 20, SS_ICON);
    add("Edit", "First line\r\nSecond line\r\nThird line", kNotes, 7, 25, 123, 36,
        WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | ES_WANTRETURN, WS_EX_CLIENTEDGE);
    add("Edit", "read only", kReadOnly, 7, 65, 60, 14, ES_READONLY, WS_EX_CLIENTEDGE);
    add("Edit", "secret", kPassword, 70, 65, 60, 14, WS_TABSTOP | ES_PASSWORD, WS_EX_CLIENTEDGE);
    add("Button", "Options", kGroup, 7, 84, 123, 52, BS_GROUPBOX);
    add("Button", "Show grid", kCheck, 14, 96, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
    // WS_GROUP opens the radio group here and the next WS_GROUP, on OK, closes it; checking Metres
    // or Feet therefore clears the other. Feet has no tab stop, as arrow keys move within a group.
    add("Button", "Metres", kRadioA, 14, 108, 50, 10, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP);
    add("Button", "Feet", kRadioB, 14, 120, 50, 10, BS_AUTORADIOBUTTON);
    // For a combo box the height of 80 includes the dropped list, not just the closed field.
    add("ComboBox", "", kDropList, 7, 142, 123, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    add("ComboBox", "", kDropDown, 7, 160, 123, 80, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP);
    add("ListBox", "", kList, 7, 178, 60, 44, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE);
    add("Edit", "5", kSpinBuddy, 72, 178, 40, 14, WS_TABSTOP | ES_NUMBER, WS_EX_CLIENTEDGE);
    // UDS_AUTOBUDDY takes the control just before this one, so the kSpinBuddy edit must stay
    // directly above. UDS_SETBUDDYINT then writes the position into that edit.
    add("msctls_updown32", "", kSpin, 112, 178, 11, 14,
        UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS);
    add("msctls_progress32", "", kProgress, 72, 198, 58, 10, 0, WS_EX_STATICEDGE);
    add("ScrollBar", "", kScroll, 72, 212, 58, 10, SBS_HORZ);
    add("SysListView32", "", kReport, 140, 28, 183, 80, LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP,
        WS_EX_CLIENTEDGE);
    add("SysTreeView32", "", kTree, 140, 112, 183, 90,
        TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_TABSTOP, WS_EX_CLIENTEDGE);
    add("Button", "OK", IDOK, 216, 209, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP);
    add("Button", "Cancel", IDCANCEL, 273, 209, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}
// Ties the template to kDemo, the id that DemoDialog hands to CDialog and the test hands to
// Create.
KW_REGISTER_DIALOG_TEMPLATE(MakeDemo);

// Gives the template's controls fixed contents and selections, so that the rendered picture has
// something to show in each of them and the pixel checks know what to expect.
class DemoDialog : public CDialog {
public:
    DemoDialog()
        : CDialog(kDemo)
    {
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        CheckDlgButton(kCheck, BST_CHECKED);
        CheckRadioButton(kRadioA, kRadioB, kRadioA);
        auto* drop = static_cast<CComboBox*>(GetDlgItem(kDropList));
        for (const char* s : { "Total station", "GNSS receiver", "Level" })
            drop->AddString(s);
        // The list is unsorted, so index 1 is the second string added, "GNSS receiver".
        drop->SetCurSel(1);
        auto* combo = static_cast<CComboBox*>(GetDlgItem(kDropDown));
        for (const char* s : { "Pine", "Ash", "Oak" })
            combo->AddString(s);
        // "Birch" is not among the list's entries: CBS_DROPDOWN has an edit field that takes free
        // text. The list itself is sorted by CBS_SORT to Ash, Oak, Pine.
        combo->SetWindowText("Birch");
        auto* list = static_cast<CListBox*>(GetDlgItem(kList));
        for (const char* s : { "CP1", "CP2", "CP3", "CP4", "CP5" })
            list->AddString(s);
        list->SetCurSel(2);
        // The range comes before the position, so that 60 is measured against 0 to 100; the render
        // test probes both ends of the bar for this 60 %.
        SendDlgItemMessage(kProgress, PBM_SETRANGE32, 0, 100);
        SendDlgItemMessage(kProgress, PBM_SETPOS, 60, 0);
        // Range 0 to 100, page 20, position 30. With a page that size the furthest position is 100
        // - 20 + 1 = 81.
        SCROLLINFO si { sizeof si, SIF_ALL, 0, 100, 20, 30, 0 };
        ::SetScrollInfo(GetDlgItem(kScroll)->m_hWnd, SB_CTL, &si, TRUE);
        SendDlgItemMessage(kSpin, UDM_SETRANGE32, 0, 10);
        SendDlgItemMessage(kSpin, UDM_SETPOS32, 0, 5);
        // Attaches the member to the list view the template has already created; the calls on
        // report below need that window.
        report.SubclassDlgItem(kReport, this);
        report.InsertColumn(0, "Point", LVCFMT_LEFT, 60);
        report.InsertColumn(1, "North", LVCFMT_RIGHT, 60);
        report.InsertColumn(2, "East", LVCFMT_RIGHT, 60);
        const char* rows[][3] = { { "100", "5000.000", "2000.000" }, { "101", "5012.345", "2003.210" },
            { "102", "4998.100", "2010.750" } };
        // InsertItem creates the row with its column 0 text, and only then can SetItemText fill
        // columns 1 and 2.
        for (int i = 0; i < 3; ++i) {
            report.InsertItem(i, rows[i][0]);
            report.SetItemText(i, 1, rows[i][1]);
            report.SetItemText(i, 2, rows[i][2]);
        }
        report.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
        // Selects the row of point 101. LVS_SHOWSELALWAYS in the template keeps the selection
        // visible although the test puts the focus in the name field.
        report.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        tree.SubclassDlgItem(kTree, this);
        HTREEITEM root = tree.InsertItem("My Computer");
        HTREEITEM drive = tree.InsertItem("Drive C:", root);
        tree.InsertItem("Data", drive);
        HTREEITEM jobs = tree.InsertItem("Jobs", drive);
        tree.InsertItem("Site A", jobs);
        tree.InsertItem("Drive D:", root);
        // Expanding comes after the children are inserted, as an item without children has nothing
        // to expand. Jobs stays collapsed, so "Site A" is hidden while Jobs itself can be seen
        // selected and bold.
        tree.Expand(root, TVE_EXPAND);
        tree.Expand(drive, TVE_EXPAND);
        tree.SelectItem(jobs);
        tree.SetItemState(jobs, TVIS_BOLD, TVIS_BOLD);
        // TRUE leaves the first focus to the dialog; the test moves it to kName later.
        return TRUE;
    }
    CListCtrl report;
    CTreeCtrl tree;
};

// These tests read their PNG back, so they write it whatever the
// environment says.
class RenderTest : public WinTest {
protected:
    void SetUp() override
    {
        WinTest::SetUp();
        // The setting is read before it is overwritten, so TearDown can put it back for tests
        // outside this fixture.
        wasWriting_ = UiPngWriting();
        UiSetPngWriting(true);
    }
    void TearDown() override
    {
        UiSetPngWriting(wasWriting_);
        WinTest::TearDown();
    }

private:
    bool wasWriting_ = false;
};

// Reads a PNG back: its size and a pixel.
struct Png {
    // On failure cairo returns a surface in an error state rather than null, so Ok() can ask for
    // its status and the destructor can release it either way.
    explicit Png(const std::string& path) { s = cairo_image_surface_create_from_png(path.c_str()); }
    ~Png() { cairo_surface_destroy(s); }
    bool Ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(s); }
    int Height() const { return cairo_image_surface_get_height(s); }
    // Call only after Ok() and with a point inside the image, as nothing is checked here. The
    // stride counts bytes, so it is added before the cast. The pixel word has red in bits 16 to
    // 23, COLORREF has it in the low byte: 0xFFC81E1E becomes RGB(200, 30, 30).
    COLORREF At(int x, int y)
    {
        cairo_surface_flush(s);
        uint32_t p = reinterpret_cast<uint32_t*>(
            cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s))[x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    cairo_surface_t* s;
};

TEST_F(RenderTest, DemoDialogWithEveryControlRendersToPng)
{
    DemoDialog dlg;
    ASSERT_TRUE(dlg.Create(kDemo));
    // Away from the screen's origin, screen and window coordinates differ, which the subtraction
    // of wr below relies on being handled.
    dlg.SetWindowPos(nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg.ShowWindow(SW_SHOW);
    dlg.GetDlgItem(kName)->SetFocus();
    UiPumpUntilIdle();
    std::string path = TestOutputPath("win_demo_dialog.png");
    ASSERT_TRUE(UiRenderWindowToPng(dlg.m_hWnd, path.c_str()));
    Png png(path);
    ASSERT_TRUE(png.Ok());
    RECT wr = WindowRectOf(dlg.m_hWnd);
    EXPECT_EQ(png.Width(), wr.right - wr.left);
    EXPECT_EQ(png.Height(), wr.bottom - wr.top);
    // The dialog face shows between the controls.
    EXPECT_EQ(UiRenderedPixel(dlg.m_hWnd, 2, 2), GetSysColor(COLOR_BTNFACE));
    RECT client = ClientRectOf(dlg.m_hWnd);
    POINT o { 0, 0 };
    ClientToScreen(dlg.m_hWnd, &o);
    // The PNG begins at the window's outer corner, frame and caption included. The client point
    // (2, bottom - 2) is therefore shifted by the client origin less the window's corner.
    EXPECT_EQ(png.At(o.x - wr.left + 2, o.y - wr.top + client.bottom - 2), GetSysColor(COLOR_BTNFACE));
    // The caption of the active dialog is in the active caption colour at its left end.
    EXPECT_EQ(png.At(5, 5), GetSysColor(COLOR_ACTIVECAPTION));
    // The edit box is white inside; the progress bar is filled 60 % with the highlight colour.
    RECT edit = RectInParent(dlg.GetDlgItem(kName)->m_hWnd, dlg.m_hWnd);
    // Four pixels in from the lower right corner clears the sunken edge and the left-aligned text.
    EXPECT_EQ(UiRenderedPixel(dlg.m_hWnd, edit.right - 4, edit.bottom - 4), GetSysColor(COLOR_WINDOW));
    RECT bar = RectInParent(dlg.GetDlgItem(kProgress)->m_hWnd, dlg.m_hWnd);
    int mid = (bar.top + bar.bottom) / 2;
    EXPECT_EQ(UiRenderedPixel(dlg.m_hWnd, bar.left + 4, mid), GetSysColor(COLOR_HIGHLIGHT));
    // At 60 % the fill ends well short of the right end, so this point still has the unfilled
    // colour.
    EXPECT_EQ(UiRenderedPixel(dlg.m_hWnd, bar.right - 4, mid), GetSysColor(COLOR_BTNFACE));
}

// Red covers 0 to 100 and blue 50 to 150 on both axes: (20, 20) is red alone, (75, 75) lies in the
// overlap and tells which is on top, and (300, 300) is bare desktop.
TEST_F(RenderTest, ScreenShowsWindowsInZOrder)
{
    // Class brushes live as long as their class, which is the whole run.
    static HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    static HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    CWnd back, front;
    ASSERT_TRUE(back.CreateEx(0, AfxRegisterWndClass(0, nullptr, red), "",
        WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    ASSERT_TRUE(front.CreateEx(0, AfxRegisterWndClass(0, nullptr, blue), "",
        WS_POPUP | WS_VISIBLE, 50, 50, 100, 100, nullptr, nullptr));
    UiPumpUntilIdle();
    std::string path = TestOutputPath("win_screen.png");
    ASSERT_TRUE(UiRenderScreenToPng(path.c_str()));
    Png png(path);
    ASSERT_TRUE(png.Ok());
    // The width of the headless screen that the fixture sets up.
    EXPECT_EQ(png.Width(), 1024);
    EXPECT_EQ(png.At(20, 20), RGB(255, 0, 0));
    EXPECT_EQ(png.At(75, 75), RGB(0, 0, 255));
    EXPECT_EQ(png.At(300, 300), GetSysColor(COLOR_DESKTOP));
    // Only the order changes, neither place nor size, and nothing is pumped before the next
    // picture is taken.
    back.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ASSERT_TRUE(UiRenderScreenToPng(path.c_str()));
    Png again(path);
    EXPECT_EQ(again.At(75, 75), RGB(255, 0, 0));
    // The windows go while their C++ objects still exist; TearDown runs after both have left
    // scope.
    back.DestroyWindow();
    front.DestroyWindow();
}

// Whatever way a window came to stand where it stands (drawn, grown or
// shown without a redraw, minimized, raised), the window a click goes to
// is the one the screen shows at that point: the red window below, the
// blue one above (its button-face margin where it grew), or none on the
// desktop. Checked before any pump where the case leaves one to come.
TEST_F(RenderTest, AClickGoesToTheWindowDrawnWhereItLands)
{
    static HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    static HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    struct StackCase {
        const char* name;
        std::function<void(CWnd& back, CWnd& front)> act;
    };
    const UINT still = SWP_NOZORDER | SWP_NOACTIVATE;
    const StackCase cases[] = {
        { "both drawn", [](CWnd&, CWnd&) { UiPumpUntilIdle(); } },
        { "the upper one grown without a redraw",
            [&](CWnd&, CWnd& front) { front.SetWindowPos(nullptr, 50, 50, 150, 150, still | SWP_NOREDRAW); } },
        { "the upper one grown by MoveWindow, not repainted yet",
            [](CWnd&, CWnd& front) { front.MoveWindow(40, 40, 160, 160, FALSE); } },
        { "the upper one minimized",
            [](CWnd&, CWnd& front) {
                front.ShowWindow(SW_MINIMIZE);
                UiPumpUntilIdle();
            } },
        { "the upper one shown again without a redraw",
            [&](CWnd&, CWnd& front) {
                front.ShowWindow(SW_HIDE);
                UiPumpUntilIdle();
                // Shows the window without asking for a repaint, after the pump has dealt with the
                // area it uncovered.
                front.SetWindowPos(nullptr, 0, 0, 0, 0, still | SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW | SWP_SHOWWINDOW);
            } },
        { "the upper one shown again by its style",
            [](CWnd&, CWnd& front) {
                front.ShowWindow(SW_HIDE);
                UiPumpUntilIdle();
                // Sets the visible bit directly, without going through ShowWindow.
                front.ModifyStyle(0, WS_VISIBLE);
            } },
        { "the lower one raised",
            [](CWnd& back, CWnd&) {
                back.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                UiPumpUntilIdle();
            } },
    };
    // At the start these are red, overlap, blue, desktop, desktop, desktop. The points at 160 and
    // 190 are reached only when blue grows, to 50 + 150 = 200 or 40 + 160 = 200.
    const POINT probes[] = { { 20, 20 }, { 75, 75 }, { 120, 120 }, { 160, 160 }, { 190, 190 }, { 300, 300 } };
    const std::string path = TestOutputPath("win_screen_stack.png");
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.name);
        CWnd back, front;
        ASSERT_TRUE(back.CreateEx(0, AfxRegisterWndClass(0, nullptr, red), "", WS_POPUP | WS_VISIBLE, 0, 0, 100,
            100, nullptr, nullptr));
        ASSERT_TRUE(front.CreateEx(0, AfxRegisterWndClass(0, nullptr, blue), "", WS_POPUP | WS_VISIBLE, 50, 50,
            100, 100, nullptr, nullptr));
        UiPumpUntilIdle();
        c.act(back, front);
        ASSERT_TRUE(UiRenderScreenToPng(path.c_str()));
        Png screen(path);
        ASSERT_TRUE(screen.Ok());
        for (const POINT& p : probes) {
            const COLORREF shown = screen.At(p.x, p.y);
            // A colour that is neither red nor the desktop's counts as the upper window, which
            // takes in both its blue and its unpainted margin. This needs a desktop colour
            // distinct from those.
            const HWND drawn = shown == RGB(255, 0, 0) ? back.m_hWnd
                : shown == GetSysColor(COLOR_DESKTOP) ? nullptr
                                                      : front.m_hWnd;
            EXPECT_EQ(::WindowFromPoint(p), drawn) << p.x << "," << p.y << " shows " << std::hex << shown;
        }
        back.DestroyWindow();
        front.DestroyWindow();
        // Settles the destruction before the next case creates its own pair.
        UiPumpUntilIdle();
    }
}

} // namespace kw_render_test
using namespace kw_render_test;
