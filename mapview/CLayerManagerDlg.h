// The map's layer manager: the layers drawn on the map besides live survey
// data (DXF drawings with their DXF layers, geo-referenced JPEG and TIFF
// images, the one LandXML file with its collections, and the point
// database), with their visibility and settings, and the layer list kept in
// the project settings as File/Conf pairs.
#pragma once

#include "mapview/CLayerItem.h"
#include "platform/base/CString.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

#include <vector>

// Layer kinds.
enum LayerKind { LayerDxf = 0, LayerLandXml = 1, LayerImage = 2 };

struct LayerExtents {
    int valid;
    double maxNorth;
    double minNorth;
    double minEast;
    double maxEast;
};

class CGridCtrl;

// The layer list is one per program: its model is static, and the one
// modeless window (made by the application on first use) shows it as a tree.
class CLayerManagerDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2851,
        IDC_TREE = 1375,
        IDC_ADD_FILE = 1190,
        IDC_REMOVE_FILE = 1157,
        IDC_FILE_SETTINGS = 1151,
    };
    // Icons of the tree: hidden, shown, partly shown, group.
    enum { kIconHidden = 0, kIconVisible = 1, kIconPartly = 2, kIconGroup = 3 };

    explicit CLayerManagerDlg(CWnd* parent = nullptr);
    ~CLayerManagerDlg() override;
    CLayerManagerDlg(const CLayerManagerDlg&) = delete;
    CLayerManagerDlg& operator=(const CLayerManagerDlg&) = delete;

    // Refreshes the database layers when the tree is built, shows (1) or
    // hides the window, and with add 1 runs "Add File" at once.
    void Show(int show, int add);
    // Empties the list and the tree, destroys the window and marks the tree
    // unbuilt (a project closes).
    void RemoveAllLayers();
    // The buttons' work, also for callers that drive the dialog.
    void OnAddFile();
    void OnRemoveFile();
    void OnFileSettings();
    // A click on an item's icon: flips its visibility.
    void ToggleItemAt(HTREEITEM item);
    // The tree's entry of an item and back.
    HTREEITEM GetTreeItem(const CLayerItem* item) const;
    CLayerItem* GetLayerItem(HTREEITEM item) const;
    CTreeCtrl& GetTree() { return m_tree; }
    int IsTreeBuilt() const { return m_treeBuilt; }
    // Puts the tree in line with the items (names, order, icons).
    void SyncTree();

    BOOL OnInitDialog() override;
    void OnCancel() override;

    // The one window, or none while it has not been made.
    static CLayerManagerDlg* GetInstance();

    // For every automap code with a display segment (and for points without
    // a code, "Undefined") a database layer, named by the code; sorted;
    // visibility applied.
    static void RefreshDatabaseLayers();
    // Flips the visibility an icon click on the item stands for: a DXF file
    // or LandXML file all its layers to the opposite of the file's flag,
    // "Database" all database layers, a single layer its own; groups
    // nothing.
    static void ToggleItem(CLayerItem* item);
    // Shows or hides the text of the DXF file's layers by its show-text flag.
    static void ApplyDxfTextSetting(CLayerItem* file);
    // The icon an item shows.
    static int GetItemIcon(const CLayerItem* item);

    // The file of the one LandXML layer; empty when there is none.
    static CString GetLandXmlFile();
    // Replaces the LandXML layer entry with the path (the file is not read
    // here).
    static void SetLandXmlFile(const CString& path);
    // Removes a layer by its file; removing the LandXML layer clears the
    // LandXML data of the document, after the user agreed when that data
    // holds roads or parcels. False when no layer has that file or the user
    // kept it.
    static bool RemoveLayer(const CString& path);
    static int GetLayerCount();
    // Shows the application's one layer manager window modeless, starting a
    // file addition when `addFile` is 1 (the view controls and the
    // keyboard shortcut).
    static void Show(int addFile);
    // Extents of the visible image and DXF layers.
    static void GetLayerExtents(LayerExtents* extents);
    // Forgets every layer (a project closes), taking their map geometry away.
    static void Clear();

    // ---- stored layers ----
    // Adds one stored layer: a path with a '.' and no '/' or '\\' is taken
    // in the project folder; "Database" hides the database layers named in
    // the setting text; otherwise the text after the last '.' of the name
    // (any case) chooses "dxf", "xml", "jpg" or "tif". 1 when added; 0 with
    // the reason in `error` (an unknown kind, a file already loaded, a
    // failed load). `importNotes` false reads a LandXML file without the
    // import's notes (a stored layer read again as the project opens).
    static int AddLayerFile(const CString& path, const CString& config, CString* error, bool importNotes = true);
    // A stored layer of the project settings: added as AddLayerFile does;
    // one that cannot be loaded is kept (path and setting text as given) and
    // listed after the loaded layers by GetLayerFile and GetLayerConfig, so
    // that saving the settings does not erase it. 0 with `error` set then.
    static int RestoreLayerFile(const CString& path, const CString& config, CString* error);
    // Path and setting text of the index-th stored layer (the database first,
    // then the files in the order added, then those kept unloaded); empty
    // past the last. Paths in the
    // project folder are given relative to it.
    static CString GetLayerFile(int index);
    static CString GetLayerConfig(int index);
    // The n-th comma-separated field of a setting text as an integer; -1
    // when the text is empty, begins with a line break, or the field is not a
    // number.
    static int GetConfField(const CString& config, int field);
    // The kind of a layer file by the text after the last '.' of its name,
    // lower-cased ("site.v2.dxf" is "dxf"); empty without a '.'.
    static CString LayerFileKind(const CString& path);

    // The items, in the order they were made (for the dialog's tree and tests).
    static const std::vector<CLayerItem*>& GetItems();
    // Sets an item's visibility and brings the map in line.
    static void SetItemVisible(CLayerItem* item, int visible);
    // Redefines an image's texture with its opacity: value scale
    // ((100 - opacity) / 100, 1.0).
    static void ApplyImageOpacity(CLayerItem* item);
    static void ApplyVisibility();
    // The names of the hidden database layers, as the setting text keeps them.
    static CString GetHiddenDatabaseLayers();

protected:
    afx_msg void OnPaint();
    afx_msg void OnTreeClick(NMHDR* header, LRESULT* result);
    afx_msg void OnTreeDblClick(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    void BuildTree();
    void Layout();

    CTreeCtrl m_tree;
    CImageList m_images;
    CToolButton m_addButton, m_removeButton, m_settingsButton;
    int m_treeBuilt = 0;

    static int AddDxfLayer(const CString& path, const CString& config, CString* error);
    static int AddImageLayer(const CString& path, const CString& kind, const CString& config, CString* error);
    static bool LoadImageLayer(const CString& path, const CString& kind, CLayerItem* item, CString* error);
    static int AddLandXmlLayer(
        const CString& path, const CString& hidden, bool read, CString* error, bool importNotes = true);
    static void RemoveItem(CLayerItem* item);
};
