// The standard controls' C++ classes: thin objects over the control
// windows (the behaviour lives in the window classes), so that a handle
// object from GetDlgItem and a member subclassing the same window act the
// same. They add no data members.
#pragma once

#include "platform/win/Wnd.h"

class CImageList;

// Both image kinds follow one pattern: the setter returns the handle shown before, or null if
// there was none, and the class destroys neither the old nor the new one. A caller that replaces
// an image it created still has to free the old handle itself.
class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic() = default;
    // The default id suits a label that no code looks up. Pass a distinct one when the control has
    // to be found by id.
    virtual BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;
};

// Check mark, pressed look and style are separate here: SetCheck changes the mark, SetState only
// the pressed look without producing a click, and SetButtonStyle the kind of button. To paint an
// owner-drawn button, override DrawItem; OnChildNotify calls it.
class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    CButton() = default;
    virtual BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    UINT GetState() const;
    void SetState(BOOL highlight);
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    HICON SetIcon(HICON icon);
    HICON GetIcon() const;
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;
    // Owner-drawn buttons draw themselves here (WM_DRAWITEM reflected from
    // the parent).
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// Positions are zero-based character offsets into the whole text, and lines also count from zero.
// An argument of -1 has a special meaning that differs from method to method. The DWORD forms of
// GetSel and SetSel squeeze both ends into 16 bits each, so long text needs the int forms.
class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit() = default;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL CanUndo() const;
    int GetLineCount() const;
    BOOL GetModify() const;
    void SetModify(BOOL modified = TRUE);
    void GetRect(LPRECT rect) const;
    DWORD GetSel() const;
    void GetSel(int& start, int& end) const;
    int GetLine(int index, LPSTR buffer, int max) const;
    void LimitText(int chars = 0);
    void SetLimitText(UINT max);
    UINT GetLimitText() const;
    int LineFromChar(int index = -1) const;
    int LineIndex(int line = -1) const;
    int LineLength(int line = -1) const;
    void LineScroll(int lines, int chars = 0);
    void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE);
    void SetPasswordChar(TCHAR ch);
    TCHAR GetPasswordChar() const;
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    void SetSel(DWORD selection, BOOL noScroll = FALSE);
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    BOOL Undo();
    void Clear();
    void Copy();
    void Cut();
    void Paste();
    void EmptyUndoBuffer();
    int GetFirstVisibleLine() const;
    BOOL FmtLines(BOOL addEol);
    void SetMargins(UINT left, UINT right);
    DWORD GetMargins() const;
    CPoint PosFromChar(UINT ch) const;
    int CharFromPos(CPoint point) const;
    BOOL SetTabStops(int count, LPINT stops);
};

// Items are addressed by zero-based index, and failures come back as negative codes such as
// CB_ERR. An index is good only until items are added or removed before it, so identify an item
// over a longer time by its item data.
class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    CComboBox() = default;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int select);
    DWORD GetEditSel() const;
    BOOL SetEditSel(int start, int end);
    BOOL LimitText(int max);
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    void* GetItemDataPtr(int index) const;
    int SetItemDataPtr(int index, void* data);
    // No buffer size is passed along, so the buffer must hold GetLBTextLen(index) + 1 bytes. The
    // CString form does that sizing itself.
    int GetLBText(int index, LPSTR text) const;
    void GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const;
    int SetItemHeight(int index, UINT height);
    int GetItemHeight(int index) const;
    int FindString(int startAfter, LPCSTR text) const;
    int FindStringExact(int startAfter, LPCSTR text) const;
    int SelectString(int startAfter, LPCSTR text);
    int AddString(LPCSTR text);
    int DeleteString(UINT index);
    int InsertString(int index, LPCSTR text);
    void ResetContent();
    void ShowDropDown(BOOL show = TRUE);
    BOOL GetDroppedState() const;
    void GetDroppedControlRect(LPRECT rect) const;
    int SetTopIndex(int index);
    int GetTopIndex() const;
    int SetDroppedWidth(UINT width);
    int GetDroppedWidth() const;
    int SetExtendedUI(BOOL extended = TRUE);
    void Clear();
    void Copy();
    void Cut();
    void Paste();
};

// Serves both single and multiple selection, through different calls: GetCurSel and SetCurSel are
// for single-selection lists, while SetSel, GetSelCount and GetSelItems are for multiple-selection
// ones. Using the wrong set gives an error code or a misleading answer.
class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    CListBox() = default;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int select);
    int GetText(int index, LPSTR buffer) const;
    void GetText(int index, CString& text) const;
    int GetTextLen(int index) const;
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    void* GetItemDataPtr(int index) const;
    int SetItemDataPtr(int index, void* data);
    int AddString(LPCSTR text);
    int InsertString(int index, LPCSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int FindString(int startAfter, LPCSTR text) const;
    int FindStringExact(int startAfter, LPCSTR text) const;
    int SelectString(int startAfter, LPCSTR text);
    int GetTopIndex() const;
    int SetTopIndex(int index);
    int GetItemHeight(int index) const;
    int SetItemHeight(int index, UINT height);
    int GetItemRect(int index, LPRECT rect) const;
    UINT ItemFromPoint(CPoint point, BOOL& outside) const;
    int GetSel(int index) const;
    int SetSel(int index, BOOL select = TRUE);
    int GetSelCount() const;
    int GetSelItems(int max, LPINT items) const;
    int SetCaretIndex(int index, BOOL scroll = TRUE);
    int GetCaretIndex() const;
    void SetHorizontalExtent(int extent);
};

// Unlike the other controls here, this one goes through the scroll bar functions of the API and
// not through messages. Once a page size is set, the highest position a user can reach is
// GetScrollLimit, not the range maximum.
class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    CScrollBar() = default;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetScrollPos() const;
    int SetScrollPos(int pos, BOOL redraw = TRUE);
    void GetScrollRange(LPINT minPos, LPINT maxPos) const;
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE);
    void ShowScrollBar(BOOL show = TRUE);
    BOOL EnableScrollBar(UINT arrows = ESB_ENABLE_BOTH);
    BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL);
    int GetScrollLimit();
};

// SetPos, OffsetPos and StepIt return the position from before the change, so call GetPos for the
// new one. SetRange carries 16-bit limits; use SetRange32 for larger ones.
class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    CProgressCtrl() = default;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int GetPos() const;
    int SetPos(int pos);
    int OffsetPos(int pos);
    int SetStep(int step);
    int StepIt();
    COLORREF SetBarColor(COLORREF color);
    COLORREF SetBkColor(COLORREF color);
};

// Position and range come in a 16-bit and a 32-bit family. Values outside -32768 to 32767 survive
// only in the calls whose names end in 32, so use one family throughout for a given control.
class CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    CSpinButtonCtrl() = default;
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    BOOL SetAccel(int count, UDACCEL* accel);
    UINT GetAccel(int count, UDACCEL* accel) const;
    int SetBase(int base);
    UINT GetBase() const;
    CWnd* SetBuddy(CWnd* buddy);
    CWnd* GetBuddy() const;
    int SetPos(int pos);
    int GetPos() const;
    int SetPos32(int pos);
    int GetPos32(LPBOOL error = nullptr) const;
    void SetRange(short lower, short upper);
    DWORD GetRange() const;
    void GetRange(int& lower, int& upper) const;
    void SetRange32(int lower, int upper);
    void GetRange32(int& lower, int& upper) const;
};

// A tool is identified by its window together with its id, and later calls must name the same pair
// that AddTool was given. Id 0 stands for the whole window, so give a tool with its own rectangle
// a nonzero id.
class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl() = default;
    virtual BOOL Create(CWnd* parent, DWORD style = 0);
    void Activate(BOOL activate);
    // The default text is a marker value, not a readable string: it makes the tip ask for its text
    // by notification when it is about to show.
    BOOL AddTool(
        CWnd* wnd, LPCSTR text = LPSTR_TEXTCALLBACK, LPCRECT toolRect = nullptr, UINT_PTR toolId = 0);
    BOOL AddTool(CWnd* wnd, UINT textId, LPCRECT toolRect = nullptr, UINT_PTR toolId = 0);
    void DelTool(CWnd* wnd, UINT_PTR toolId = 0);
    int GetToolCount() const;
    void UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR toolId = 0);
    void GetText(CString& text, CWnd* wnd, UINT_PTR toolId = 0) const;
    void SetToolRect(CWnd* wnd, UINT_PTR toolId, LPCRECT rect);
    void RelayEvent(LPMSG msg);
    int SetMaxTipWidth(int width);
    void SetDelayTime(UINT delay);
    // The first argument selects which delay to set (a TTDT_ constant); the second is the time in
    // milliseconds.
    void SetDelayTime(DWORD duration, int time);
    void SetTipBkColor(COLORREF color);
    void SetTipTextColor(COLORREF color);
    void Pop();
    void Update();
};
