// The dialog manager: templates in dialog units, creating a dialog and its
// controls, the dialog window class, keyboard navigation (Tab, arrows,
// Enter, Escape) and the plain dialog-item functions.
#include "platform/win/DialogTemplate.h"
#include "platform/win/impl/ControlKit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace winimpl {

namespace {

// Makes a push button the default one or an ordinary one; its other style
// bits (BS_NOTIFY, alignment) stay.
void SetPushKind(HWND button, DWORD kind)
{
    // The mask keeps only bits 4 to 15, so the window styles in the upper half and the old button
    // kind drop out. With BS_NOTIFY set, 0x50014001 becomes 0x4000 for BS_PUSHBUTTON. TRUE asks
    // the button to redraw.
    DWORD style = static_cast<DWORD>(GetWindowLong(button, GWL_STYLE));
    SendMessage(button, BM_SETSTYLE, (style & 0xFFF0u) | kind, TRUE);
}

// A function-local static is built on first use, so a registrar running during static
// initialisation in another source file finds the mutex ready.
std::mutex& TemplatesMutex()
{
    static std::mutex m;
    return m;
}

// Templates by id, built on first use like the mutex. Callers hold TemplatesMutex() while they
// touch the map.
std::map<UINT, DialogTemplate>& Templates()
{
    static std::map<UINT, DialogTemplate> t;
    return t;
}

// A window counts as a dialog once it has dialog state attached, whatever its window class is.
bool IsDialogNode(const WindowNode* n)
{
    return n != nullptr && n->dialog != nullptr;
}

// The search starts at the parent, so a dialog is not its own result; a nested dialog yields the
// one around it. Null means no dialog encloses the window.
WindowNode* DialogOf(WindowNode* n)
{
    for (WindowNode* p = n ? n->parent : nullptr; p != nullptr; p = p->parent)
        if (IsDialogNode(p))
            return p;
    return nullptr;
}

// Looks at the control's own style only. A hidden or disabled container is dealt with in
// CollectControls, which does not descend into it.
bool IsTabCandidate(const WindowNode* c)
{
    return (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED) && !c->destroyed;
}

// Controls in tab order: children in Z order, descending into children
// that hold controls of their own (WS_EX_CONTROLPARENT or DS_CONTROL).
void CollectControls(WindowNode* parent, std::vector<WindowNode*>& out)
{
    for (WindowNode* c : parent->children) {
        if (c->destroyed)
            continue;
        // The container itself is not listed, only the controls in it. If it is hidden or
        // disabled, its whole subtree drops out of navigation.
        if ((c->exStyle & WS_EX_CONTROLPARENT) || (IsDialogNode(c) && (c->style & DS_CONTROL))) {
            if (IsTabCandidate(c))
                CollectControls(c, out);
            continue;
        }
        // Hidden and disabled controls stay in the list on purpose: their WS_GROUP bits still mark
        // group borders for GroupAround. Callers filter with IsTabCandidate.
        out.push_back(c);
    }
}

// The group of control `i`: from a WS_GROUP control up to the next one
// (start included, end excluded).
std::pair<size_t, size_t> GroupAround(const std::vector<WindowNode*>& all, size_t i)
{
    // `i` must be a valid index. With WS_GROUP on controls 0 and 3 of five, i = 1 gives {0, 3} and
    // i = 3 gives {3, 5}. Without a WS_GROUP before it, the group begins at 0.
    size_t start = i;
    while (start > 0 && !(all[start]->style & WS_GROUP))
        --start;
    size_t end = i + 1;
    while (end < all.size() && !(all[end]->style & WS_GROUP))
        ++end;
    return { start, end };
}

// The control is asked through WM_GETDLGCODE instead of comparing class names, so a custom control
// that answers DLGC_RADIOBUTTON takes part as well.
bool IsRadio(const WindowNode* c)
{
    return (SendMessage(c->hwnd, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
}

// Either bit marks a push button: one says it is the default now, the other that it could become
// so.
bool IsPushButtonCode(UINT code)
{
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// The question goes through a message, so a dialog procedure can answer it. The reply holds the id
// in the low word and DC_HASDEFID in the high word. The result is also null when no control has
// that id.
HWND DefaultButton(HWND dlg)
{
    DWORD d = static_cast<DWORD>(SendMessage(dlg, DM_GETDEFID, 0, 0));
    if (HIWORD(d) != DC_HASDEFID)
        return nullptr;
    return GetDlgItem(dlg, LOWORD(d));
}

// A range of 0 to -1 selects the whole text. Controls without DLGC_HASSETSEL are left alone, as
// EM_SETSEL means nothing to them.
void SelectAllIfEdit(HWND hwnd)
{
    if (hwnd == nullptr)
        return;
    if (SendMessage(hwnd, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessage(hwnd, EM_SETSEL, 0, -1);
}

// Set while DefDlgProc runs the default handling without the dialog procedure.
thread_local bool t_defDlgProc = false;

// Window procedure of the "#32770" class. Each message goes to the dialog procedure first, and the
// switch below supplies the default when that procedure is absent, declines, or is being skipped
// for DefDlgProc.
class DialogClass : public ClassProc {
public:
    LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        WindowNode* n = Node(hwnd);
        if (n == nullptr)
            return 0;
        DialogState* ds = n->dialog.get();
        // Only this call skips the dialog procedure, not the messages it sends.
        bool skipDialogProc = t_defDlgProc;
        // Cleared before anything else is sent, so that messages raised by the default handling,
        // such as WM_COMMAND from WM_CLOSE, reach the dialog procedure again.
        t_defDlgProc = false;
        if (ds != nullptr && ds->dialogProc != nullptr && !skipDialogProc) {
            // Reset before the call, so that a procedure which returns TRUE without storing a
            // result answers 0 and not the value left by an earlier message.
            n->msgResult = 0;
            INT_PTR handled = ds->dialogProc(hwnd, msg, wParam, lParam);
            if (handled) {
                // For these messages the procedure's return value is itself the answer: a brush
                // for the WM_CTLCOLOR family, the focus flag for WM_INITDIALOG. For the others a
                // nonzero return only means "handled", and the answer is in msgResult.
                if ((msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_INITDIALOG
                    || msg == WM_QUERYDRAGICON_ || msg == WM_VKEYTOITEM_)
                    return handled;
                return n->msgResult;
            }
        }
        switch (msg) {
        case WM_ERASEBKGND: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            // The dialog sends the colour question to itself, which gives the dialog procedure a
            // chance to choose the background brush. Without one the button face colour is used.
            HBRUSH b = reinterpret_cast<HBRUSH>(
                SendMessage(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
            if (b == nullptr)
                b = GetSysColorBrush(COLOR_BTNFACE);
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(dc, &r, b);
            // A nonzero answer tells the sender that the background has been erased.
            return 1;
        }
        // Closing is turned into a press of Cancel; the window is not destroyed here, that is up
        // to whoever handles the command. A disabled Cancel button blocks closing, while a missing
        // one does not: the command then carries a null control handle.
        case WM_CLOSE: {
            HWND cancel = GetDlgItem(hwnd, IDCANCEL);
            if (cancel != nullptr && !IsWindowEnabled(cancel)) {
                MessageBeep(0);
                return 0;
            }
            SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
            return 0;
        }
        // The dialog window does not keep the focus for itself but passes it on to a control.
        case WM_SETFOCUS:
            RestoreFocus(n);
            return 0;
        case WM_ACTIVATE:
            // On deactivation the focused control is remembered. On activation the focus moves
            // only if it is not already inside the dialog, so a control that was just clicked
            // keeps it.
            if (LOWORD(wParam) == WA_INACTIVE) {
                SaveFocus(n);
            } else {
                WindowNode* f = Node(GetFocus());
                if (f == nullptr || !IsDescendant(n, f))
                    RestoreFocus(n);
            }
            return 0;
        case WM_SHOWWINDOW:
            if (!wParam)
                SaveFocus(n);
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case DM_GETDEFID:
            return ds ? MAKELONG(ds->defId, DC_HASDEFID) : 0;
        // Changes the stored id and moves the default look. The old button is demoted only if it
        // reports itself as default, and the new one promoted only if it reports an ordinary push
        // button, so an id that belongs to another kind of control changes no styles.
        case DM_SETDEFID: {
            if (ds == nullptr)
                return FALSE;
            HWND old = GetDlgItem(hwnd, static_cast<int>(ds->defId));
            ds->defId = static_cast<UINT>(wParam);
            if (old != nullptr && (SendMessage(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
                SetPushKind(old, BS_PUSHBUTTON);
            HWND now = GetDlgItem(hwnd, static_cast<int>(wParam));
            if (now != nullptr && (SendMessage(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
                SetPushKind(now, BS_DEFPUSHBUTTON);
            return TRUE;
        }
        case WM_NEXTDLGCTL: {
            HWND target;
            // lParam decides how wParam is read: nonzero makes it the handle of the control to
            // focus, zero makes it a direction, where nonzero means backwards.
            if (lParam)
                target = reinterpret_cast<HWND>(wParam);
            else
                target = GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
            if (target != nullptr) {
                SetFocus(target);
                SelectAllIfEdit(target);
            }
            return 0;
        }
        // Only remembers the font. The controls are not told; CreateDialogFromTemplate sends each
        // of them its own WM_SETFONT.
        case WM_SETFONT:
            if (ds != nullptr)
                ds->font = reinterpret_cast<HFONT>(wParam);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(ds ? ds->font : nullptr);
        case WM_GETDLGCODE:
            return 0;
        case WM_NCDESTROY:
            // Only a font the dialog owns is deleted. The field is cleared first, so that
            // WM_GETFONT cannot hand out a dead handle.
            if (ds != nullptr && ds->ownsFont && ds->font != nullptr) {
                HFONT f = ds->font;
                ds->font = nullptr;
                // Controls may still hold the font until they are gone.
                DeleteObject(f);
            }
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    }

private:
    static constexpr UINT WM_QUERYDRAGICON_ = 0x0037;
    static constexpr UINT WM_VKEYTOITEM_ = 0x002E;

    // Focus on the dialog itself or outside it is ignored, so the last control that had it inside
    // stays remembered.
    static void SaveFocus(WindowNode* n)
    {
        WindowNode* f = Node(GetFocus());
        if (f != nullptr && f != n && IsDescendant(n, f) && n->dialog)
            n->dialog->lastFocus = f->hwnd;
    }

    static void RestoreFocus(WindowNode* n)
    {
        // The remembered handle is checked afresh, because the control may have been destroyed,
        // hidden or disabled since it was saved. The fallback is the first tab stop; with no stop
        // at all the focus stays where it is.
        HWND target = nullptr;
        if (n->dialog && IsWindow(n->dialog->lastFocus) && IsChild(n->hwnd, n->dialog->lastFocus)
            && IsWindowVisible(n->dialog->lastFocus) && IsWindowEnabled(n->dialog->lastFocus))
            target = n->dialog->lastFocus;
        if (target == nullptr)
            target = GetNextDlgTabItem(n->hwnd, nullptr, FALSE);
        if (target != nullptr && target != GetFocus())
            SetFocus(target);
    }
};

// A window for a control whose class nobody registered (a custom control
// of a layer that is not there): it keeps its place and draws a frame.
LRESULT CALLBACK PlaceholderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // BeginPaint and EndPaint must bracket the drawing even here: they validate the update region,
    // and without that WM_PAINT would keep coming back.
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
        FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Four horizontal units make one average character width. MulDiv rounds to the nearest pixel: with
// a base width of 6, 50 units are 75 pixels and 7 units (10.5) become 11.
int DialogUnitsX(int v, SIZE base)
{
    return MulDiv(v, base.cx, 4);
}
// Eight vertical units make one character height. With a base height of 13, 14 units are 22.75 and
// become 23 pixels.
int DialogUnitsY(int v, SIZE base)
{
    return MulDiv(v, base.cy, 8);
}

} // namespace

void RegisterDialogClass()
{
    WindowClass dlg;
    dlg.name = "#32770";
    dlg.style = CS_DBLCLKS | CS_SAVEBITS;
    dlg.factory = [] { return std::make_unique<DialogClass>(); };
    dlg.cursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterBuiltinClass(dlg);

    // Must be registered along with the dialog class, since CreateDialogFromTemplate falls back on
    // this name for a control class it cannot find.
    WindowClass ph;
    ph.name = "KwPlaceholder";
    ph.wndProc = &PlaceholderProc;
    ph.factory = [] { return MakeWndProcClass(&PlaceholderProc); };
    RegisterBuiltinClass(ph);
}

// Keeps the default-button look in step with the focus. It only changes button styles; the id
// stored by DM_SETDEFID stays, so the look can return to that button later.
void OnDialogFocusChanged(HWND newFocus)
{
    WindowNode* f = Node(newFocus);
    WindowNode* dlg = DialogOf(f);
    // Only direct children of the dialog take part. When the focus goes to a control inside a
    // nested container, the buttons keep their current look.
    if (dlg == nullptr || f->parent != dlg)
        return;
    HWND hdlg = dlg->hwnd;
    HWND defBtn = DefaultButton(hdlg);
    UINT code = static_cast<UINT>(SendMessage(newFocus, WM_GETDLGCODE, 0, 0));
    // The handles are copied first because the messages sent below run other code, which may
    // change the child list. That is also why each handle is tested with IsWindow again.
    std::vector<HWND> buttons;
    for (WindowNode* c : dlg->children)
        buttons.push_back(c->hwnd);
    // A focused push button takes over the default look, so every other direct child that shows it
    // loses it first. Two buttons would otherwise look like the target of Enter.
    if (IsPushButtonCode(code)) {
        for (HWND b : buttons)
            if (b != newFocus && IsWindow(b) && (SendMessage(b, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
                SetPushKind(b, BS_PUSHBUTTON);
        if (code & DLGC_UNDEFPUSHBUTTON)
            SetPushKind(newFocus, BS_DEFPUSHBUTTON);
    } else {
        // With the focus on some other kind of control, the look goes back to the button
        // DM_GETDEFID names, if that is a push button.
        for (HWND b : buttons)
            if (b != defBtn && IsWindow(b) && (SendMessage(b, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
                SetPushKind(b, BS_PUSHBUTTON);
        if (defBtn != nullptr && (SendMessage(defBtn, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
            SetPushKind(defBtn, BS_DEFPUSHBUTTON);
    }
}

} // namespace winimpl

using namespace winimpl;

// ---- templates ---------------------------------------------------------------------------

void RegisterDialogTemplate(const DialogTemplate& dialogTemplate)
{
    std::lock_guard<std::mutex> lock(TemplatesMutex());
    // Registering an id a second time replaces the earlier template.
    Templates()[dialogTemplate.id] = dialogTemplate;
}

const DialogTemplate* FindDialogTemplate(UINT id)
{
    // The pointer outlives the lock. Map entries do not move when others are added, but
    // registering the same id again overwrites the entry in place, so use it briefly or copy it as
    // CreateDialogParam does.
    std::lock_guard<std::mutex> lock(TemplatesMutex());
    auto it = Templates().find(id);
    return it == Templates().end() ? nullptr : &it->second;
}

DialogTemplateRegistrar::DialogTemplateRegistrar(DialogTemplate (*make)())
{
    // An object of this type with static storage registers its template while the program starts;
    // `make` runs once, inside the constructor.
    RegisterDialogTemplate(make());
}

SIZE DialogBaseUnits(const char* face, int pointSize, bool bold)
{
    LOGFONT lf {};
    // A negative height asks for character height without internal leading. 8 points at 96 dots
    // per inch are 10.67, so lfHeight becomes -11.
    lf.lfHeight = -MulDiv(pointSize, 96, 72);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    // At most LF_FACESIZE - 1 characters are copied into a zeroed structure, so the name is
    // terminated even when it is cut.
    std::strncpy(lf.lfFaceName, face ? face : "MS Shell Dlg", LF_FACESIZE - 1);
    std::shared_ptr<FontFace> f = ResolveFont(lf);
    return SIZE { f->baseUnitX, f->height };
}

HWND CreateDialogFromTemplate(const DialogTemplate& t, HWND parent, DLGPROC dialogProc, LPARAM initParam)
{
    // The built-in classes have to exist before CreateWindowEx can find "#32770" or any standard
    // control.
    EnsureBuiltinClasses();
    LOGFONT lf {};
    lf.lfHeight = -MulDiv(t.fontPointSize, 96, 72);
    lf.lfWeight = t.fontBold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::strncpy(lf.lfFaceName, t.fontFace.c_str(), LF_FACESIZE - 1);
    HFONT font = CreateFontIndirect(&lf);
    SIZE base = DialogBaseUnits(t.fontFace.c_str(), t.fontPointSize, t.fontBold);

    DWORD style = t.style;
    DWORD exStyle = t.exStyle;
    if (style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    // A dialog used as a page inside another gives up its caption and becomes a control parent.
    // CollectControls then descends into it and its controls join the outer tab order.
    if (style & DS_CONTROL) {
        style &= ~(WS_CAPTION | WS_SYSMENU);
        exStyle |= WS_EX_CONTROLPARENT;
    }
    // The template size is that of the client area, so the frame is added on top using the
    // adjusted styles. With a base of 6 by 13, 200 by 100 units give a client area of 300 by 163
    // pixels.
    RECT r { 0, 0, DialogUnitsX(t.cx, base), DialogUnitsY(t.cy, base) };
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    int x = DialogUnitsX(t.x, base);
    int y = DialogUnitsY(t.y, base);
    // Positions of a top-level dialog count from the parent's client corner unless DS_ABSALIGN
    // makes them screen positions. A child window's position is relative to its parent already.
    if (!(style & WS_CHILD) && parent != nullptr && !(style & DS_ABSALIGN)) {
        POINT o { 0, 0 };
        ClientToScreen(parent, &o);
        x += o.x;
        y += o.y;
    }
    // Created hidden even if the template says WS_VISIBLE, so that the user does not see controls
    // appear one by one or WM_INITDIALOG rearrange them. The style is honoured at the end.
    HWND hdlg = CreateWindowEx(exStyle, "#32770", t.caption.c_str(), style & ~WS_VISIBLE, x, y,
        r.right - r.left, r.bottom - r.top, parent, nullptr, GetModuleHandle(nullptr), nullptr);
    if (hdlg == nullptr) {
        // No dialog has taken over the font yet, so it must be released here.
        DeleteObject(font);
        return nullptr;
    }
    WindowNode* n = Node(hdlg);
    if (!n->dialog)
        n->dialog = std::make_unique<DialogState>();
    // The procedure is attached only after CreateWindowEx has returned; the messages sent during
    // creation therefore pass it by, and WM_SETFONT below is the first one sent to it from here.
    n->dialog->dialogProc = dialogProc;
    n->dialog->baseUnits = base;
    n->dialog->ownsFont = true;
    SendMessage(hdlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (!IsWindow(hdlg))
        return nullptr;
    // A dialog procedure that handles WM_SETFONT itself keeps the default code from storing the
    // font. It is recorded here in that case, so that WM_NCDESTROY can still delete it.
    if (Node(hdlg)->dialog->font == nullptr)
        Node(hdlg)->dialog->font = font;

    for (const DialogItemTemplate& item : t.items) {
        std::string cls = item.className;
        if (FindClass(cls) == nullptr) {
            // Static, so each missing class is reported once per process and not for every control
            // or dialog that uses it.
            static std::set<std::string> warned;
            if (warned.insert(cls).second)
                std::fprintf(stderr,
                    "window layer: dialog %u: no window class \"%s\"; a placeholder stands in\n", t.id,
                    cls.c_str());
            cls = "KwPlaceholder";
        }
        DWORD istyle = item.style | WS_CHILD;
        const char* text = item.text.c_str();
        // For a child window the menu argument carries the control id, which is what GetDlgItem
        // searches for later.
        HWND c = CreateWindowEx(item.exStyle, cls.c_str(), text, istyle, DialogUnitsX(item.x, base),
            DialogUnitsY(item.y, base), DialogUnitsX(item.cx, base), DialogUnitsY(item.cy, base), hdlg,
            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), GetModuleHandle(nullptr), nullptr);
        // A control that cannot be created is left out and the rest of the dialog is still built.
        if (c == nullptr)
            continue;
        SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // Icons and pictures in a template are named "#id".
        if (!item.text.empty() && item.text[0] == '#' && cls == "Static") {
            UINT kind = item.style & SS_TYPEMASK;
            // A text of "#101" gives resource id 101, which MAKEINTRESOURCE turns into the form
            // the loaders expect.
            UINT id = static_cast<UINT>(std::atoi(item.text.c_str() + 1));
            if (kind == SS_ICON)
                SendMessage(c, STM_SETICON,
                    reinterpret_cast<WPARAM>(LoadIcon(GetModuleHandle(nullptr), MAKEINTRESOURCE(id))), 0);
            else if (kind == SS_BITMAP)
                SendMessage(c, STM_SETIMAGE, IMAGE_BITMAP,
                    reinterpret_cast<LPARAM>(LoadBitmap(GetModuleHandle(nullptr), MAKEINTRESOURCE(id))));
        }
        // The class has to be checked too, because the low style bits mean something else
        // elsewhere: value 1 is also SS_CENTER for a static. If several buttons claim to be the
        // default, the last one wins.
        if ((item.style & 0x0F) == BS_DEFPUSHBUTTON && (cls == "Button" || cls == "button"))
            Node(hdlg)->dialog->defId = item.id;
    }
    HWND first = GetNextDlgTabItem(hdlg, nullptr, FALSE);
    LRESULT setFocus = SendMessage(hdlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    // The dialog procedure may have destroyed the window while it handled WM_INITDIALOG.
    if (!IsWindow(hdlg))
        return nullptr;
    // A nonzero answer leaves the focus to the dialog manager; zero means the procedure has set
    // it. The first stop is looked up again, since initialisation may have hidden or disabled the
    // earlier candidate.
    if (setFocus) {
        HWND f = GetNextDlgTabItem(hdlg, nullptr, FALSE);
        if (f != nullptr) {
            SetFocus(f);
            SelectAllIfEdit(f);
        }
    }
    // Centres over the owner, or over the work area without one. For an owner from 100 to 900 and
    // a dialog 300 wide, the left edge is (100 + 900 - 300) / 2 = 350.
    if (style & DS_CENTER) {
        RECT wr;
        GetWindowRect(hdlg, &wr);
        RECT area;
        HWND owner = GetWindow(hdlg, GW_OWNER);
        if (owner != nullptr)
            GetWindowRect(owner, &area);
        else
            SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
        int w = wr.right - wr.left;
        int h = wr.bottom - wr.top;
        SetWindowPos(hdlg, nullptr, (area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2, 0, 0,
            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (style & WS_VISIBLE) {
        ShowWindow(hdlg, SW_SHOWNORMAL);
        UpdateWindow(hdlg);
    }
    return hdlg;
}

HWND CreateDialogParam(HINSTANCE, LPCSTR templateName, HWND parent, DLGPROC dialogProc, LPARAM initParam)
{
    // Templates are registered by number only, so a name given as a string finds nothing.
    if (!IS_INTRESOURCE(templateName))
        return nullptr;
    const DialogTemplate* t
        = FindDialogTemplate(static_cast<UINT>(reinterpret_cast<uintptr_t>(templateName)));
    if (t == nullptr)
        return nullptr;
    // Works on a copy because the code below runs the dialog procedure, and the registered entry
    // could be replaced meanwhile.
    DialogTemplate copy = *t;
    return CreateDialogFromTemplate(copy, parent, dialogProc, initParam);
}

INT_PTR DialogBoxParam(
    HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC dialogProc, LPARAM initParam)
{
    // The top-level ancestor is what gets disabled, so the whole window is blocked even when a
    // nested control is passed as the parent.
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    // An owner that is already disabled is left so at the end. With nested boxes, the inner one
    // must not enable a window that the outer one is still blocking.
    bool reenable = owner != nullptr && IsWindowEnabled(owner);
    HWND hdlg = CreateDialogParam(instance, templateName, parent, dialogProc, initParam);
    if (hdlg == nullptr)
        return -1;
    // Done only after creation succeeded, so the failure return above has nothing to undo.
    if (reenable)
        EnableWindow(owner, FALSE);
    DialogState* ds = Node(hdlg)->dialog.get();
    ds->boxRunning = true;
    if (!IsWindowVisible(hdlg))
        ShowWindow(hdlg, SW_SHOWNORMAL);
    bool keep = true;
    int result = 0;
    // The frame holds pointers to these two locals, so it has to be popped before the function
    // returns.
    PushModalFrame(ModalFrame { hdlg, &keep, &result });
    MSG m;
    // The loop ends when the frame's flag is cleared, the window is gone, or EndDialog has set
    // `ended`. If EndDialog was called during WM_INITDIALOG, no message is fetched here and its
    // result is still returned.
    while (keep && IsWindow(hdlg) && !Node(hdlg)->dialog->ended) {
        if (!GetMessage(&m, nullptr, 0, 0)) {
            // GetMessage has taken WM_QUIT off the queue. It is posted again so that the enclosing
            // message loop sees it too.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (!IsDialogMessage(hdlg, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    PopModalFrame(&keep);
    // The result has to be read before DestroyWindow below. If the window has gone already, the
    // frame's result counts, but only when its flag was cleared; otherwise the answer is 0.
    INT_PTR answer = IsWindow(hdlg) ? Node(hdlg)->dialog->result : (keep ? 0 : result);
    // The owner is enabled before the dialog is destroyed, because a disabled window could not
    // take the activation back.
    if (reenable)
        EnableWindow(owner, TRUE);
    if (owner != nullptr && GetActiveWindow() == hdlg)
        SetActiveWindow(owner);
    DestroyWindow(hdlg);
    return answer;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    WindowNode* n = Node(dialog);
    if (n == nullptr || !n->dialog)
        return FALSE;
    // The window is not destroyed here. The flag and the result are picked up by the loop in
    // DialogBoxParam, which does the destroying; outside that loop the dialog is merely hidden.
    n->dialog->ended = true;
    n->dialog->result = result;
    if (!n->dialog->boxRunning)
        ShowWindow(dialog, SW_HIDE);
    // The loop may be waiting in GetMessage. An empty message wakes it so that it tests `ended`
    // again.
    PostMessage(dialog, WM_NULL, 0, 0);
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    WindowNode* n = Node(dialog);
    if (n == nullptr || rect == nullptr)
        return FALSE;
    // A window without dialog state is converted with a fixed base of 6 by 13. There the rectangle
    // {7, 7, 57, 21} becomes {11, 11, 86, 34}, each edge rounded on its own.
    SIZE base = n->dialog ? n->dialog->baseUnits : SIZE { 6, 13 };
    rect->left = DialogUnitsX(rect->left, base);
    rect->right = DialogUnitsX(rect->right, base);
    rect->top = DialogUnitsY(rect->top, base);
    rect->bottom = DialogUnitsY(rect->bottom, base);
    return TRUE;
}

LONG GetDialogBaseUnits()
{
    // Refers to a fixed font, not to the font of a particular dialog; MapDialogRect is the one
    // that uses a dialog's own base. Width is in the low word, height in the high word.
    SIZE s = DialogBaseUnits("System", 10, true);
    return MAKELONG(s.cx, s.cy);
}

// ---- navigation ----------------------------------------------------------------------------

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    WindowNode* d = Node(dialog);
    if (d == nullptr)
        return nullptr;
    std::vector<WindowNode*> all;
    CollectControls(d, all);
    // A group of radio buttons is one stop, as on Windows: its checked
    // button (else its first tab stop). Without this every radio with
    // WS_TABSTOP is a stop of its own, and Tab from the checked one, which
    // lands on the checked one again, never leaves the group.
    std::vector<WindowNode*> stops;
    // Maps each control to the stop that stands for it. For radio buttons it also marks the group
    // as done, so the later members are skipped when the outer loop reaches them.
    std::map<WindowNode*, WindowNode*> stopOf;
    for (size_t i = 0; i < all.size(); ++i) {
        WindowNode* c = all[i];
        if (!IsTabCandidate(c))
            continue;
        if (!IsRadio(c)) {
            if (c->style & WS_TABSTOP) {
                stops.push_back(c);
                stopOf[c] = c;
            }
            continue;
        }
        if (stopOf.count(c))
            continue;
        const auto [start, end] = GroupAround(all, i);
        WindowNode* firstStop = nullptr;
        WindowNode* checked = nullptr;
        std::vector<WindowNode*> radios;
        for (size_t k = start; k < end; ++k) {
            WindowNode* r = all[k];
            if (!IsTabCandidate(r) || !IsRadio(r))
                continue;
            radios.push_back(r);
            if (firstStop == nullptr && (r->style & WS_TABSTOP))
                firstStop = r;
            if (checked == nullptr && SendMessage(r->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED)
                checked = r;
        }
        // A group in which no usable radio button has WS_TABSTOP is not a stop, even if one of
        // them is checked.
        if (firstStop == nullptr)
            continue;
        WindowNode* stop = checked != nullptr ? checked : firstStop;
        stops.push_back(stop);
        for (WindowNode* r : radios)
            stopOf[r] = stop;
    }
    // With nowhere to go the caller gets its own control back, which is null if it passed none.
    if (stops.empty())
        return control;
    WindowNode* cur = Node(control);
    // Starting from any radio button counts as starting from its group's stop, so the next step
    // leaves the group.
    if (auto s = stopOf.find(cur); s != stopOf.end())
        cur = s->second;
    auto it = std::find(stops.begin(), stops.end(), cur);
    if (it == stops.end()) {
        if (cur == nullptr)
            return previous ? stops.back()->hwnd : stops.front()->hwnd;
        // A control that is not a tab stop: continue from its place in the
        // full list.
        auto pos = std::find(all.begin(), all.end(), cur);
        // A window outside the list, or no control at all, starts from the first stop, or from the
        // last when going backwards.
        if (pos == all.end())
            return previous ? stops.back()->hwnd : stops.front()->hwnd;
        auto isStop = [&](WindowNode* c) { return std::find(stops.begin(), stops.end(), c) != stops.end(); };
        if (!previous) {
            for (auto p = pos + 1; p != all.end(); ++p)
                if (isStop(*p))
                    return (*p)->hwnd;
            return stops.front()->hwnd;
        }
        // The iterator is stepped back before it is tested, so the starting control is left out
        // and the first element is still examined.
        for (auto p = pos; p != all.begin();) {
            --p;
            if (isStop(*p))
                return (*p)->hwnd;
        }
        return stops.back()->hwnd;
    }
    size_t i = static_cast<size_t>(it - stops.begin());
    size_t n = stops.size();
    // Wraps at both ends. Adding n keeps the unsigned value from going below zero: with three
    // stops, going back from 0 gives (0 + 3 - 1) % 3 = 2.
    return stops[previous ? (i + n - 1) % n : (i + 1) % n]->hwnd;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    WindowNode* d = Node(dialog);
    WindowNode* cur = Node(control);
    if (d == nullptr)
        return nullptr;
    std::vector<WindowNode*> all;
    CollectControls(d, all);
    if (all.empty())
        return nullptr;
    auto it = std::find(all.begin(), all.end(), cur);
    if (it == all.end())
        return all.front()->hwnd;
    size_t i = static_cast<size_t>(it - all.begin());
    const auto [start, end] = GroupAround(all, i);
    size_t count = end - start;
    for (size_t k = 1; k < count; ++k) {
        // Walks the other members once, wrapping inside the group. For a group {2, 5} and i = 4,
        // the next index is 2 + (2 + 1) % 3 = 2 and the previous one 2 + (2 + 3 - 1) % 3 = 3.
        // WS_TABSTOP plays no part here.
        size_t j = previous ? start + (i - start + count - k) % count : start + (i - start + k) % count;
        if (IsTabCandidate(all[j]))
            return all[j]->hwnd;
    }
    return control;
}

BOOL IsDialogMessage(HWND dialog, LPMSG msg)
{
    if (dialog == nullptr || msg == nullptr)
        return FALSE;
    WindowNode* d = Node(dialog);
    WindowNode* target = Node(msg->hwnd);
    // FALSE is returned only up to this point, and the caller then has to dispatch the message
    // itself. Past it the message is either consumed or dispatched below, so TRUE means it must
    // not be dispatched again.
    if (d == nullptr || target == nullptr || !IsDescendant(d, target))
        return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN: {
        // The key and the message go along with the question, so a control can claim some keys and
        // leave others to the dialog.
        UINT code = static_cast<UINT>(
            SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)));
        if (code & DLGC_WANTALLKEYS)
            break;
        switch (msg->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB)
                break;
            // Sent to the dialog as a message and not carried out directly, so the dialog
            // procedure can step in. A zero lParam makes wParam the direction.
            SendMessage(dialog, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS)
                break;
            bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(dialog, msg->hwnd, back);
            if (next != nullptr && next != msg->hwnd) {
                SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
                UINT ncode = static_cast<UINT>(SendMessage(next, WM_GETDLGCODE, 0, 0));
                // Moving onto an automatic radio button also clicks it, so the selection follows
                // the arrow keys. Other radio buttons only receive the focus.
                if ((ncode & DLGC_RADIOBUTTON)
                    && (GetWindowLong(next, GWL_STYLE) & 0x0F) == BS_AUTORADIOBUTTON)
                    SendMessage(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        }
        case VK_RETURN: {
            HWND button;
            UINT id;
            // A focused push button is the one pressed by Enter. Otherwise the dialog's default id
            // is used, and IDOK when the dialog reports none.
            if (IsPushButtonCode(code)) {
                button = msg->hwnd;
                id = static_cast<UINT>(GetDlgCtrlID(button));
            } else {
                DWORD def = static_cast<DWORD>(SendMessage(dialog, DM_GETDEFID, 0, 0));
                id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : static_cast<UINT>(IDOK);
                button = GetDlgItem(dialog, static_cast<int>(id));
            }
            // A disabled or hidden button refuses the key with a beep. If no control has the id,
            // the command is still sent with a null handle, so a dialog can react to Enter without
            // having such a button.
            if (button != nullptr && (!IsWindowEnabled(button) || !IsWindowVisible(button))) {
                MessageBeep(0);
                return TRUE;
            }
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
            return TRUE;
        }
        case VK_ESCAPE: {
            HWND cancel = GetDlgItem(dialog, IDCANCEL);
            if (cancel != nullptr && !IsWindowEnabled(cancel)) {
                MessageBeep(0);
                return TRUE;
            }
            SendMessage(
                dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
            return TRUE;
        }
        default:
            break;
        }
        break;
    }
    case WM_CHAR: {
        UINT code = static_cast<UINT>(
            SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)));
        if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS))
            break;
        // These characters belong to Tab, Enter and Escape, which WM_KEYDOWN handles. They are
        // swallowed so that a control which did not ask for characters does not receive them as
        // input.
        if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B)
            return TRUE;
        break;
    }
    default:
        break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

// ---- dialog items --------------------------------------------------------------------------

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessage(item, msg, wParam, lParam) : 0;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int max)
{
    HWND item = GetDlgItem(dialog, id);
    if (item == nullptr) {
        // Leaves an empty string for a missing control, so the caller does not read an
        // uninitialised buffer.
        if (buffer && max > 0)
            buffer[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowText(item, buffer, max));
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowText(item, text) : FALSE;
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    // Set to FALSE up front, so every early return below reports failure. This flag is what tells
    // a real 0 in the control from an error.
    if (translated)
        *translated = FALSE;
    char buf[64];
    if (GetDlgItemText(dialog, id, buf, sizeof buf) == 0)
        return 0;
    const char* p = buf;
    while (*p == ' ')
        ++p;
    char* end = nullptr;
    long long v = std::strtoll(p, &end, 10);
    while (end && *end == ' ')
        ++end;
    // Refuses text without digits and text with anything but spaces after the number: "12 " gives
    // 12, "12a" fails.
    if (end == p || (end && *end != '\0'))
        return 0;
    if (!isSigned && v < 0)
        return 0;
    // Refuses what does not fit into 32 bits. On overflow strtoll returns its largest or smallest
    // value, which fails this test as well.
    if (v > 0xFFFFFFFFLL || v < -2147483648LL)
        return 0;
    if (translated)
        *translated = TRUE;
    // A negative number comes back as its bit pattern: -1 is 0xFFFFFFFF, and the caller casts it
    // to int.
    return static_cast<UINT>(v);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    char buf[32];
    // The same bits print differently: 0xFFFFFFFF is "-1" when signed and "4294967295" when not.
    if (isSigned)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
    else
        std::snprintf(buf, sizeof buf, "%u", value);
    return SetDlgItemText(dialog, id, buf);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND item = GetDlgItem(dialog, id);
    if (item == nullptr)
        return FALSE;
    SendMessage(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    // A missing control gives 0, the same answer as an unchecked button.
    return item ? static_cast<UINT>(SendMessage(item, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId)
{
    // Covers each id in the range, so the ids of a radio group should be consecutive with no other
    // checkable control between them. Missing ids are passed over, and a checkId outside the range
    // clears the whole group.
    for (int id = firstId; id <= lastId; ++id)
        CheckDlgButton(dialog, id, id == checkId ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The flag makes DialogClass::Proc skip the dialog procedure for this one message; without it,
    // a dialog procedure calling this function would be entered again without end. The earlier
    // value is put back for nested calls.
    bool outer = winimpl::t_defDlgProc;
    winimpl::t_defDlgProc = true;
    LRESULT r = winimpl::CallClassProc(hwnd, msg, wParam, lParam);
    winimpl::t_defDlgProc = outer;
    return r;
}
