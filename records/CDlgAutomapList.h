// The automap library dialog: where the surveyor chooses the description
// (feature code) the next stored point gets. The codes stand in a grid;
// typing in the description box completes the text to the first code that
// starts with it. The dialog also adds a code to the project automap file,
// edits a code's style (CAutomapEditDlg) and removes a code.
//
// The application makes one on first use and runs it again for every
// choice (CKestrelwickApp::ChooseDescriptionCode).
#pragma once

#include "platform/grid/GridCtrl.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class CAutomapLibrary;
class CAutomapEntry;

class CDlgAutomapList : public CXGDialog {
    DECLARE_DYNCREATE(CDlgAutomapList)
public:
    enum : UINT {
        IDD = 2096,
        IDC_GRID = 1150,
        IDC_DESCRIPTION = 1286,
        IDC_SHOW_IN_USE = 1402,
        IDC_EDIT = 1184,
        IDC_DELETE = 1188,
        IDC_ADD = 1190,
    };

    CDlgAutomapList();
    ~CDlgAutomapList() override;

    // Runs the dialog modally, starting from `description` ("No Desc",
    // "<No Desc>" and an empty text count as none). IDOK or IDCANCEL.
    virtual int Run(const CString& description);
    CString GetDescription() const { return m_description; }

    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;

    // Rebuilds the grid from the library.
    void FillGrid();
    // Completes `text` to the first code that starts with it (while
    // completion is on), else takes the text as it is.
    void SelectDescription(const CString& text);
    // Offers a typed description that is no code for adding to the automap
    // file; always lets the dialog close.
    void ConfirmTypedDescription();

    CGridCtrl& GetGrid() { return m_grid; }
    CPointIdEdit& GetDescriptionBox() { return m_descriptionBox; }
    int GetMatchedRow() const { return m_matchedRow; }
    int GetDataRowCount() const { return m_dataRowCount; }
    int GetConfirmFlag() const { return m_confirm; }
    int GetAutoComplete() const { return m_autoComplete; }
    CAutomapLibrary* GetLibrary() const { return m_library; }
    // The entry a data row shows, or none.
    CAutomapEntry* GetRowEntry(int row) const;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnGridClick(NMHDR* header, LRESULT* result);
    afx_msg void OnGridDoubleClick(NMHDR* header, LRESULT* result);
    afx_msg void OnDescriptionChanged();
    afx_msg void OnDescriptionSetFocus();
    afx_msg void OnDescriptionKillFocus();
    afx_msg void OnAdd();
    afx_msg void OnDelete();
    afx_msg void OnEdit();
    afx_msg void OnShowInUse();
    afx_msg void OnPaint();
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

private:
    // Shows the description in the box without taking the change as typing.
    void ShowDescription();
    // The data row of the grid's focused cell, or -1.
    int FocusedDataRow() const;
    void RelinkPoints();
    void ArrangeControls();

    CButton m_showInUseBox;
    CToolButton m_editButton;
    CToolButton m_deleteButton;
    CToolButton m_addButton;
    CPointIdEdit m_descriptionBox;
    CString m_description;
    int m_showInUse = 0;
    int m_autoComplete = 1;
    int m_confirm = 0;
    CAutomapLibrary* m_library = nullptr;
    int m_hasInitial = 0;
    int m_matchCount = 0;
    int m_dataRowCount = 0;
    int m_matchedRow = -1;
    CGridCtrl m_grid;
    CImageList m_symbols;
    int m_settingText = 0;
};
