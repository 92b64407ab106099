// Quorrin's main window: the feature list in one grid, the attributes of
// the current feature in another, with the buttons that add, edit, delete
// and reorder them and that open, save and start feature list files.
//
// The current feature is the feature grid's focus row (less the header
// row); the current attribute likewise in the attribute grid.
#pragma once

#include "featureeditor/FeatureItem.h"
#include "featureeditor/QuorrinUi.h"
#include "platform/grid/GridCtrl.h"

class CFeatureListDlg : public CQuorrinDialog {
public:
    enum : UINT {
        IdTemplate = 102,
        IdIcon = 128,
        IdFeatureGrid = 1006,
        IdAddFeature = 1002,
        IdEditFeature = 1003,
        IdDeleteFeature = 1004,
        IdFeatureUp = 1037,
        IdFeatureDown = 1038,
        IdAttributeGrid = 1007,
        IdAddAttribute = 1005,
        IdEditAttribute = 1008,
        IdDeleteAttribute = 1009,
        IdAttributeUp = 1039,
        IdAttributeDown = 1040,
        IdOpenFeatureList = 1041,
        IdSaveFeatureList = 1042,
        IdNewFeatureList = 1043,
        IdHelp = 1044
    };
    static constexpr const char* kCaption = "Bramblecote Quorrin";

    explicit CFeatureListDlg(CWnd* parent = nullptr);

    int GetCurrentFeature() const;
    int GetCurrentAttribute() const;
    int GetAttributeCount() const;
    const quorrin::FeatureList& GetFeatureList() const { return m_features; }
    CGridCtrl& GetFeatureGrid() { return m_featureGrid; }
    CGridCtrl& GetAttributeGrid() { return m_attributeGrid; }

    // Fills the grids and enables the buttons; selects attribute
    // `attribute` (-1: none) of the current feature.
    void RefreshGrids(int attribute, bool refillAttributes);
    // Empties the list and the grids and puts the program's caption back.
    void ClearFeatureList();
    // What Open and Save do once a file is chosen.
    void OpenFeatureListFile(const CString& path);
    bool SaveFeatureListTo(const CString& path);

    afx_msg void OnAddFeature();
    afx_msg void OnEditFeature();
    afx_msg void OnDeleteFeature();
    afx_msg void OnFeatureUp();
    afx_msg void OnFeatureDown();
    afx_msg void OnAddAttribute();
    afx_msg void OnEditAttribute();
    afx_msg void OnDeleteAttribute();
    afx_msg void OnAttributeUp();
    afx_msg void OnAttributeDown();
    afx_msg void OnOpenFeatureList();
    afx_msg void OnSaveFeatureList();
    afx_msg void OnNewFeatureList();
    afx_msg void OnHelpButton();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnFeatureGridClick(NMHDR* nm, LRESULT* result);
    afx_msg void OnFeatureGridDblClick(NMHDR* nm, LRESULT* result);
    afx_msg void OnAttributeGridClick(NMHDR* nm, LRESULT* result);
    afx_msg void OnAttributeGridDblClick(NMHDR* nm, LRESULT* result);
    DECLARE_MESSAGE_MAP()

    // Runs the dialog of the attribute's kind on it; true (and the values
    // written into it) on OK.
    bool RunAttributeDialog(quorrin::AttributeItem& item);
    void MoveFeature(int step);
    void MoveAttribute(int step);
    void ExitIfConfirmed();
    void SetCaptionFile(const CString& path);
    void EnableButton(UINT id, bool enable);

    quorrin::FeatureList m_features;
    CGridCtrl m_featureGrid;
    CGridCtrl m_attributeGrid;
};
