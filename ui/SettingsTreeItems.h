// The item kinds of the property tree: a static text, a check box, a drop
// down list of entries carrying integer values, and an edit box for text
// and numbers. Each editable kind is its own editor window (a child of the
// tree's list window with the item's id), hidden on the value rectangle
// until the item is activated; while hidden the item draws the value
// itself. Editing ends in CSettingsTreeItem::CommitChanges, which tells
// the dialog (STN_ITEMCHANGED) once per activation.
#pragma once

#include "ui/PointIdEdit.h"
#include "ui/SettingsTree.h"

// Check styles.
enum : DWORD { STC_SHOWBOX = 0x400, STC_SHOWTEXT = 0x40000 };
// Edit flags.
enum : DWORD { STE_NUMBER = 0x200, STE_PASSWORD = 0x400, STE_MULTILINE = 0x40000 };

class CSettingsTreeStatic : public CSettingsTreeItem {
public:
    CSettingsTreeStatic() = default;

    void SetText(CString text) { m_text = text; }
    const CString& GetText() const { return m_text; }
    // FALSE (nothing stored) until the item is in a control.
    BOOL SetStyle(int style);
    int GetStyle() const { return m_style; }

    void DrawAttribute(CDC* dc, const RECT& value) override;

private:
    CString m_text;
    int m_style = 0;
};

// The drawn check box window of a check item.
class CSettingsTreeCheckBox : public CWnd {
    DECLARE_DYNAMIC(CSettingsTreeCheckBox)
public:
    CSettingsTreeCheckBox();
    ~CSettingsTreeCheckBox() override = default;

    void SetCheckState(int state);
    int GetCheckState() const { return m_checkState; }
    const CString& GetCheckedText() const { return m_checkedText; }
    const CString& GetUncheckedText() const { return m_uncheckedText; }
    // Client coordinates of the area a click toggles, as of the last paint.
    CRect GetBoxRect() const { return m_boxRect; }
    // Turns the state over as a click on the box or the space bar does.
    void Toggle();

protected:
    // A click toggled the state.
    virtual void OnToggled() = 0;

    void Draw(CDC& dc, const CRect& client);
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()

    CString m_uncheckedText;
    CString m_checkedText;
    int m_checkState = 0;
    CRect m_boxRect;
    CWnd* m_ownerControl = nullptr;
    DWORD m_checkStyle = 0;
};

class CSettingsTreeCheck : public CSettingsTreeCheckBox, public CSettingsTreeItem {
    DECLARE_DYNAMIC(CSettingsTreeCheck)
public:
    // The item's own meaning wins over the window's for these names.
    using CSettingsTreeItem::GetOwner;
    using CSettingsTreeItem::GetParent;
    CSettingsTreeCheck() = default;
    ~CSettingsTreeCheck() override;

    BOOL CreateCheckBox(int checked, DWORD style);

    void DrawAttribute(CDC* dc, const RECT& value) override;
    void OnActivate() override;
    void OnMove() override;
    void OnRefresh() override;
    void OnCommit() override;
    void OnDestroy() override;
    void OnDeselect() override;
    void OnSelect() override;

protected:
    void OnToggled() override;
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnKillFocus(CWnd* newWnd);
    DECLARE_MESSAGE_MAP()

private:
    int m_hasFocus = 0;
};

class CSettingsTreeCombo : public CComboBox, public CSettingsTreeItem {
    DECLARE_DYNAMIC(CSettingsTreeCombo)
public:
    // The item's own meaning wins over the window's for these names.
    using CSettingsTreeItem::GetOwner;
    using CSettingsTreeItem::GetParent;
    CSettingsTreeCombo() = default;
    ~CSettingsTreeCombo() override;

    BOOL CreateComboBox(DWORD extraStyle);
    void AddItem(CString text, int value);
    // No entry with the value: the selection stays.
    void SelectValue(int value);
    // CB_ERR with nothing selected.
    int GetSelectedValue() const;

    void DrawAttribute(CDC* dc, const RECT& value) override;
    void OnActivate() override;
    void OnMove() override;
    void OnRefresh() override;
    void OnCommit() override;
    void OnDestroy() override;
    void OnDeselect() override;

protected:
    afx_msg void OnSelChange();
    afx_msg void OnSelEndOk();
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnKillFocus(CWnd* newWnd);
    DECLARE_MESSAGE_MAP()

private:
    int m_hasFocus = 0;
    int m_dropDownHeight = 100;
};

class CSettingsTreeEdit : public CPointIdEdit, public CSettingsTreeItem {
    DECLARE_DYNAMIC(CSettingsTreeEdit)
public:
    // The item's own meaning wins over the window's for these names.
    using CSettingsTreeItem::GetOwner;
    using CSettingsTreeItem::GetParent;
    using CSettingsTreeItem::SetReadOnly;
    CSettingsTreeEdit() = default;
    ~CSettingsTreeEdit() override;

    BOOL CreateEditWindow(DWORD flags, DWORD extraStyle);
    DWORD GetEditFlags() const { return m_editFlags; }

    CString GetText() const;
    // The number the text starts with; 0 without a window or a number
    // (infinities and NaN are no numbers here).
    double GetDouble() const;
    // Out-of-range numbers stop at the int limits.
    int GetInt() const;
    int GetLong() const;
    void SetDouble(double value, int precision);
    void SetInt(int value);
    // Zero shows an empty text.
    void SetLong(long value);

    void DrawAttribute(CDC* dc, const RECT& value) override;
    void OnActivate() override;
    void OnMove() override;
    void OnRefresh() override;
    void OnCommit() override;
    void OnDestroy() override;
    void OnDeselect() override;

protected:
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnKillFocus(CWnd* newWnd);
    DECLARE_MESSAGE_MAP()

private:
    DWORD m_editFlags = 0;
    int m_hasFocus = 0;
    // The text when the editor opened: Escape puts it back.
    CString m_textBefore;
};
