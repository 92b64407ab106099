// Helpers of the built-in controls and the registration of the built-in
// window classes.
#include "platform/win/impl/ControlKit.h"

#include <algorithm>
#include <mutex>

namespace winimpl {

namespace {

// Registers the built-in window classes a single time per process and supplies what controls share
// while painting and scrolling. EnsureBuiltinClasses drives the registration and goes through
// RegisterGeneric for classes whose only behaviour is DefWindowProc. The font and text helpers
// look the window up with Node on every call and have a fallback for a window that is gone.
// ScrollTarget is pure arithmetic on the bar it is given.
void RegisterGeneric(const char* name, UINT style, int background)
{
    WindowClass c;
    c.name = name;
    c.style = style;
    c.wndProc = &::DefWindowProc;
    c.factory = [] { return MakeWndProcClass(&::DefWindowProc); };
    c.cursor = LoadCursor(nullptr, IDC_ARROW);
    // A negative index means no background brush; zero is a valid system colour, so the test has
    // to be >= 0.
    c.background = background >= 0 ? GetSysColorBrush(background) : nullptr;
    RegisterBuiltinClass(c);
}

} // namespace

void EnsureBuiltinClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterDialogClass();
        RegisterStaticClass();
        RegisterButtonClass();
        RegisterEditClass();
        RegisterListBoxClass();
        RegisterComboBoxClass();
        RegisterScrollBarClass();
        RegisterProgressClass();
        RegisterUpDownClass();
        RegisterToolTipClass();
        RegisterListViewClass();
        RegisterTreeViewClass();
        RegisterMenuClass();
        // The class library's own window classes.
        RegisterGeneric("AfxWnd", CS_DBLCLKS, -1);
        RegisterGeneric("AfxFrameOrView", CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, COLOR_WINDOW);
        RegisterGeneric("AfxControlBar", CS_DBLCLKS, COLOR_BTNFACE);
    });
}

HFONT ControlFont(HWND hwnd)
{
    WindowNode* n = Node(hwnd);
    // A stored handle that no longer resolves to a font falls through to the stock font.
    if (n != nullptr && n->font != nullptr && FontOf(n->font) != nullptr)
        return n->font;
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

HBRUSH ControlColors(HWND hwnd, HDC dc, UINT ctlColorMessage)
{
    HWND parent = GetParent(hwnd);
    HBRUSH b = nullptr;
    // WS_CHILD is tested as well because GetParent returns the owner for a popup.
    if (parent != nullptr && (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD))
        b = reinterpret_cast<HBRUSH>(SendMessage(
            parent, ctlColorMessage, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    if (b == nullptr)
        b = reinterpret_cast<HBRUSH>(::DefWindowProc(
            hwnd, ctlColorMessage, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    return b;
}

HGDIOBJ SelectControlFont(HWND hwnd, HDC dc)
{
    return SelectObject(dc, ControlFont(hwnd));
}

const std::string& NodeText(HWND hwnd)
{
    static const std::string empty;
    WindowNode* n = Node(hwnd);
    // The result refers to the node's own string, so copy it before anything that may change the
    // text or destroy the window.
    return n ? n->text : empty;
}

void SetNodeText(HWND hwnd, const std::string& text)
{
    if (WindowNode* n = Node(hwnd))
        n->text = text;
}

bool HasFocus(HWND hwnd)
{
    return hwnd != nullptr && GetFocus() == hwnd;
}

std::optional<int> ScrollTarget(const SCROLLINFO& bar, UINT code, int line)
{
    const int page = std::max(1, static_cast<int>(bar.nPage));
    switch (code) {
    case SB_LINEUP:
        return bar.nPos - line;
    case SB_LINEDOWN:
        return bar.nPos + line;
    case SB_PAGEUP:
        return bar.nPos - page;
    case SB_PAGEDOWN:
        return bar.nPos + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        return bar.nTrackPos;
    case SB_TOP:
        return 0;
    case SB_BOTTOM:
        return bar.nMax;
    default:
        return std::nullopt;
    }
}

} // namespace winimpl
