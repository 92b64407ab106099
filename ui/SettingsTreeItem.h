// CSettingsTreeItem: one row of the property tree. A top-level row is a
// category (bold label, expand box, no value); deeper rows show a label
// and a value that the item kinds draw and edit. The control owns every
// inserted item and deletes it.
#pragma once

#include "platform/win/WinLayer.h"

#include <cstdint>

class CSettingsTree;

class CSettingsTreeItem {
public:
    CSettingsTreeItem();
    virtual ~CSettingsTreeItem();

    CSettingsTreeItem(const CSettingsTreeItem&) = delete;
    CSettingsTreeItem& operator=(const CSettingsTreeItem&) = delete;

    // Hooks of the item kinds; the base does nothing.
    virtual void DrawAttribute(CDC* dc, const RECT& value);
    virtual void OnActivate();
    virtual void OnMove();
    virtual void OnRefresh();
    virtual void OnCommit();
    virtual void OnDestroy();
    virtual void OnDeselect();
    virtual void OnSelect();
    virtual void OnExpand(BOOL expanded);

    // Opens the in-place editor.
    void Activate();
    // Ends editing; the first call after an activation notifies the owner.
    void CommitChanges();
    void Select(BOOL select);
    void Expand(BOOL expand);

    void SetReadOnly(BOOL readOnly) { m_readOnly = readOnly ? 1 : 0; }
    // A hidden row takes no place in the list (its children neither).
    void SetHidden(BOOL hidden) { m_hidden = hidden ? 1 : 0; }
    BOOL IsHidden() const { return m_hidden; }
    BOOL IsReadOnly() const { return m_readOnly; }
    const CString& GetLabel() const { return m_label; }
    const CString& GetDescription() const { return m_description; }

    int GetId() const { return m_id; }
    CSettingsTreeItem* GetParent() const { return m_parent; }
    CSettingsTreeItem* GetChild() const { return m_child; }
    CSettingsTreeItem* GetSibling() const { return m_sibling; }
    // The row below in the control's display list.
    CSettingsTreeItem* GetNextDisplayed() const { return m_nextDisplayed; }
    CSettingsTree* GetOwner() const { return m_owner; }
    BOOL IsSelected() const { return m_selected; }
    BOOL IsExpanded() const { return m_expanded; }
    BOOL IsActive() const { return m_active; }
    BOOL IsCommitted() const { return m_committed; }
    int GetHeight() const { return m_height; }
    // Where the row was laid out last: indent and content y of its top.
    CPoint GetLocation() const { return m_location; }
    // Value area in list-window coordinates, as of the last layout.
    CRect GetValueRect() const { return m_valueRect; }
    CRect GetLabelRect() const { return m_labelRect; }
    // Expand box in content coordinates; empty for a row without children.
    CRect GetExpandBox() const { return m_expandBox; }
    // A top-level row (its parent is the control's root).
    BOOL IsCategory() const;

protected:
    // Lays the row out at indent x and content y, appends it to the
    // control's display list and, with a DC, draws it; recurses into the
    // shown children. Answers the height used.
    int DrawItem(CDC* dc, const CRect& client, int x, int y);
    void DrawExpandBox(CDC* dc, int top) const;
    void DrawLabel(CDC* dc, BOOL enabled);
    // The common part of drawing a value: font, colours by read-only and
    // enabled state, transparent text; restored afterwards.
    void DrawValueText(CDC* dc, const RECT& value, const CString& text, UINT format) const;
    void SetHeight(int height) { m_height = height; }
    // Whether the control's window is enabled (true outside a control).
    BOOL IsControlEnabled() const;

    CString m_label;
    CString m_description;
    int m_id = 0;
    CSettingsTreeItem* m_parent = nullptr;
    CSettingsTreeItem* m_sibling = nullptr;
    CSettingsTreeItem* m_child = nullptr;
    CSettingsTreeItem* m_nextDisplayed = nullptr;
    CRect m_expandBox;
    CSettingsTree* m_owner = nullptr;
    CPoint m_location;
    CRect m_valueRect;
    int m_committed = 0;
    int m_height = 21;
    CRect m_labelRect;
    int m_selected = 0;
    int m_expanded = 0;
    int m_active = 0;
    int m_readOnly = 0;
    int m_hidden = 0;
    COLORREF m_valueBackground;
    COLORREF m_valueText;
    COLORREF m_categoryColor;
    COLORREF m_labelText;
    COLORREF m_labelBackground;
    // Never reused, unlike the id: tells a live item from a new one that
    // took the memory of a deleted one.
    std::uint64_t m_serial = 0;

    friend class CSettingsTree;
    friend class CSettingsTreeList;
};

// The label drawn in a given width: whole when it fits with the margin,
// else cut from the end and ended with "..." (at least one character
// kept).
CString FitSettingsTreeLabel(CDC* dc, const CString& text, int width, int margin);
