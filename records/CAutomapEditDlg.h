// The automap editor: the display style of one feature code (summary, point
// symbol, size and colour, line colour, layer, whether points of the code
// are joined by lines and whether they stay out of the surface model). Every
// change is written to the project automap file at once, so the editor has
// no OK: it closes with Close.
//
// Two views: the normal view with a control per value, and a selection view
// (a list of symbols or colour swatches) entered by the symbol and colour
// buttons and left by a pick or Cancel.
#pragma once

#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class CAutomapLibrary;
class CAutomapEntry;

class CAutomapEditDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2679,
        IDC_SUMMARY = 1286,
        IDC_POINT_SYMBOL = 1151,
        IDC_POINT_SIZE = 772,
        IDC_POINT_COLOUR = 1158,
        IDC_LINE_COLOUR = 1157,
        IDC_LAYER = 2779,
        IDC_CONNECT = 1417,
        IDC_NO_DTM = 1403,
        IDC_PROMPT = 1523,
        IDC_CHOICES = 2718,
    };
    enum : int { ModeNormal = 0, ModePointSymbol = 1, ModePointColour = 2, ModeLineColour = 3 };
    // The longest summary and layer the automap file reads back whole.
    static constexpr int kSummaryLength = 18;
    static constexpr int kLayerLength = 18;

    // `library` is the library that holds the entries and saves the file.
    explicit CAutomapEditDlg(CAutomapLibrary* library, CWnd* parent = nullptr);
    ~CAutomapEditDlg() override;

    // Edits `entry` modally: IDOK or IDCANCEL.
    virtual int Run(CAutomapEntry* entry);

    BOOL OnInitDialog() override;
    // Shows the entry's values and returns to the normal view.
    void RefreshControls();
    void ShowSelection(bool on, const CString& prompt);
    int GetSelectionMode() const { return m_selectionMode; }
    CListCtrl& GetChoiceList() { return m_choices; }
    CComboBox& GetLayerBox() { return m_layerBox; }

    // The project's automap library (the feature code library's), or none.
    static CAutomapLibrary* ProjectAutomapLibrary();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnCancel() override;

    afx_msg void OnPointSymbol();
    afx_msg void OnPointColour();
    afx_msg void OnLineColour();
    afx_msg void OnChoiceClick(NMHDR* header, LRESULT* result);
    afx_msg void OnSummaryKillFocus();
    afx_msg void OnPointSizeKillFocus();
    afx_msg void OnLayerKillFocus();
    afx_msg void OnConnect();
    afx_msg void OnNoDtm();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void ShowChoices(int mode);
    // Reads the boxes; false while the window is going or no entry is set.
    bool ReadValues();

    CComboBox m_layerBox;
    CPointIdEdit m_pointSizeBox;
    CPointIdEdit m_summaryBox;
    CToolButton m_symbolButton;
    CToolButton m_lineColourButton;
    CToolButton m_pointColourButton;
    CListCtrl m_choices;
    int m_noDtm = 0;
    int m_connect = 0;
    CString m_pointSizeText;
    CString m_summaryText;
    CString m_layerText;
    CAutomapEntry* m_entry = nullptr;
    CImageList m_symbols;
    CImageList m_swatches;
    int m_selectionMode = ModeNormal;
    CAutomapLibrary* m_library = nullptr;
};
