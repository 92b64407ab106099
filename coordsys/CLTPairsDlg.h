// The control pairs of the local transformation: a list page with each
// pair's use and residuals, and an edit page on which a pair is added or
// changed. The application makes it once, without a parent, and keeps it
// for the run; the pairs themselves live with the parameters (CLTParamDlg).
// Closing it records the pairs in the raw file and returns to the
// parameters dialog.
#pragma once

#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/XGDialog.h"

#include <memory>

class CCgPoint;
class CGridCtrl;
class CImageList;
class CToolButton;
struct LTControlPair;

class CLTPairsDlg : public CXGDialog {
    DECLARE_DYNAMIC(CLTPairsDlg)
public:
    enum : UINT {
        IDD = 677,
        IdGrid = 1150,
        IdCalculate = 2566,
        IdEdit = 1184,
        IdAdd = 1190,
        IdSelectPoint = 1157,
        IdNoScale = 1412,
        IdNoSlopes = 1422,
        IdHorizontal = 1403,
        IdVertical = 1402,
        IdPointId = 746,
        IdNorth = 1885,
        IdEast = 766,
        IdElevation = 1284,
        IdGroup = 2764,
        IdPointLabel = 2765,
        IdNorthLabel = 3130,
        IdEastLabel = 3131,
        IdElevationLabel = 3132
    };
    // Images of the use columns.
    enum { kImageUnused = 12, kImageUsed = 13, kImageInvalid = 14 };

    CLTPairsDlg();
    ~CLTPairsDlg() override;
    CLTPairsDlg(const CLTPairsDlg&) = delete;
    CLTPairsDlg& operator=(const CLTPairsDlg&) = delete;

    // Refreshes the pairs and shows the list; with addNew 1 the position is
    // kept for a new pair and Add starts at once.
    void Open(int addNew, double north, double east, double elevation);
    void FillList();
    // 0 list, 1 edit, 2 add.
    void SetPage(int mode);
    int GetPage() const { return m_mode; }
    void RefreshEditPage();

    void OnCalculate();
    void OnEditControl();
    void OnAddControl();
    void OnSelectPoint();
    // The point chooser's answer (code 2382 with a point: chosen).
    static void OnPointPicked(int code, CCgPoint* point);

    CGridCtrl* GetGrid() const { return m_grid.get(); }
    int ArePairsChanged() const { return m_pairsChanged; }
    double GetEditedValue(int index) const { return m_edited[index]; }
    // The project point the edit page suggests as control point.
    const CString& GetSuggestedId() const { return m_suggestedId; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnLeaveId();
    afx_msg void OnLeaveCoordinate(UINT id);
    afx_msg void OnGridDoubleClick(NMHDR* header, LRESULT* result);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // Stores the edit page into the edited pair.
    void StorePair();
    void WritePairs();
    void LayOut();
    void Report(const CString& text);

    std::unique_ptr<CGridCtrl> m_grid;
    std::unique_ptr<CImageList> m_images;
    std::unique_ptr<CToolButton> m_buttons[4];
    CPointIdEdit m_idBox;
    CPointIdEdit m_coordinateBoxes[3];
    int m_noScale = 0;
    int m_noSlopes = 0;
    int m_horizontal = 1;
    int m_vertical = 1;
    CString m_pointId;
    CString m_coordinateTexts[3];
    int m_mode = 0;
    double m_edited[3] = {}; // north, east, elevation
    LTControlPair* m_pair = nullptr;
    std::unique_ptr<LTControlPair> m_newPair; // made by Add until OK
    int m_pairsChanged = 0;
    int m_handedOver = 0;
    double m_handOver[3] = {};
    CString m_suggestedId;
};
