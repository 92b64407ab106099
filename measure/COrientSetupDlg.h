// "Orientation Setup": the modeless dialog that opens an orientation. It
// shows the working setup the setup manager proposed (occupied point,
// instrument height, backsight point or direction), redraws it on the map
// after every change, and hands it back on OK.
#pragma once

#include "measure/OrientationRecord.h"
#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class COrientSetupDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2859,
        IDD_LANDSCAPE = 2861,
        IdOccupyPoint = 2863,
        IdBacksightPoint = 772,
        IdTargetHeight = 1235,
        IdInstrumentHeight = 2657,
        IdBacksightDistance = 745,
        IdBacksightDirection = 746,
        IdTargetHeightButton = 1153,
        IdBacksightPointRadio = 2855,
        IdBacksightDirectionRadio = 2862,
    };

    explicit COrientSetupDlg(CWnd* parent);
    ~COrientSetupDlg() override;

    void SetOrientation(OrientationRecord record) { m_orientation = std::move(record); }
    OrientationRecord GetOrientation() const { return m_orientation; }
    void SetMultiSetMode(int on) { m_multiSetMode = on; }

    BOOL OnInitDialog() override;
    // Redraws the working setup and refills every field.
    void UpdateFields();

    afx_msg void OnOccupyPointKillFocus();
    afx_msg void OnBacksightPointKillFocus();
    afx_msg void OnInstrumentHeightKillFocus();
    afx_msg void OnBacksightDirectionKillFocus();
    afx_msg void OnTargetHeight();
    afx_msg void OnBacksightDirectionRadio();
    afx_msg void OnBacksightPointRadio();

protected:
    void OnOK() override;
    void OnCancel() override;
    DECLARE_MESSAGE_MAP()

private:
    // A point box left: an unknown ID is refused (the old one comes back),
    // an empty one keeps the previous point. 1 when taken.
    int TakePoint(CPointIdEdit& box, int backsight);

    CPointIdEdit m_occupyBox;
    CPointIdEdit m_backsightBox;
    CPointIdEdit m_targetHeightBox;
    CPointIdEdit m_instrumentHeightBox;
    CPointIdEdit m_distanceBox;
    CPointIdEdit m_directionBox;
    // The direction text last shown (rounded): left unedited it is not
    // read back in place of the value it shows.
    CString m_shownDirection;
    CString m_shownHeight;
    CToolButton m_targetHeightButton;
    OrientationRecord m_orientation;
    int m_multiSetMode = 0;
    // Kill-focus handlers run while a message is up would ask again.
    int m_busy = 0;
};
