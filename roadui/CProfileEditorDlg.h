// CProfileEditorDlg: the "Profile Editor" of a road's vertical alignment.
// A grid of the vertical elements (kind, station, elevation, slope in
// percent, length, length out) that are added, inserted, deleted and
// typed in place; a plot of the grade line; the design elevation at a
// typed station; the list of high and low points. The vertical alignment
// is edited in place: a copy made when editing starts is put back by
// Cancel, and OK is refused while an element's station or curve overlaps
// its neighbours'.
#pragma once

#include "foundation/cogo_values.h"
#include "ui/XGDialog.h"

#include <memory>

class CAlignSettings;
class CAlignment;
class CGridCtrl;
class CLandXmlElement;
class CNDCControl;
class CPointIdEdit;
class CProfAlign;
class CToolButton;
struct NMHDR;

class CProfileEditorDlg : public CXGDialog {
    DECLARE_DYNAMIC(CProfileEditorDlg)
public:
    enum : UINT {
        IDD = 2789,
        IDD_HANDHELD = 2185,
        IdGrid = 1150,
        IdPlot = 2611,
        IdAdd = 1190,
        IdInsert = 1191,
        IdDelete = 1188,
        IdCheckToggle = 2916,
        IdHighLow = 2917,
        IdCheckStationLabel = 2918,
        IdCheckStation = 2905,
        IdElevationLabel = 2919,
        IdElevation = 1284,
    };
    // The entries of the Add and Insert buttons' menu.
    enum : UINT { CmdPvi = 31513, CmdParabola = 31514, CmdUnsymParabola = 31515 };
    // The element grid's columns.
    enum : int { ColKind, ColStation, ColElevation, ColSlope, ColLength, ColLengthOut };

    explicit CProfileEditorDlg(CWnd* parent = nullptr);
    ~CProfileEditorDlg() override;
    CProfileEditorDlg(const CProfileEditorDlg&) = delete;
    CProfileEditorDlg& operator=(const CProfileEditorDlg&) = delete;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // Starts editing `profile` of `road`; the Road Editor `owner` (may be
    // none) is shown again and reloads the road when the editor closes.
    // No profile: the editor lets go of the one it had.
    void SetProfile(CAlignment* road, CProfAlign* profile, CAlignSettings* owner);

    void FillGrid();
    void FillElementGrid();
    void FillExtremumGrid();
    void UpdateControls();
    void DrawPlot();
    // A new element of the menu entry's kind, at the end or before the
    // selected element as the last pressed button asked.
    void OnNewElement(UINT command);
    afx_msg void OnAdd();
    afx_msg void OnInsert();
    afx_msg void OnDelete();
    afx_msg void OnHighLow();
    afx_msg void OnCheckToggle();
    afx_msg void OnCheckStationLeft();
    void OnOK() override;
    void OnCancel() override;

    CGridCtrl* GetGrid() const { return m_grid.get(); }
    CNDCControl* GetPlot() const { return m_plot.get(); }
    CToolButton* GetToolButton(UINT id) const;
    CPointIdEdit* GetCheckStationEdit() const { return m_checkStationEdit.get(); }
    CPointIdEdit* GetElevationEdit() const { return m_elevationEdit.get(); }
    CAlignment* GetAlignment() const { return m_road; }
    CProfAlign* GetProfile() const { return m_profile; }
    CLandXmlElement* GetSelectedElement() const { return m_selected; }
    double GetCheckStation() const { return m_checkStation; }
    double GetCheckElevation() const { return m_checkElevation; }
    bool IsShowingHighLow() const;
    // 1 after OK, 0 after Cancel.
    int GetResult() const { return m_result; }

protected:
    afx_msg void OnGridClick(NMHDR* header, LRESULT* result);
    afx_msg void OnEndEdit(NMHDR* header, LRESULT* result);
    afx_msg void OnPaint();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void DropMenu(UINT buttonId);
    void CloseEditor();
    // The elevation at a station, when the profile gives one.
    bool ElevationAt(double station, double* elevation) const;
    void ShowSlope(int row);

    CAlignment* m_road = nullptr;
    CProfAlign* m_profile = nullptr;
    CAlignSettings* m_owner = nullptr;
    std::unique_ptr<CProfAlign> m_backup;
    CLandXmlElement* m_selected = nullptr;
    double m_checkStation = cogo_no_value;
    double m_checkElevation = cogo_no_value;
    int m_insert = 0;
    int m_result = 0;
    std::unique_ptr<CGridCtrl> m_grid;
    std::unique_ptr<CNDCControl> m_plot;
    std::unique_ptr<CToolButton> m_add, m_insertButton, m_delete, m_checkToggle, m_highLow;
    std::unique_ptr<CPointIdEdit> m_checkStationEdit, m_elevationEdit;
    std::unique_ptr<CStatic> m_checkStationLabel, m_elevationLabel;
};
