// The Surface Manager: every surface set and surface of the project in a
// tree, each surface with its three display modes (contour lines, TIN
// wireframe, TIN solid face) switched by a click on their icons; surface
// files loaded and saved; the surface settings, the volume calculation and
// a surface's information opened from here. One modeless window made by
// the application and kept for the program's life.
#pragma once

#include "platform/win/ImageList.h"
#include "platform/win/TreeCtrl.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class CSurface;

class CSurfaceManagerDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2039,
        IdTree = 1375,
        IdSettings = 1151,
        IdVolumes = 1152,
        IdLoad = 1153,
        IdSave = 1263,
    };
    // Icons of the tree: a mode off or a surface with none on; a mode on
    // or a surface with all three on; a surface with one or two on; a set.
    enum { kIconOff = 0, kIconOn = 1, kIconPartly = 2, kIconSet = 3 };

    explicit CSurfaceManagerDlg(CWnd* parent = nullptr);
    ~CSurfaceManagerDlg() override;
    CSurfaceManagerDlg(const CSurfaceManagerDlg&) = delete;
    CSurfaceManagerDlg& operator=(const CSurfaceManagerDlg&) = delete;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // Puts the tree in line with the document's surface sets: from empty
    // after ResetTree (or the first time), else adding the sets it lacks.
    void Refresh();
    // The next Refresh starts from empty (the document rebuilt or dropped
    // its surface sets); the tree's entries are dropped now, so that none
    // is left naming a set or surface that is gone.
    void ResetTree();
    // ResetTree on the application's manager when it has been made.
    static void ResetMadeTree();
    // The tree lets go of the surfaces about to be freed, then lists the
    // sets left.
    void ForgetDesign() override { ResetTree(); }
    void ListDesignLeft() override { Refresh(); }

    // The list of the dialog that opened the manager: filled again when the
    // manager closes (none: nothing is filled).
    void SetSurfaceCombo(CComboBox* list) { m_surfaceCombo = list; }
    CComboBox* GetSurfaceCombo() const { return m_surfaceCombo; }

    // Brings every surface of every set in line with its display modes
    // (`force` 1 reloads the shown ones); each that fails to load says so.
    void ApplyDisplayModes(int force);
    // The selected surface (a mode item stands for its surface), or none:
    // a set, nothing selected, or a surface not loaded. With `require` 1
    // the reason is shown.
    CSurface* GetSelectedSurface(int require);

    // Empties `list` and adds every loaded surface of the project (a mode on
    // and its data in the surface library), the surface as item data;
    // selects the application's current surface, else the first; the list
    // is enabled only when it has entries.
    static void FillSurfaceCombo(CComboBox& list);
    // The same, with every visible surface (a mode on, loaded or not): the
    // surface chooser's list.
    static void FillSurfaceList(CComboBox& list, bool loadedOnly = false);
    // A surface is visible while its contours or its TIN are shown.
    static bool IsSurfaceVisible(const CSurface& surface);

    // The buttons' work.
    void OnSettings();
    void OnVolumes();
    void OnLoad();
    void OnSave();

    CTreeCtrl& GetTree() { return m_tree; }
    // The tree entry of a surface (null when not listed) and of one of its
    // modes (0 contours, 1 wireframe, 2 solid face).
    HTREEITEM FindSurfaceItem(const CSurface* surface) const;
    HTREEITEM FindModeItem(const CSurface* surface, int mode) const;
    // The icon of an entry as the tree shows it.
    int GetItemIcon(HTREEITEM item) const;

protected:
    void OnCancel() override;
    afx_msg void OnPaint();
    afx_msg void OnTreeDblClick(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    enum ItemKind { kItemNone, kItemSet, kItemSurface, kItemMode };
    ItemKind KindOf(HTREEITEM item) const;
    void AddSet(const CString& name, CLandXmlElement* set);
    void UpdateIcons();
    // An icon click on `item`: a surface switches all its modes on (none
    // was on) or off, a mode flips; a set does nothing. True when acted.
    bool ClickIcon(HTREEITEM item);
    void Layout();
    void ShowMessage(const CString& text);

    CTreeCtrl m_tree;
    CImageList m_images;
    CToolButton m_settingsButton, m_volumesButton, m_loadButton, m_saveButton;
    int m_rebuild = 0;
    int m_layoutPending = 0;
    CComboBox* m_surfaceCombo = nullptr;
};
