// The message-table macros: a class lists the messages, commands and
// notifications it handles between BEGIN_MESSAGE_MAP and END_MESSAGE_MAP;
// each entry checks the handler's signature at compile time. Handlers are
// named without their class: ON_COMMAND(IDOK, OnOK).
#pragma once

// The static_cast accepts only a handler that converts to the given signature, and picks the right
// one among overloads. The reinterpret_cast then erases that signature so that all handlers fit
// one field. Afterwards only the entry's signature value tells how to call the handler, so the two
// must be changed together.
#define AFX_MSG_CAST(type, fn) reinterpret_cast<AFX_PMSG>(static_cast<type>(fn))

// Defines both map functions and leaves the second one open inside its array, so only entries and
// END_MESSAGE_MAP can follow. The entries refer to the class as ThisClass, and the closing macro
// uses TheBaseClass. As these are ordinary function definitions, the map belongs in one source
// file, not in a header.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                               \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                                        \
    {                                                                                                        \
        return GetThisMessageMap();                                                                          \
    }                                                                                                        \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                          \
    {                                                                                                        \
        typedef theClass ThisClass;                                                                          \
        typedef baseClass TheBaseClass;                                                                      \
        static_assert(sizeof(ThisClass) > 0, "complete class");                                              \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Adds the AfxSig_end row that marks the end of the table, as no count is stored, then closes the
// array. The map holds the address of the base class's function, not its result, so each class's
// table links to the next one up. Both objects are static, so the returned pointer stays valid
// after the call. A map without entries is just the end row.
#define END_MESSAGE_MAP()                                                                                    \
    {                                                                                                        \
        0, 0, 0, 0, AfxSig_end, static_cast<AFX_PMSG>(nullptr)                                               \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    static const AFX_MSGMAP messageMap = { &TheBaseClass::GetThisMessageMap, &_messageEntries[0] };          \
    return &messageMap;                                                                                      \
    }

// ---- windows messages ------------------------------------------------------
#define AFX_WM_ENTRY(msg, sig, type, fn) { msg, 0, 0, 0, sig, AFX_MSG_CAST(type, &ThisClass::fn) },

// The handler's name is fixed by the macro, as in all the ON_WM_ entries. Returning -1 from
// OnCreate makes the window creation fail; 0 lets it go on.
#define ON_WM_CREATE() AFX_WM_ENTRY(WM_CREATE, AfxSig_i_CS, int (CWnd::*)(LPCREATESTRUCT), OnCreate)
// Arrives while the child windows still exist, so they can still be read here.
#define ON_WM_DESTROY() AFX_WM_ENTRY(WM_DESTROY, AfxSig_vv, void (CWnd::*)(), OnDestroy)
// The last message a window receives; its children are already gone by then.
#define ON_WM_NCDESTROY() AFX_WM_ENTRY(WM_NCDESTROY, AfxSig_vv, void (CWnd::*)(), OnNcDestroy)
// The default handling destroys the window, so a handler that does not pass the message on keeps
// it open.
#define ON_WM_CLOSE() AFX_WM_ENTRY(WM_CLOSE, AfxSig_vv, void (CWnd::*)(), OnClose)
// The handler must validate the update region, normally through BeginPaint, or Windows keeps
// sending WM_PAINT.
#define ON_WM_PAINT() AFX_WM_ENTRY(WM_PAINT, AfxSig_vv, void (CWnd::*)(), OnPaint)
#define ON_WM_NCPAINT() AFX_WM_ENTRY(WM_NCPAINT, AfxSig_vv, void (CWnd::*)(), OnNcPaint)
// Arrives only after TrackMouseEvent has asked for it with TME_LEAVE, and each request is good for
// one message, so it has to be renewed when the mouse returns.
#define ON_WM_MOUSELEAVE() AFX_WM_ENTRY(WM_MOUSELEAVE, AfxSig_vv, void (CWnd::*)(), OnMouseLeave)
// Sent when a modal state must end, for example when a dialog box opens; the place to let go of
// the mouse capture.
#define ON_WM_CANCELMODE() AFX_WM_ENTRY(WM_CANCELMODE, AfxSig_vv, void (CWnd::*)(), OnCancelMode)
#define ON_WM_SYSCOLORCHANGE() AFX_WM_ENTRY(WM_SYSCOLORCHANGE, AfxSig_vv, void (CWnd::*)(), OnSysColorChange)
// Together with WM_EXITSIZEMOVE this brackets the whole drag of a window's frame, so costly layout
// can wait until the end.
#define ON_WM_ENTERSIZEMOVE() AFX_WM_ENTRY(WM_ENTERSIZEMOVE, AfxSig_vv, void (CWnd::*)(), OnEnterSizeMove)
#define ON_WM_EXITSIZEMOVE() AFX_WM_ENTRY(WM_EXITSIZEMOVE, AfxSig_vv, void (CWnd::*)(), OnExitSizeMove)
#define ON_WM_TIMER() AFX_WM_ENTRY(WM_TIMER, AfxSig_v_up, void (CWnd::*)(UINT_PTR), OnTimer)
// The two ints are the new client width and height, not the window's outer size. Both are 0 when
// the window is minimized.
#define ON_WM_SIZE() AFX_WM_ENTRY(WM_SIZE, AfxSig_v_uii, void (CWnd::*)(UINT, int, int), OnSize)
// Gives the position of the client area's corner, not that of the window frame.
#define ON_WM_MOVE() AFX_WM_ENTRY(WM_MOVE, AfxSig_v_ii, void (CWnd::*)(int, int), OnMove)
// The rectangle is the drag rectangle in screen coordinates and may be written to, which is how a
// handler limits the size while the user drags.
#define ON_WM_SIZING() AFX_WM_ENTRY(WM_SIZING, AfxSig_v_uR, void (CWnd::*)(UINT, LPRECT), OnSizing)
#define ON_WM_MOVING() AFX_WM_ENTRY(WM_MOVING, AfxSig_v_uR, void (CWnd::*)(UINT, LPRECT), OnMoving)
// The point is in client coordinates. While the mouse is captured it can lie outside the client
// area and be negative, so the coordinates must be treated as signed.
#define ON_WM_MOUSEMOVE() AFX_WM_ENTRY(WM_MOUSEMOVE, AfxSig_v_uP, void (CWnd::*)(UINT, CPoint), OnMouseMove)
#define ON_WM_LBUTTONDOWN()                                                                                  \
    AFX_WM_ENTRY(WM_LBUTTONDOWN, AfxSig_v_uP, void (CWnd::*)(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_WM_ENTRY(WM_LBUTTONUP, AfxSig_v_uP, void (CWnd::*)(UINT, CPoint), OnLButtonUp)
// Sent only to windows whose class has CS_DBLCLKS. It replaces the second button-down: down, up,
// double-click, up.
#define ON_WM_LBUTTONDBLCLK()                                                                                \
    AFX_WM_ENTRY(WM_LBUTTONDBLCLK, AfxSig_v_uP, void (CWnd::*)(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN()                                                                                  \
    AFX_WM_ENTRY(WM_RBUTTONDOWN, AfxSig_v_uP, void (CWnd::*)(UINT, CPoint), OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_WM_ENTRY(WM_RBUTTONUP, AfxSig_v_uP, void (CWnd::*)(UINT, CPoint), OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK()                                                                                \
    AFX_WM_ENTRY(WM_RBUTTONDBLCLK, AfxSig_v_uP, void (CWnd::*)(UINT, CPoint), OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN()                                                                                  \
    AFX_WM_ENTRY(WM_MBUTTONDOWN, AfxSig_v_uP, void (CWnd::*)(UINT, CPoint), OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_WM_ENTRY(WM_MBUTTONUP, AfxSig_v_uP, void (CWnd::*)(UINT, CPoint), OnMButtonUp)
// Has the same signature as the client-area button messages but other contents: the message's
// wParam is a hit-test code such as HTCAPTION instead of key flags, and its point is in screen
// coordinates.
#define ON_WM_NCLBUTTONDOWN()                                                                                \
    AFX_WM_ENTRY(WM_NCLBUTTONDOWN, AfxSig_v_uP, void (CWnd::*)(UINT, CPoint), OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP()                                                                                  \
    AFX_WM_ENTRY(WM_NCLBUTTONUP, AfxSig_v_uP, void (CWnd::*)(UINT, CPoint), OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK()                                                                              \
    AFX_WM_ENTRY(WM_NCLBUTTONDBLCLK, AfxSig_v_uP, void (CWnd::*)(UINT, CPoint), OnNcLButtonDblClk)
#define ON_WM_NCMOUSEMOVE()                                                                                  \
    AFX_WM_ENTRY(WM_NCMOUSEMOVE, AfxSig_v_uP, void (CWnd::*)(UINT, CPoint), OnNcMouseMove)
// The key is a virtual-key code, whereas WM_CHAR carries the translated character. Holding a key
// down repeats this message.
#define ON_WM_KEYDOWN() AFX_WM_ENTRY(WM_KEYDOWN, AfxSig_v_uuu, void (CWnd::*)(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP() AFX_WM_ENTRY(WM_KEYUP, AfxSig_v_uuu, void (CWnd::*)(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_CHAR() AFX_WM_ENTRY(WM_CHAR, AfxSig_v_uuu, void (CWnd::*)(UINT, UINT, UINT), OnChar)
#define ON_WM_SYSKEYDOWN()                                                                                   \
    AFX_WM_ENTRY(WM_SYSKEYDOWN, AfxSig_v_uuu, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_WM_ENTRY(WM_SYSKEYUP, AfxSig_v_uuu, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyUp)
#define ON_WM_SYSCHAR() AFX_WM_ENTRY(WM_SYSCHAR, AfxSig_v_uuu, void (CWnd::*)(UINT, UINT, UINT), OnSysChar)
// Shares the three-UINT signature of the key messages, but WM_HOTKEY's wParam is the id given to
// RegisterHotKey, and its lParam packs the modifiers and the key.
#define ON_WM_HOTKEY() AFX_WM_ENTRY(WM_HOTKEY, AfxSig_v_uuu, void (CWnd::*)(UINT, UINT, UINT), OnHotKey)
// The window that lost the focus can be absent, so the handler must accept a null pointer.
#define ON_WM_SETFOCUS() AFX_WM_ENTRY(WM_SETFOCUS, AfxSig_v_W, void (CWnd::*)(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() AFX_WM_ENTRY(WM_KILLFOCUS, AfxSig_v_W, void (CWnd::*)(CWnd*), OnKillFocus)
// Names the window gaining the capture. It also arrives when the window itself calls
// ReleaseCapture, so cleanup placed here runs for both a normal and a forced end.
#define ON_WM_CAPTURECHANGED()                                                                               \
    AFX_WM_ENTRY(WM_CAPTURECHANGED, AfxSig_v_W, void (CWnd::*)(CWnd*), OnCaptureChanged)
#define ON_WM_ENABLE() AFX_WM_ENTRY(WM_ENABLE, AfxSig_v_b, void (CWnd::*)(BOOL), OnEnable)
#define ON_WM_SHOWWINDOW() AFX_WM_ENTRY(WM_SHOWWINDOW, AfxSig_v_bu, void (CWnd::*)(BOOL, UINT), OnShowWindow)
// A nonzero result says the background has been erased; with 0 it stays marked for erasing when
// painting begins.
#define ON_WM_ERASEBKGND() AFX_WM_ENTRY(WM_ERASEBKGND, AfxSig_b_D, BOOL (CWnd::*)(CDC*), OnEraseBkgnd)
// Win32 sends a separate message for each kind of control, such as WM_CTLCOLOREDIT; this one entry
// covers them, with the kind in the UINT. The returned brush paints the control's background and
// must outlive the call.
#define ON_WM_CTLCOLOR()                                                                                     \
    AFX_WM_ENTRY(WM_CTLCOLOR, AfxSig_h_DWu, HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)
// TRUE stops further processing, so the cursor set by the handler stays; otherwise the default
// handling may set it again.
#define ON_WM_SETCURSOR()                                                                                    \
    AFX_WM_ENTRY(WM_SETCURSOR, AfxSig_b_Wuu, BOOL (CWnd::*)(CWnd*, UINT, UINT), OnSetCursor)
// The scroll bar pointer is null when the message comes from the window's own scroll bar and not
// from a separate control.
#define ON_WM_VSCROLL()                                                                                      \
    AFX_WM_ENTRY(WM_VSCROLL, AfxSig_v_uuS, void (CWnd::*)(UINT, UINT, CScrollBar*), OnVScroll)
#define ON_WM_HSCROLL()                                                                                      \
    AFX_WM_ENTRY(WM_HSCROLL, AfxSig_v_uuS, void (CWnd::*)(UINT, UINT, CScrollBar*), OnHScroll)
// The result is a set of DLGC_ bits that tells the dialog manager which keys the control wants for
// itself, for example DLGC_WANTARROWS.
#define ON_WM_GETDLGCODE() AFX_WM_ENTRY(WM_GETDLGCODE, AfxSig_u_v, UINT (CWnd::*)(), OnGetDlgCode)
// The macro is named after the handler's argument; the message behind it is WM_HELP.
#define ON_WM_HELPINFO() AFX_WM_ENTRY(WM_HELP, AfxSig_b_HI, BOOL (CWnd::*)(HELPINFO*), OnHelpInfo)
// The short is the signed wheel movement, where one notch is 120 and negative means towards the
// user. Fine wheels send smaller steps, so handlers should add them up: four steps of 30 make one
// notch. The point is in screen coordinates.
#define ON_WM_MOUSEWHEEL()                                                                                   \
    AFX_WM_ENTRY(WM_MOUSEWHEEL, AfxSig_b_usP, BOOL (CWnd::*)(UINT, short, CPoint), OnMouseWheel)
// Goes to the owner of an owner-drawn control or menu. The int is the control's id, or 0 for a
// menu.
#define ON_WM_DRAWITEM()                                                                                     \
    AFX_WM_ENTRY(WM_DRAWITEM, AfxSig_v_iDI, void (CWnd::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)
// For owner-drawn list and combo boxes of fixed item height this arrives before WM_INITDIALOG, so
// the handler cannot rely on anything set up there.
#define ON_WM_MEASUREITEM()                                                                                  \
    AFX_WM_ENTRY(WM_MEASUREITEM, AfxSig_v_iMI, void (CWnd::*)(int, LPMEASUREITEMSTRUCT), OnMeasureItem)
#define ON_WM_ACTIVATE()                                                                                     \
    AFX_WM_ENTRY(WM_ACTIVATE, AfxSig_v_uWb, void (CWnd::*)(UINT, CWnd*, BOOL), OnActivate)
// The point is in screen coordinates, and is (-1, -1) when the menu was asked for from the
// keyboard; the handler then has to choose a position itself.
#define ON_WM_CONTEXTMENU()                                                                                  \
    AFX_WM_ENTRY(WM_CONTEXTMENU, AfxSig_v_WP, void (CWnd::*)(CWnd*, CPoint), OnContextMenu)
// Arrives just before a popup is shown, which makes it the moment to check, grey or fill its
// items. The final BOOL is TRUE for the window menu.
#define ON_WM_INITMENUPOPUP()                                                                                \
    AFX_WM_ENTRY(WM_INITMENUPOPUP, AfxSig_v_Mub, void (CWnd::*)(CMenu*, UINT, BOOL), OnInitMenuPopup)
// Sent before the change, so the handler can still alter the position, size or flags in the
// structure.
#define ON_WM_WINDOWPOSCHANGING()                                                                            \
    AFX_WM_ENTRY(WM_WINDOWPOSCHANGING, AfxSig_v_POS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanging)
// Sent after the change. WM_SIZE and WM_MOVE are produced by its default handling, so a handler
// that does not pass it on stops OnSize and OnMove from being called.
#define ON_WM_WINDOWPOSCHANGED()                                                                             \
    AFX_WM_ENTRY(WM_WINDOWPOSCHANGED, AfxSig_v_POS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanged)
// A window can receive this before WM_CREATE, so the handler must not use child controls or
// members that OnCreate sets up.
#define ON_WM_GETMINMAXINFO()                                                                                \
    AFX_WM_ENTRY(WM_GETMINMAXINFO, AfxSig_v_MMI, void (CWnd::*)(MINMAXINFO*), OnGetMinMaxInfo)
// The point is in screen coordinates and the result is an HT code. Answering HTCAPTION over the
// client area, for instance, lets the user drag the window by it.
#define ON_WM_NCHITTEST() AFX_WM_ENTRY(WM_NCHITTEST, AfxSig_l_P, LRESULT (CWnd::*)(CPoint), OnNcHitTest)
#define ON_WM_ACTIVATEAPP()                                                                                  \
    AFX_WM_ENTRY(WM_ACTIVATEAPP, AfxSig_v_bD, void (CWnd::*)(BOOL, DWORD), OnActivateApp)
// The MA_ result decides both whether the window is activated and whether the click is then
// delivered or discarded.
#define ON_WM_MOUSEACTIVATE()                                                                                \
    AFX_WM_ENTRY(WM_MOUSEACTIVATE, AfxSig_i_Wuu, int (CWnd::*)(CWnd*, UINT, UINT), OnMouseActivate)
#define ON_WM_PARENTNOTIFY()                                                                                 \
    AFX_WM_ENTRY(WM_PARENTNOTIFY, AfxSig_v_ul, void (CWnd::*)(UINT, LPARAM), OnParentNotify)
// Windows uses the low four bits of the command itself, so mask them before comparing: 0xF012 &
// 0xFFF0 gives 0xF010, which is SC_MOVE.
#define ON_WM_SYSCOMMAND()                                                                                   \
    AFX_WM_ENTRY(WM_SYSCOMMAND, AfxSig_v_ul, void (CWnd::*)(UINT, LPARAM), OnSysCommand)
// When the window is being deactivated, returning FALSE prevents the change.
#define ON_WM_NCACTIVATE() AFX_WM_ENTRY(WM_NCACTIVATE, AfxSig_b_b, BOOL (CWnd::*)(BOOL), OnNcActivate)

// Messages a parent hands back to the control that sent them.
#define ON_WM_CTLCOLOR_REFLECT()                                                                             \
    { WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0, AfxSig_h_Du,                                                   \
        AFX_MSG_CAST(HBRUSH(CWnd::*)(CDC*, UINT), &ThisClass::CtlColor) },
// Adding WM_REFLECT_BASE keeps this apart from a WM_VSCROLL for the window's own scroll bar. The
// handler is VScroll, without "On", and takes no scroll bar pointer because the control itself is
// the sender.
#define ON_WM_VSCROLL_REFLECT()                                                                              \
    { WM_REFLECT_BASE + WM_VSCROLL, 0, 0, 0, AfxSig_v_uu,                                                    \
        AFX_MSG_CAST(void(CWnd::*)(UINT, UINT), &ThisClass::VScroll) },
#define ON_WM_HSCROLL_REFLECT()                                                                              \
    { WM_REFLECT_BASE + WM_HSCROLL, 0, 0, 0, AfxSig_v_uu,                                                    \
        AFX_MSG_CAST(void(CWnd::*)(UINT, UINT), &ThisClass::HScroll) },
// The control draws itself here, so the handler gets only the structure and not the control id
// that OnDrawItem receives.
#define ON_WM_DRAWITEM_REFLECT()                                                                             \
    { WM_REFLECT_BASE + WM_DRAWITEM, 0, 0, 0, AfxSig_v_DI,                                                   \
        AFX_MSG_CAST(void(CWnd::*)(LPDRAWITEMSTRUCT), &ThisClass::DrawItem) },

// The handler gets wParam and lParam undecoded, and its LRESULT is the message's result. The
// message number goes into the table when it is built; a number registered at run time needs
// ON_REGISTERED_MESSAGE.
#define ON_MESSAGE(message, memberFxn)                                                                       \
    { message, 0, 0, 0, AfxSig_l_wl, AFX_MSG_CAST(LRESULT(CWnd::*)(WPARAM, LPARAM), &ThisClass::memberFxn) },
// The id variable is read when the message arrives (registration runs at
// start-up, after the table was built).
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                                   \
    { AFX_REGISTERED_MESSAGE, 0, 0, 0, reinterpret_cast<UINT_PTR>(&nMessageVariable),                        \
        AFX_MSG_CAST(LRESULT(CWnd::*)(WPARAM, LPARAM), &ThisClass::memberFxn) },
// The cast goes through CWinThread, so this compiles only in a map of a class derived from it. The
// handler returns void, as a posted thread message has no one waiting for a result.
#define ON_THREAD_MESSAGE(message, memberFxn)                                                                \
    { message, 0, 0, 0, AfxSig_v_wl,                                                                         \
        AFX_MSG_CAST(void(CWinThread::*)(WPARAM, LPARAM), &ThisClass::memberFxn) },
// The second field is 1 here and 0 in ON_REGISTERED_MESSAGE, which tells the two kinds apart. The
// signature field is taken up by the variable's address, so it does not describe the handler's
// signature.
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn)                                            \
    { AFX_REGISTERED_MESSAGE, 1, 0, 0, reinterpret_cast<UINT_PTR>(&nMessageVariable),                        \
        AFX_MSG_CAST(void(CWinThread::*)(WPARAM, LPARAM), &ThisClass::memberFxn) },

// ---- commands and control notifications --------------------------------------------
#define ON_COMMAND(id, memberFxn)                                                                            \
    { WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(id), AfxSigCmd_v,                                           \
        static_cast<AFX_PMSG>(&ThisClass::memberFxn) },
// The handler receives the id and answers a BOOL; by MFC convention FALSE lets the command travel
// on to other handlers.
#define ON_COMMAND_EX(id, memberFxn)                                                                         \
    { WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(id), AfxSigCmd_EX,                                          \
        AFX_MSG_CAST(BOOL(CCmdTarget::*)(UINT), &ThisClass::memberFxn) },
// One entry covers a run of ids: 100 and 103 are stored as first and last, and the handler gets
// the id to tell them apart. Ids are cut to 16 bits, so 0x12345 would be stored as 0x2345.
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                              \
    { WM_COMMAND, CN_COMMAND, (WORD)(id), (WORD)(idLast), AfxSigCmd_RANGE,                                   \
        AFX_MSG_CAST(void(CCmdTarget::*)(UINT), &ThisClass::memberFxn) },
// Uses CN_UPDATE_COMMAND_UI in the code field where ON_COMMAND has CN_COMMAND, so one id can have
// both an update handler and a command handler.
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                  \
    { WM_COMMAND, (WORD)CN_UPDATE_COMMAND_UI, (WORD)(id), (WORD)(id), AfxSigCmdUI,                           \
        AFX_MSG_CAST(void(CCmdTarget::*)(CCmdUI*), &ThisClass::memberFxn) },
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                                    \
    { WM_COMMAND, (WORD)CN_UPDATE_COMMAND_UI, (WORD)(id), (WORD)(idLast), AfxSigCmdUI_RANGE,                 \
        AFX_MSG_CAST(void(CCmdTarget::*)(CCmdUI*, UINT), &ThisClass::memberFxn) },
// A plain static_cast is enough, because the handler must already have the form of AFX_PMSG; a
// handler with arguments does not compile.
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                               \
    { WM_COMMAND, (WORD)(wNotifyCode), (WORD)(id), (WORD)(id), AfxSigCmd_v,                                  \
        static_cast<AFX_PMSG>(&ThisClass::memberFxn) },
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                                                 \
    { WM_COMMAND, (WORD)(wNotifyCode), (WORD)(id), (WORD)(idLast), AfxSigCmd_RANGE,                          \
        AFX_MSG_CAST(void(CCmdTarget::*)(UINT), &ThisClass::memberFxn) },
// Common control codes are negative, so they are stored as their low 16 bits: NM_CLICK, -2,
// becomes 0xFFFE. A comparison has to cut the incoming code the same way. The handler returns its
// result through the LRESULT pointer.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                                \
    { WM_NOTIFY, (WORD)(int)(wNotifyCode), (WORD)(id), (WORD)(id), AfxSigNotify_v,                           \
        AFX_MSG_CAST(void(CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::memberFxn) },
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                                  \
    { WM_NOTIFY, (WORD)(int)(wNotifyCode), (WORD)(id), (WORD)(idLast), AfxSigNotify_RANGE,                   \
        AFX_MSG_CAST(void(CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::memberFxn) },
// The BOOL says whether the notification was dealt with, separately from the LRESULT that goes
// back to the control. The id is passed even though this entry names just one.
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                                                             \
    { WM_NOTIFY, (WORD)(int)(wNotifyCode), (WORD)(id), (WORD)(id), AfxSigNotify_EX,                          \
        AFX_MSG_CAST(BOOL(CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::memberFxn) },
// Has the same signature value as ON_NOTIFY_EX, since the handler looks the same; only the last id
// differs.
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn)                                               \
    { WM_NOTIFY, (WORD)(int)(wNotifyCode), (WORD)(id), (WORD)(idLast), AfxSigNotify_EX,                      \
        AFX_MSG_CAST(BOOL(CCmdTarget::*)(UINT, NMHDR*, LRESULT*), &ThisClass::memberFxn) },
// For a control that handles its own notification. The id fields are 0 because the sender is the
// control itself, whatever id its parent gave it.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                                           \
    { WM_COMMAND + WM_REFLECT_BASE, (WORD)(wNotifyCode), 0, 0, AfxSigCmd_v,                                  \
        static_cast<AFX_PMSG>(&ThisClass::memberFxn) },
// By MFC convention a FALSE result lets the parent handle the notification too, whereas the plain
// form keeps it at the control.
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn)                                                        \
    { WM_COMMAND + WM_REFLECT_BASE, (WORD)(wNotifyCode), 0, 0, AfxSigCmd_b,                                  \
        AFX_MSG_CAST(BOOL(CCmdTarget::*)(), &ThisClass::memberFxn) },
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                                            \
    { WM_NOTIFY + WM_REFLECT_BASE, (WORD)(int)(wNotifyCode), 0, 0, AfxSigNotify_v,                           \
        AFX_MSG_CAST(void(CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::memberFxn) },
// Has two results: the BOOL decides whether the parent still sees the notification, and the
// LRESULT pointer carries the answer to it.
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                                                         \
    { WM_NOTIFY + WM_REFLECT_BASE, (WORD)(int)(wNotifyCode), 0, 0, AfxSigNotify_b,                           \
        AFX_MSG_CAST(BOOL(CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::memberFxn) },

// BN_CLICKED is 0, the same code that a menu choice carries in WM_COMMAND, so a button and a menu
// item sharing an id look alike by code.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
// Buttons send their focus notifications only with the BS_NOTIFY style.
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
// Sent after the edit control has redrawn its text. Setting a single-line control's text from the
// program sends it as well, so a handler that writes to its own control can be entered again.
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
// Sent before the changed text is drawn, which makes it the place to resize the control to fit.
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_EN_VSCROLL(id, memberFxn) ON_CONTROL(EN_VSCROLL, id, memberFxn)
#define ON_EN_HSCROLL(id, memberFxn) ON_CONTROL(EN_HSCROLL, id, memberFxn)
// Comes from the user's choice, not from CB_SETCURSEL. The edit part may still show the old text,
// so read the selection from the list.
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
// Only combo boxes with the CBS_SIMPLE style send this, since in the others the first click closes
// the list.
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
// Sent after the typed text is drawn, and CBN_EDITUPDATE before it. Neither comes from a
// CBS_DROPDOWNLIST box, which has no edit field.
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
// Tells that the user dropped the choice, for example by closing the dialog or picking another
// control, so a selection seen earlier should be ignored.
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
// Needs the LBS_NOTIFY style, and is not sent when the program moves the selection with
// LB_SETCURSEL.
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
// Static controls report clicks only with the SS_NOTIFY style, and need an id of their own to be
// told apart.
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)
