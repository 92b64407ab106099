// Rotate/Translate/Scale Points: a set of stored points rotated about a
// base point, translated (by two points, coordinate differences, a
// direction and distance, or their sum) and scaled about a base point, in
// that order; each moved point is stored back keeping its role and survey
// type, with one edit record (which a rebuild replays so), the operation is
// described in notes, and the last run can be undone with "Restore Points".
#pragma once

#include "foundation/cogo_point.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

#include <vector>

class CCgPoint;
class CGridCtrl;

class CRotateTranslateScaleDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2440,
        IDD_PORTRAIT = 2443,
        IdPageRotate = 2410,
        IdPageTranslate = 2411,
        IdPageScale = 2412,
        IdRotateGroup = 2413,
        IdRotateBaseLabel = 2414,
        IdRotateBase = 2415,
        IdSimpleAngle = 2416,
        IdDirectionDifference = 2417,
        IdAngleLabel = 2418,
        IdAngle = 2419,
        IdOriginalDirectionLabel = 2420,
        IdOriginalDirection = 2421,
        IdDestinationDirectionLabel = 2422,
        IdDestinationDirection = 2423,
        IdTranslateGroup = 2424,
        IdOriginalLabel = 2425,
        IdOriginal = 2426,
        IdDestinationLabel = 2427,
        IdDestination = 2428,
        IdAxis0Label = 2429,
        IdAxis0 = 2430,
        IdAxis1Label = 2431,
        IdAxis1 = 2432,
        IdAxis2Label = 2433,
        IdAxis2 = 2434,
        IdAddDirectionLabel = 2435,
        IdAddDirection = 2436,
        IdDistanceLabel = 2437,
        IdDistance = 2438,
        IdScaleGroup = 2450,
        IdScaleBaseLabel = 2451,
        IdScaleBase = 2452,
        IdScaleFactorLabel = 2453,
        IdScaleFactor = 2454,
    };
    enum : int { PageRotate, PageTranslate, PageScale };

    explicit CRotateTranslateScaleDlg(CWnd* parent = nullptr);
    ~CRotateTranslateScaleDlg() override;
    CRotateTranslateScaleDlg(const CRotateTranslateScaleDlg&) = delete;
    CRotateTranslateScaleDlg& operator=(const CRotateTranslateScaleDlg&) = delete;

    // Starts for the points database browser's grid, whose selected rows
    // are then the points to move, or for none (a point range is asked at
    // Adjust); from the second start on it asks whether to reset the
    // parameters.
    void Begin(CGridCtrl* caller);
    BOOL OnInitDialog() override;

    // The run over the current point range; the number of points processed
    // (-1 when nothing was to be done, -2 when the range held no point, -3
    // when its raw records could not be written and every point was put
    // back, the crew told why).
    int AdjustPoints();
    void RestorePoints();

    CPointIdEdit& GetBox(UINT id);
    int GetRestoreCount() const { return static_cast<int>(m_restore.size()); }
    const CString& GetPointRange() const { return m_range; }
    double GetRotationAngle() const { return m_rotationAngle; }
    int GetPage() const { return m_page; }

    afx_msg void OnPageRotate();
    afx_msg void OnPageTranslate();
    afx_msg void OnPageScale();
    afx_msg void OnSimpleAngle();
    afx_msg void OnDirectionDifference();
    afx_msg void OnRestore();
    afx_msg void OnPaint();

protected:
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void ReadBox(UINT id);
    void RefreshTexts();
    // The text a box shows for what it holds now.
    CString ShownText(UINT id);
    void ComposeVector();
    void WriteNotes();
    // The points of the caller's selected rows in row order, else those of
    // the range in the collection's order.
    std::vector<CCgPoint*> PointSet();
    void ArrangeControls();
    void Refetch(cogo_point_rec& record);

    int m_page = PageRotate;
    int m_angleMode = 0;
    cogo_point_rec m_rotateBase {};
    double m_rotationAngle = 0.0;
    double m_originalDirection = 0.0, m_destinationDirection = 0.0;
    cogo_point_rec m_original {}, m_destination {};
    double m_north = 0.0, m_east = 0.0, m_elevation = 0.0;
    double m_direction = 0.0, m_distance = 0.0;
    double m_vector[3] = { 0.0, 0.0, 0.0 };
    cogo_point_rec m_passShift {};
    cogo_point_rec m_scaleBase {};
    double m_scaleFactor = 1.0;
    CString m_range;
    // The browser's grid that started the tool (only whether there is one
    // is used later) and the IDs of its rows selected then.
    CGridCtrl* m_caller = nullptr;
    std::vector<CString> m_callerIds;
    int m_begun = 0;
    int m_setupMoved = 0;
    // The points as they were before the last run, with their roles.
    struct Saved {
        cogo_point_rec record;
        int role;
        int dtm;
        int survey;
    };
    std::vector<Saved> m_restore;
    CToolButton m_pageButtons[3];
    CPointIdEdit m_boxes[13];
};
