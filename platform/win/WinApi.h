// The window layer's plain functions, named and behaving as the system's
// code expects of the Windows interface: windows and their tree, messages
// and the queue, painting, GDI drawing, resources and system values.
// Texts are Windows-1252 like every CString.
#pragma once

#include "platform/win/WinStructs.h"

// ---- instance and classes ------------------------------------------------
HINSTANCE GetModuleHandle(LPCSTR name);
// The class name must be registered before a window of that class can be created. The answer is 0
// on failure, for example when the name is already registered.
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* out);
// `max` counts the closing null, so a buffer of 8 holds at most 7 characters of the name and a
// longer one is cut.
int GetClassName(HWND hwnd, LPSTR buffer, int max);

// ---- window life and tree ------------------------------------------------
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
    int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param);
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
    HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param);
// Child windows are destroyed along with their parent, so their handles must not be used after
// this returns.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
// For a popup window this answers the owner, not the parent. Where only a true parent will do, use
// GetAncestor with GA_PARENT.
HWND GetParent(HWND hwnd);
// Answers the previous parent, which a caller needs to put the window back. The WS_CHILD and
// WS_POPUP style bits are not adjusted and must be changed separately.
HWND SetParent(HWND hwnd, HWND newParent);
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND hwnd);
HWND GetDesktopWindow();
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
HWND FindWindow(LPCSTR className, LPCSTR windowName);
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);
// The id that PostThreadMessage and GetWindowThreadProcessId use for the
// calling thread (the kernel thread id).
DWORD GetUiThreadId();

LONG GetWindowLong(HWND hwnd, int index);
// Answers the previous value, so 0 may mean a failure or simply that the old value was 0.
LONG SetWindowLong(HWND hwnd, int index, LONG value);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
// The pointer-sized form, needed for window procedures and object pointers. When a window
// procedure is replaced, keep the old one that is returned and hand unhandled messages to it
// through CallWindowProc.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);

// `max` includes the closing null, so a buffer for the whole text needs GetWindowTextLength plus
// one.
int GetWindowText(HWND hwnd, LPSTR buffer, int max);
int GetWindowTextLength(HWND hwnd);
BOOL SetWindowText(HWND hwnd, LPCSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int max);
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
// A text of "0" and a text that is no number both answer 0; only `translated` tells them apart. A
// leading minus is accepted only when `isSigned` is set.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Clears every button from firstId to lastId and checks checkId, so a group needs consecutive ids.
// With 100, 103 and 102, button 102 ends checked and 100, 101 and 103 end clear.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- visibility, state and geometry ----------------------------------------
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);
// Answers whether the window was disabled before the call, not whether the call succeeded.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// `insertAfter` is the window that will lie directly above this one. Flags such as SWP_NOMOVE,
// SWP_NOSIZE and SWP_NOZORDER make the matching arguments ignored.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL BringWindowToTop(HWND hwnd);
// Screen coordinates, with right and bottom just outside the window: left 10 and right 110 mean a
// width of 100.
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
// Client coordinates, so left and top are 0 and right and bottom are the width and height.
BOOL GetClientRect(HWND hwnd, LPRECT rect);
BOOL ClientToScreen(HWND hwnd, LPPOINT point);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);
// A null window stands for the screen. A RECT can be converted as two points with a count of 2,
// which saves handling its corners separately.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
// Turns a wanted client rectangle into the window rectangle around it. Left and top can become
// negative, so take the new size as right minus left and bottom minus top.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
HWND WindowFromPoint(POINT screenPoint);
HWND ChildWindowFromPoint(HWND parent, POINT clientPoint);
// After success the region belongs to the window: the caller must neither delete it nor use the
// handle again.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw);
int GetWindowRgn(HWND hwnd, HRGN region);

// ---- focus, activation, capture, cursor ------------------------------------
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetCapture(HWND hwnd);
HWND GetCapture();
BOOL ReleaseCapture();
// A leave request is used up by the WM_MOUSELEAVE it produces and must be made again when the
// mouse returns.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track);
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Changes a counter, and the cursor shows while it is 0 or more. Two hiding calls from 0 give -2,
// so two showing calls are needed to bring it back.
int ShowCursor(BOOL show);
// The high bit, which makes the value negative, means the key is down; the low bit is the toggle
// state. It reflects the messages taken so far, while GetAsyncKeyState reads the key as it is now.
SHORT GetKeyState(int virtualKey);
SHORT GetAsyncKeyState(int virtualKey);
UINT MapVirtualKey(UINT code, UINT mapType);
BOOL LockWindowUpdate(HWND hwnd);
BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey);
BOOL UnregisterHotKey(HWND hwnd, int id);

// ---- dialog navigation -----------------------------------------------------
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// TRUE means the message has been dealt with; passing it on to TranslateMessage and
// DispatchMessage would handle it twice.
BOOL IsDialogMessage(HWND dialog, LPMSG msg);
// Converts dialog units to pixels in place: x times base width over 4, y times base height over 8.
// With a base of 8 by 16, a 40 by 14 button becomes 80 by 28.
BOOL MapDialogRect(HWND dialog, LPRECT rect);
LONG GetDialogBaseUnits();
// Only marks the modal dialog as finished; it goes away after the running handler returns, so code
// after this call still runs with a live window.
BOOL EndDialog(HWND dialog, INT_PTR result);

// ---- messages and the queue ------------------------------------------------
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Returns before the message is handled, so anything wParam or lParam points to must outlive the
// call; the address of a local variable will not do.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Such a message has a null hwnd, so DispatchMessage has no window to give it to. The message loop
// must pick it out earlier, as AfxInternalPreTranslateMessage does.
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
// The exit code travels as the wParam of WM_QUIT, where CWinThread::ExitInstance reads it.
void PostQuitMessage(int exitCode);
// Answers 0 for WM_QUIT and -1 on an error, so the result is not a plain yes or no. Filters of 0
// and 0 let every message through.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL WaitMessage();
// Makes character messages out of key messages and leaves the key message itself unchanged, so it
// belongs before DispatchMessage in the loop.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
UINT RegisterWindowMessage(LPCSTR name);
DWORD GetMessageTime();
DWORD GetMessagePos();
BOOL GetInputState();
DWORD GetQueueStatus(UINT flags);
// With a window, an id already in use there replaces that timer. With a null window the id passed
// for a new timer is ignored, and the returned one is what KillTimer needs.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
UINT GetDoubleClickTime();

// ---- painting --------------------------------------------------------------
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
// Must follow each BeginPaint with the same structure, since it releases the device context and
// shows a caret that BeginPaint hid.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// Adds to the area awaiting repaint and paints nothing itself; a null rectangle means the whole
// client area. WM_PAINT follows once the queue has nothing more urgent.
BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN region, BOOL erase);
BOOL ValidateRect(HWND hwnd, LPCRECT rect);
BOOL ValidateRgn(HWND hwnd, HRGN region);
// Sends WM_PAINT straight to the window procedure, past the queue, and does nothing when no area
// awaits repaint.
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, LPCRECT rect, HRGN region, UINT flags);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
int GetUpdateRgn(HWND hwnd, HRGN region, BOOL erase);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect);
int ScrollWindowEx(HWND hwnd, int dx, int dy, LPCRECT scrollRect, LPCRECT clipRect, HRGN updateRegion,
    LPRECT updateRect, UINT flags);
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
// Gives back what GetDC or GetWindowDC handed out. Contexts from CreateCompatibleDC go to DeleteDC
// instead.
int ReleaseDC(HWND hwnd, HDC dc);
HWND WindowFromDC(HDC dc);

// ---- scroll bars of a window or a scroll bar control -----------------------
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw);
// The caller sets cbSize and fMask first; only the fields that fMask names are filled in.
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
// With a page size set, the highest reachable position is the maximum minus page plus 1: range 0
// to 99 with page 10 stops at 90.
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);

// ---- caret -----------------------------------------------------------------
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);
// Hiding adds up: after two calls, ShowCaret is needed twice before the caret appears again.
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(LPPOINT point);

// ---- rectangles --------------------------------------------------------------
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT dest, LPCRECT src);
BOOL IsRectEmpty(LPCRECT rect);
BOOL EqualRect(LPCRECT a, LPCRECT b);
// Left and top edges count as inside, right and bottom as outside: a 0, 0, 10, 10 rectangle holds
// (9, 9) but not (10, 10).
BOOL PtInRect(LPCRECT rect, POINT point);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
// Moves each side, so the width grows by twice dx: 10 to 20 with dx 3 becomes 7 to 23. Negative
// values shrink.
BOOL InflateRect(LPRECT rect, int dx, int dy);
// Answers FALSE and empties `dest` when the two do not overlap; rectangles that only share an edge
// do not.
BOOL IntersectRect(LPRECT dest, LPCRECT a, LPCRECT b);
BOOL UnionRect(LPRECT dest, LPCRECT a, LPCRECT b);
BOOL SubtractRect(LPRECT dest, LPCRECT a, LPCRECT b);
// Multiplies in 64 bits and rounds to the nearest, so the product cannot overflow: 7, 3, 2 gives
// 11 for 10.5. A denominator of 0 answers -1.
int MulDiv(int number, int numerator, int denominator);

// ---- system values ---------------------------------------------------------
COLORREF GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
int GetSystemMetrics(int index);
BOOL SystemParametersInfo(UINT action, UINT param, LPVOID data, UINT winIni);
HGDIOBJ GetStockObject(int object);
BOOL MessageBeep(UINT type);
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// ---- GDI objects -------------------------------------------------------------
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HFONT CreateFontIndirect(const LOGFONT* font);
// A negative height asks for the character height, a positive one for the whole cell. A 9 point
// font at 96 dots per inch is -12, from 9 * 96 / 72.
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
    DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
    DWORD pitchAndFamily, LPCSTR faceName);
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// A fresh memory context holds a one-bit bitmap, so passing that context gives a monochrome
// result; pass the window's context for colour.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// The memory behind `bits` belongs to the bitmap and goes with it. Rows are padded to 4 bytes, so
// 5 pixels of 24 bits take 16 bytes, not 15; a negative height puts the top row first.
HBITMAP CreateDIBSection(
    HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD offset);
int GetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT lines, void* bits, LPBITMAPINFO info, UINT usage);
int SetDIBits(
    HDC dc, HBITMAP bitmap, UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
LONG GetBitmapBits(HBITMAP bitmap, LONG bytes, void* bits);
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(LPCRECT rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
// `dest` must be an existing region, whose old content is replaced; it may be one of the sources.
// The answer is the kind of region that results, with ERROR for failure.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, LPRECT rect);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, LPCRECT rect);
BOOL EqualRgn(HRGN a, HRGN b);
// An object must be selected out of its device context before it is deleted.
BOOL DeleteObject(HGDIOBJ object);
int GetObject(HGDIOBJ object, int size, LPVOID out);
DWORD GetObjectType(HGDIOBJ object);

// ---- device contexts -------------------------------------------------------
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Answers the object it replaces, which the caller keeps and selects back before deleting its own.
// For a region the answer is a region kind instead.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
int SaveDC(HDC dc);
// A positive value is one that SaveDC answered; -1 means the latest save. States saved after the
// restored one are dropped.
BOOL RestoreDC(HDC dc, int saved);
int GetDeviceCaps(HDC dc, int index);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int SetMapMode(HDC dc, int mode);
BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetViewportOrgEx(HDC dc, LPPOINT out);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old);
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old);
BOOL GetWindowOrgEx(HDC dc, LPPOINT out);
// Subtracts the window origin and adds the viewport origin in MM_TEXT: with origins 10 and 50,
// logical x 30 becomes device x 70.
BOOL LPtoDP(HDC dc, LPPOINT points, int count);
BOOL DPtoLP(HDC dc, LPPOINT points, int count);
COLORREF SetDCBrushColor(HDC dc, COLORREF color);
COLORREF SetDCPenColor(HDC dc, COLORREF color);

// Uses a copy, so the caller still owns the region, and null removes the clipping. The region is
// in device coordinates, while IntersectClipRect takes logical ones.
int SelectClipRgn(HDC dc, HRGN region);
int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, LPRECT rect);
int GetClipRgn(HDC dc, HRGN region);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, LPCRECT rect);

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old);
// The end point itself is not drawn but becomes the current position, so joined lines do not paint
// a shared corner twice.
BOOL LineTo(HDC dc, int x, int y);
BOOL GetCurrentPositionEx(HDC dc, LPPOINT out);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL PolyPolygon(HDC dc, const POINT* points, const INT* counts, int polygons);
// Outlines with the selected pen and fills with the selected brush; the right and bottom edges lie
// outside the figure.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
int FillRect(HDC dc, LPCRECT rect, HBRUSH brush);
int FrameRect(HDC dc, LPCRECT rect, HBRUSH brush);
BOOL InvertRect(HDC dc, LPCRECT rect);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
BOOL PaintRgn(HDC dc, HRGN region);
BOOL InvertRgn(HDC dc, HRGN region);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
    int srcHeight, DWORD rop);
BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
    int srcHeight, UINT transparentColor);
BOOL GdiFlush();

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int length);
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT length, const INT* dx);
// A length of -1 means the text ends at its null. DT_CALCRECT draws nothing and adjusts `rect` to
// the size the text needs.
int DrawText(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format);
BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int length, LPSIZE size);
// `dx` receives running widths from the start of the text, not single character widths, and needs
// room for `length` entries.
BOOL GetTextExtentExPoint(HDC dc, LPCSTR text, int length, int maxExtent, LPINT fit, LPINT dx, LPSIZE size);
BOOL GetTextMetrics(HDC dc, LPTEXTMETRIC metrics);
int GetTextFace(HDC dc, int count, LPSTR face);
BOOL GetCharWidth32(HDC dc, UINT first, UINT last, LPINT widths);

BOOL DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state);
// Drawn by inverting, so a second call with the same rectangle removes it; the two calls must
// match exactly.
BOOL DrawFocusRect(HDC dc, LPCRECT rect);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DrawIconEx(
    HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flicker, UINT flags);
BOOL DrawState(HDC dc, HBRUSH brush, void* outputProc, LPARAM data, WPARAM wData, int x, int y, int cx,
    int cy, UINT flags);

// ---- icons, cursors, bitmaps and menus by resource id ------------------------
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
void* LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
HICON CopyIcon(HICON icon);
BOOL DestroyIcon(HICON icon);
BOOL DestroyCursor(HCURSOR cursor);
// Makes new bitmaps for the mask and colour members, which the caller must delete.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
HICON CreateIconIndirect(ICONINFO* info);

HMENU CreateMenu();
HMENU CreatePopupMenu();
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
// Destroys a submenu attached to the item; RemoveMenu only detaches it, leaving the caller to
// reuse or destroy it.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
int GetMenuItemCount(HMENU menu);
// Answers -1 as an unsigned value for an item that opens a submenu, so compare before using it as
// a command.
UINT GetMenuItemID(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int max, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
// `bounds` (screen coordinates; null for the screen) is the area the menu
// stays within: Win32 ignores it, this layer keeps a menu on an emulated
// hand-held screen with it.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, LPCRECT bounds);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, TPMPARAMS* params);
BOOL EndMenu();

// ---- image lists ---------------------------------------------------------------
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_SetImageCount(HIMAGELIST list, UINT count);
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// The image count follows from the bitmap's width: 64 pixels in a list of 16 wide images adds
// four. The answer is the index of the first, or -1.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
int ImageList_AddIcon(HIMAGELIST list, HICON icon);
BOOL ImageList_Replace(HIMAGELIST list, int index, HBITMAP image, HBITMAP mask);
// Later images move down by one, so stored indexes past this one go stale; -1 removes all images.
BOOL ImageList_Remove(HIMAGELIST list, int index);
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
BOOL ImageList_DrawEx(
    HIMAGELIST list, int index, HDC dc, int x, int y, int dx, int dy, COLORREF bk, COLORREF fg, UINT style);
// Creates a new icon that the caller releases with DestroyIcon.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
COLORREF ImageList_GetBkColor(HIMAGELIST list);
HIMAGELIST ImageList_LoadBitmap(HINSTANCE instance, LPCSTR name, int cx, int grow, COLORREF mask);

// ---- common controls initialisation (nothing to do; kept for callers) --------
void InitCommonControls();
