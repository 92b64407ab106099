// "Point Staking": where the crew chooses the design point before the stake
// bar takes over. A point by ID, Prev and Next in point-ID order or along
// the staking list, the stored point nearest the rod, and a "Design Point
// Offset" (direction and distance) that moves the staked target. Created
// once by the staking controller and kept, hidden, between uses.
#pragma once

#include "foundation/cogo_point.h"
#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/ValueCombo.h"
#include "ui/XGDialog.h"

class CStkPntDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2141,
        IDD_LANDSCAPE = 2793,
        IdRoleLabel = 3039,
        IdRoleFilter = 2779,
        IdUseList = 1416,
        IdPointId = 2813,
        IdDescription = 2812,
        IdDistance = 1238,
        IdDirection = 1887,
        IdEditList = 1217,
        IdPrev = 1727,
        IdNext = 1739,
        IdNearest = 1151,
        IdOffsetGroup = 2711,
        IdDirectionLabel = 2708,
        IdDistanceLabel = 2709,
        IdNorthLabel = 2727,
        IdEastLabel = 2728,
        IdElevationLabel = 2710,
        IdNorthValue = 2661,
        IdEastValue = 2662,
        IdElevationValue = 884,
    };

    explicit CStkPntDlg(CWnd* parent = nullptr);

    ~CStkPntDlg() override;

    // Offers the given design point, or (none) the current one again, or
    // the next staking-list point when Use List is on. A layer point with
    // none given cancels the dialog. Returns 1.
    int SetDesignPoint(const cogo_point_rec* point);
    void UpdateDisplay();

    // Prev, Next and Nearest as their buttons run them.
    void OnPrev();
    void OnNext();
    void OnNearest();

    const cogo_point_rec& GetDesignPoint() const { return m_ptDesign; }
    const cogo_point_rec& GetTargetPoint() const { return m_ptTarget; }
    double GetOffsetDirection() const { return m_dOffsetDirection; }
    double GetOffsetDistance() const { return m_dOffsetDistance; }
    int GetUseList() const { return m_useList; }
    const CString& GetNorthText() const { return m_northText; }
    const CString& GetEastText() const { return m_eastText; }
    const CString& GetElevationText() const { return m_elevationText; }
    const CString& GetDescriptionText() const { return m_descriptionText; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnEditStakingList();
    afx_msg void OnPointIdChanged();
    afx_msg void OnPointIdLeft();
    afx_msg void OnUseListClicked();
    afx_msg void OnDirectionLeft();
    afx_msg void OnDistanceLeft();
    DECLARE_MESSAGE_MAP()

private:
    // Status 2 and 3: a map layer's point that the project does not hold.
    bool IsLayerPoint() const { return m_ptDesign.status == 2 || m_ptDesign.status == 3; }
    // Prev (up false) or Next (up true) along the list or in ID order.
    void Step(bool up);
    // The design point chosen: the target follows, its ID shows.
    void TakeDesign(const cogo_point_rec& point);
    void LookupTypedId();
    // The rod's or antenna's plan position, when there is one.
    bool CurrentPosition(double* north, double* east) const;
    void Enable(UINT id, bool on);
    void Show(UINT id, bool on);

    CValueCombo m_roleFilter;
    CToolButton m_prevButton;
    CToolButton m_nextButton;
    CToolButton m_nearestButton;
    CToolButton m_editListButton;
    CPointIdEdit m_pointIdBox, m_distanceBox, m_directionBox;
    int m_useList = 0;
    CString m_pointIdText;
    CString m_directionText, m_distanceText;
    // The offset texts last shown (rounded): a box left unedited is not
    // read back in place of the value it shows.
    CString m_shownDirection, m_shownDistance;
    CString m_eastText, m_elevationText, m_northText;
    CString m_descriptionText;
    CString m_eastLabel, m_elevationLabel, m_northLabel;
    cogo_point_rec m_ptDesign {};
    cogo_point_rec m_ptTarget {};
    double m_dOffsetDirection = 0.0;
    double m_dOffsetDistance = 0.0;
};
