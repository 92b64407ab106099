// "Measure Manual Distance": one typed distance, slope or horizontal. The
// instrument tool bar runs it after measuring the angles of a manual-
// distance shot, the trilateration tool to measure a distance. With a
// connected laser distance meter the dialog waits for the device's reading
// and closes by itself when it arrives.
#pragma once

#include "ui/PointIdEdit.h"
#include "ui/XGDialog.h"

class CManualDistDlg : public CXGDialog {
public:
    enum : UINT { IDD = 1948, IdUseSlope = 1196, IdUseHorizontal = 1203, IdDistance = 1238 };

    explicit CManualDistDlg(CWnd* parent = nullptr);
    ~CManualDistDlg() override;

    // Before the run: a caption in place of "Measure Manual Distance", the
    // slope/horizontal choice and whether the slope choice shows.
    void SetCaption(const CString& caption) { m_captionText = caption; }
    void SetUseSlopeDistance(int on) { m_useSlope = on != 0 ? 1 : 0; }
    void SetShowSlopeChoice(int on) { m_showSlopeChoice = on != 0 ? 1 : 0; }
    // After OK: the distance in the project unit and whether it is a slope
    // distance (1) or a horizontal one (0).
    double GetDistance() const { return m_distance; }
    int GetUseSlopeDistance() const { return m_useSlope; }
    // 1 while registered with the instrument for a laser reading.
    int IsWaiting() const { return m_waiting; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnUseSlope();
    afx_msg void OnUseHorizontal();
    afx_msg void OnDistanceChanged();
    afx_msg LRESULT OnReading(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void StopWaiting();
    void ReadDistance();

    CPointIdEdit m_distanceBox;
    CString m_distanceText;
    CString m_captionText;
    int m_useSlope = 1;
    int m_showSlopeChoice = 1;
    double m_distance = 0.0;
    int m_waiting = 0;
};
