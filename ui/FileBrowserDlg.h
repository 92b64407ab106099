// CFileBrowserDlg: the program's only file chooser (no system file dialog
// is used). A tree of the file system's folders, the files of the selected
// folder that match a filter, and, when saving, a box for the file name.
// One class serves three purposes chosen by mode bits: choosing a folder,
// opening an existing file and naming a file to save.
//
// Folders are held with a trailing '/'. The tree's top item stands for the
// computer; under it the file system's root takes the place that drives
// have on the hand-held devices. Browsing never creates, changes or deletes
// anything on disk.
//
// Callers set the caption and the help topic, then the mode, the folder and
// the filter, run the dialog with DoModal and read the result on IDOK.
#pragma once

#include "platform/win/WinLayer.h"
#include "ui/PointIdEdit.h"
#include "ui/XGDialog.h"

#include <cstdint>

class CFileBrowserDlg : public CXGDialog {
    DECLARE_DYNAMIC(CFileBrowserDlg)
public:
    enum : UINT {
        IdTemplate = 2801,
        IdNameBox = 2822,
        IdNameLabel = 2823,
        IdTree = 2824,
        IdList = 2825,
        // Icons of the tree: the computer, a drive (the file system root), a folder.
        IconComputer = 2894,
        IconDrive = 2891,
        IconFolder = 2893
    };
    // Mode bits; a mode is on when all of its bits are set.
    enum : int {
        FBM_SELECTPATH = 1,
        FBM_OPEN = 2,
        FBM_SAVE = 4,
        FBM_OVERWRITE = 16,
        FBM_PREVIEW = 32,
        FBM_NOSIZE = 256,
        FBM_NODATE = 512
    };
    // Data of a tree item: the computer, a folder whose subfolders are in
    // the tree, a folder whose subfolders are not read yet (it holds one
    // placeholder child), the placeholder.
    enum : int { ItemComputer = 0, ItemRead = 1, ItemUnread = 2, ItemPlaceholder = 3 };
    // Files from this size on are too large to preview.
    static constexpr std::int64_t PreviewLimit = 500001;

    explicit CFileBrowserDlg(CWnd* parent = nullptr);
    ~CFileBrowserDlg() override;

    void SetMode(int mode) { m_mode = mode; }
    // The folder to start in; a trailing '/' is added when the dialog opens.
    void SetFolder(CString folder) { m_folder = folder; }
    // Comma-separated file patterns, such as "*.xml" or "*.dxf,*.xml".
    void SetFilter(CString filter) { m_filter = filter; }
    // A preset name for saving; any folder part is dropped when the dialog
    // opens.
    void SetFileName(CString name) { m_fileName = name; }

    // Folder + file name (open and save).
    CString GetPath() const { return m_path; }
    // The selected folder with its trailing '/'.
    CString GetFolder() const { return m_folder; }
    // The text of the path after its last dot, in lower case (the whole
    // path in lower case when it holds no dot).
    CString GetExtension() const;
    // "File saved as:" and the path, under this dialog's caption.
    void ShowSavedMessage();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // The size text of the list: bytes, KB or MB rounded to a whole number.
    static CString FormatSize(std::int64_t size);

    // Controls, for the owner's tests and for drawing.
    CTreeCtrl& GetTree() { return m_tree; }
    CListCtrl& GetList() { return m_list; }
    CPointIdEdit& GetNameBox() { return m_nameBox; }
    // The tree item of the folder given before the dialog opened, when the
    // tree met it.
    HTREEITEM GetInitialFolderItem() const { return m_initialItem; }
    // The folder path of a tree item ('/'-terminated; empty for the top).
    CString GetItemPath(HTREEITEM item) const;

protected:
    void OnOK() override;

    afx_msg void OnPaint();
    afx_msg void OnTreeExpanding(NMHDR* nm, LRESULT* result);
    afx_msg void OnTreeSelChanged(NMHDR* nm, LRESULT* result);
    afx_msg void OnTreeClick(NMHDR* nm, LRESULT* result);
    afx_msg void OnTreeDblClick(NMHDR* nm, LRESULT* result);
    afx_msg void OnListClick(NMHDR* nm, LRESULT* result);
    afx_msg void OnListDblClick(NMHDR* nm, LRESULT* result);
    afx_msg void OnNameChanged();
    afx_msg void OnPreview();
    DECLARE_MESSAGE_MAP()

    // Adds the subfolders of `folder` under `parent` (see the .cpp).
    void AddFolders(const CString& folder, HTREEITEM parent);
    // Gives `item` a placeholder child when `folder` holds any subfolder.
    void AddPlaceholder(const CString& folder, HTREEITEM item);
    void FillFileList(const CString& folder, const CString& filter);
    // Takes the selected list entry as the chosen file; false when none.
    bool TakeListSelection();
    void EnableResultButtons(BOOL enable);
    bool HasMode(int bits) const { return (m_mode & bits) == bits; }
    void LayoutControls(const CRect& body);

private:
    CTreeCtrl m_tree;
    CListCtrl m_list;
    CStatic m_nameLabel;
    CPointIdEdit m_nameBox;
    CString m_name;
    int m_mode = 0;
    CString m_folder;
    CString m_fileName;
    CString m_path;
    CString m_filter;
    CImageList m_images;
    HTREEITEM m_initialItem = nullptr;
    // Height of the name box's client area, measured once from the template.
    int m_nameHeight = 0;
    // True while the dialog fills its tree; selection changes it makes
    // then are not the user's.
    bool m_building = false;
};
